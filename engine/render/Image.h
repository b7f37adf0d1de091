#pragma once
// Pixels of one image in memory: premultiplied 32-bit ARGB (0xAARRGGBB in a
// native-endian uint32_t, the layout pixman calls a8r8g8b8).
#include <cstdint>

#include "engine/render/PixelMemory.h"

namespace eng {

struct Image {
    int width = 0;
    int height = 0;
    PixelVector<uint32_t> pixels;  // premultiplied ARGB32, rows top to bottom
    bool empty() const { return width <= 0 || height <= 0; }
    // True when every pixel has alpha 255.
    bool isOpaque() const;
};

}  // namespace eng
