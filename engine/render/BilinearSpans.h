#pragma once
// Transformed, bilinear-filtered drawing of premultiplied ARGB32 pixels, for the
// draws pixman has no fast path for (rotated, tinted, scaled or fractionally
// placed sprites). Samples
// and rounds exactly as pixman's bilinear filter and its OVER / ADD operators
// do, so pictures match the general path; it only walks the pixels of each row
// that the sprite can touch and steps in 16.16 fixed point.
#include <cstdint>

namespace eng::raster {

struct SourceBits {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0;  // in pixels
    // A row and a column of transparent texels lie readable all around the
    // picture, so samples at its border need no bounds checks.
    bool zeroBorder = false;
};

struct TargetBits {
    uint32_t* pixels = nullptr;
    int stride = 0;  // in pixels
    // The pixel coordinates of pixels[0]: a target may hold only part of a frame.
    int originX = 0, originY = 0;
};

struct BilinearDraw {
    // Destination pixel to source texel, 16.16 fixed point, as pixman takes it:
    // u = m[0][0] x + m[0][1] y + m[0][2], v = m[1][0] x + m[1][1] y + m[1][2].
    int32_t m[2][3] = {{65536, 0, 0}, {0, 65536, 0}};
    // Edge texels extend outwards (axis-aligned draws); otherwise the picture
    // fades into transparency past its border.
    bool pad = false;
    bool additive = false;
    // Per-channel multipliers of the sampled texel, in memory order b, g, r, a
    // (tint times opacity for colour, opacity for alpha); 255 leaves it alone.
    uint8_t multiply[4] = {255, 255, 255, 255};
};

// Whether drawBilinear takes the draw a row at a time: axis-aligned (mirrored
// or not) and scaled by at most two texels a pixel. Every pixel of a row then
// mixes the same two texel rows, and for an unscaled draw the same four
// texels by the same weights; that is faster than any general path.
bool drawsRowsAtOnce(const BilinearDraw& draw);

// Draws into the half-open pixel box [x0, x1) x [y0, y1) of the target.
void drawBilinear(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1,
                  const BilinearDraw& draw);
// Whether drawBilinear may use AVX2 where the processor has it (it does by
// default); returns the previous setting. Tests and benchmarks turn it off to
// reach the SSE2 path.
bool allowAvx2(bool allowed);
// The same without SIMD: what other processors run, and what tests compare against.
void drawBilinearScalar(const SourceBits& src, const TargetBits& dst, int x0, int y0, int x1, int y1,
                        const BilinearDraw& draw);

}  // namespace eng::raster
