#pragma once
// Memory for pictures' pixels. Pictures are large (up to several MB) and live
// for a level; left to the malloc heap they fragment it (glibc raises its
// mapping threshold after the first large free, so later pictures land in the
// heap and their space stays with the process after they are dropped). Large
// blocks are therefore mapped straight from the system and given back whole.
#include <cstddef>
#include <new>
#include <vector>

namespace eng {

// Blocks of at least this many bytes are mapped; smaller ones come from the heap.
inline constexpr std::size_t kMappedPixelBytes = 128 * 1024;

void* allocatePixelMemory(std::size_t bytes);
void freePixelMemory(void* p, std::size_t bytes);

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocatePixelMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { freePixelMemory(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using PixelVector = std::vector<T, PixelAllocator<T>>;

}  // namespace eng
