#pragma once
// Drawing small node trees into a CPU framebuffer and reading pixels back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/ImageIO.h"
#include "engine/render/PixmanRenderer.h"

namespace nodetest {

// Premultiplied channels of one pixel.
struct Px {
    int a = 0, r = 0, g = 0, b = 0;
};

inline Px unpack(uint32_t v) {
    return {int(v >> 24), int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
}

inline ::testing::AssertionResult near(Px got, Px want, int tolerance) {
    if (std::abs(got.a - want.a) <= tolerance && std::abs(got.r - want.r) <= tolerance &&
        std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel argb(" << got.a << "," << got.r << "," << got.g << "," << got.b << ") wanted argb("
           << want.a << "," << want.r << "," << want.g << "," << want.b << ") within " << tolerance;
}

// A frame of w x h pixels at one pixel per point, cleared to transparent.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    Px at(int x, int y) const { return unpack(pixels[size_t(y) * size_t(width) + size_t(x)]); }
};

inline Frame render(eng::Node* root, int w, int h) {
    eng::PixmanRenderer r;
    r.resize(w, h, 1.0f);
    r.beginFrame(eng::Color4B(0, 0, 0, 0));
    eng::RenderContext ctx{&r};
    root->visit(ctx, eng::AffineTransform::identity(), 1.0f);
    r.endFrame();
    Frame f{w, h, std::vector<uint32_t>(r.framebuffer(), r.framebuffer() + size_t(w) * size_t(h))};
    return f;
}

// A texture from straight colours given per texel (x right, y down).
inline eng::Texture2D* makeTexture(int w, int h, const std::function<eng::Color4B(int, int)>& texel) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = texel(x, y);
            uint32_t straight = (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
            img.pixels[size_t(y) * size_t(w) + size_t(x)] = eng::premultiplyArgb(straight);
        }
    return eng::Texture2D::createWithImage(std::move(img));
}

inline eng::Texture2D* solidTexture(int w, int h, eng::Color4B c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

}  // namespace nodetest
