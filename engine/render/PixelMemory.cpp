/*
 * Picks mmap or the heap by block size alone, so a block must be freed with the byte count it was
 * allocated with: 131072 bytes is mapped, 131071 is not.
 */
#include "engine/render/PixelMemory.h"

#if defined(__linux__) || defined(__APPLE__)
#include <sys/mman.h>
#define HP_MAP_PIXELS 1
#endif

namespace eng {

void* allocatePixelMemory(std::size_t bytes) {
#ifdef HP_MAP_PIXELS
    if (bytes >= kMappedPixelBytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap signals failure with MAP_FAILED, not null.
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
#endif
    return ::operator new(bytes);
}

void freePixelMemory(void* p, [[maybe_unused]] std::size_t bytes) {
    if (!p) return;
#ifdef HP_MAP_PIXELS
    if (bytes >= kMappedPixelBytes) {
        munmap(p, bytes);
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace eng
