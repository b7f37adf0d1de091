#pragma once
// Comparing a frame drawn by the GL renderer with the CPU renderer's.
//
// The tolerance: the two filter differently (GL's bilinear taps at float
// precision and hard polygon edges; the CPU path's 8-bit weights and
// antialiased edges), so a pixel matches when each channel is within
// kLevels of the other frame's pixel, or lies within kLevels of the range
// that channel spans over the 3x3 pixels around it in the other frame (an
// edge half a pixel apart, or antialiased on one side only), both ways. At
// most kStrayPixels may match neither way. A missing, misplaced or wrongly
// tinted sprite, a wrong clip or sweep leaves a patch of pixels far apart
// and fails.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/render/Image.h"

namespace hp::gltest {

constexpr int kLevels = 12;
constexpr int kStrayPixels = 40;

struct Comparison {
    int strays = 0;     // pixels matching neither in place nor nearby
    int offByMore = 0;  // pixels off by more than kLevels in place
    int worst = 0;      // largest channel difference in place
    int firstX = -1, firstY = -1;
    bool sizeDiffers = false;

    bool matches() const { return !sizeDiffers && strays <= kStrayPixels; }
    std::string describe() const {
        std::ostringstream o;
        if (sizeDiffers) return "sizes differ";
        o << strays << " stray pixels (at most " << kStrayPixels << "), " << offByMore << " off by more than "
          << kLevels << " in place, worst " << worst;
        if (firstX >= 0) o << ", first stray at (" << firstX << ", " << firstY << ")";
        return o.str();
    }
};

inline int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return worst;
}

inline Comparison compareFrames(const eng::Image& gl, const eng::Image& cpu) {
    Comparison c;
    if (gl.width != cpu.width || gl.height != cpu.height || gl.pixels.size() != cpu.pixels.size()) {
        c.sizeDiffers = true;
        return c;
    }
    const int w = gl.width, h = gl.height;
    auto at = [w](const eng::Image& im, int x, int y) { return im.pixels[static_cast<size_t>(y) * w + x]; };
    auto nearby = [&](const eng::Image& a, const eng::Image& b, int x, int y) {
        const uint32_t p = at(a, x, y);
        for (int shift = 0; shift < 32; shift += 8) {
            int lo = 255, hi = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int v = static_cast<int>((at(b, nx, ny) >> shift) & 255);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            const int v = static_cast<int>((p >> shift) & 255);
            if (v < lo - kLevels || v > hi + kLevels) return false;
        }
        return true;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d = channelDistance(at(gl, x, y), at(cpu, x, y));
            c.worst = std::max(c.worst, d);
            if (d <= kLevels) continue;
            ++c.offByMore;
            // Both ways: a sprite edge moved, not a sprite missing from one side.
            if (nearby(gl, cpu, x, y) && nearby(cpu, gl, x, y)) continue;
            if (c.strays++ == 0) {
                c.firstX = x;
                c.firstY = y;
            }
        }
    return c;
}

}  // namespace hp::gltest
