/*
 * Makes the pixels, images, textures and draws that the render tests need, and compares pixels one
 * channel at a time. A pixel is one 32-bit word with alpha in the top byte, then red, green and
 * blue. Textures are filled by a callback that returns premultiplied pixels.
 */
#pragma once
// Small fixtures shared by the render tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng::test {

struct Rgba {
    int r, g, b, a;
};

inline Rgba channels(uint32_t p) {
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255),
            static_cast<int>(p >> 24)};
}

// Neither clamps nor premultiplies: each value must be 0 to 255, since a green of 256 would set
// red's lowest bit. Half-transparent white is argb(128, 128, 128, 128).
inline uint32_t argb(int a, int r, int g, int b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

inline ::testing::AssertionResult near(uint32_t actual, Rgba want, int tolerance) {
    Rgba got = channels(actual);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want (" << want.r << ","
           << want.g << "," << want.b << "," << want.a << ") +-" << tolerance;
}

inline Image makeImage(int w, int h, const std::function<uint32_t(int, int)>& premultipliedAt) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.pixels[static_cast<size_t>(y) * w + x] = premultipliedAt(x, y);
    return image;
}

inline RefPtr<Texture2D> makeTexture(int w, int h, const std::function<uint32_t(int, int)>& premultipliedAt) {
    RefPtr<Texture2D> texture = Texture2D::createWithImage(makeImage(w, h, premultipliedAt));
    // The RefPtr must hold the texture before the pool drains. The pool is shared, so callers need
    // their own reference to any other autoreleased object.
    AutoreleasePool::shared().drain();
    return texture;
}

inline RefPtr<Texture2D> solidTexture(int w, int h, uint32_t premultiplied) {
    return makeTexture(w, h, [=](int, int) { return premultiplied; });
}

// The whole texture drawn into `dest` (node space) with the transform.
inline QuadDraw quadOf(const Texture2D* t, Rect dest, AffineTransform m = {}) {
    QuadDraw q;
    q.texture = t;
    // The source is the whole texture in pixels, so a 16 by 16 texture with an 8 by 8 dest is
    // drawn at half size.
    q.source = Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
    q.dest = dest;
    q.transform = m;
    return q;
}

}  // namespace eng::test
