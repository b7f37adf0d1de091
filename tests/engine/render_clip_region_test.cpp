// Clip buffers cover only what the stencil reaches, and the frame's clear is
// skipped under a full-window opaque picture. These compare such frames with
// pictures drawn without clipping, or with the clear done.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/PixmanRenderer.h"
#include "engine/render/RadialSweep.h"
#include "render_test_helpers.h"

namespace eng {
namespace {

using test::argb;
using test::near;
using test::quadOf;

constexpr int kW = 64, kH = 48;

RectFill fillOf(Rect r, Color4B c, AffineTransform m = {}) {
    RectFill f;
    f.dest = r;
    f.color = c;
    f.transform = m;
    return f;
}

// All texels are premultiplied. The sprite's alpha climbs from 40 to 238 across its columns, and
// that of soft runs diagonally from 8 to 248, so a threshold such as 0.5 cuts through the middle
// of it.
struct Pictures {
    RefPtr<Texture2D> background = test::makeTexture(
        kW, kH, [](int x, int y) { return argb(255, (x * 4) & 255, (y * 5) & 255, (x * y) & 255); });
    RefPtr<Texture2D> sprite = test::makeTexture(12, 10, [](int x, int y) {
        const int a = std::min(255, 40 + 18 * x);
        return argb(a, a * y / 10, a / 2, a * (11 - x) / 12);
    });
    RefPtr<Texture2D> soft = test::makeTexture(16, 16, [](int x, int y) {
        const int a = std::min(255, 16 * (x + y) / 2 + 8);
        return argb(a, a, a, a);
    });
};

using Draws = std::function<void(Renderer&)>;

// Uses a new renderer per picture, so no buffer carries over, and copies the framebuffer before
// that renderer is destroyed. The default clear is fully transparent, which expectClipped needs in
// order to read the stencil's own alpha.
std::vector<uint32_t> render(const Draws& draws, Color4B clear = {0, 0, 0, 0}) {
    PixmanRenderer r;
    r.resize(kW, kH, 1.0f);
    r.beginFrame(clear);
    draws(r);
    r.endFrame();
    return {r.framebuffer(), r.framebuffer() + kW * kH};
}

// The content: blended, rotated, tinted, radial and filled draws.
void content(Renderer& r, const Pictures& p) {
    // The transforms apply from right to left: scale about the sprite's centre, rotate, then move
    // to (30, 22).
    QuadDraw q = quadOf(p.sprite.get(), Rect(-6, -5, 12, 10),
                        AffineTransform::translation(30, 22) * AffineTransform::rotationClockwise(33) *
                            AffineTransform::scaling(2.5f, 2));
    q.tint = Color3B(255, 160, 90);
    r.drawQuad(q);
    QuadDraw radial = quadOf(p.sprite.get(), Rect(8, 4, 24, 20));
    radial.opacity = 0.8f;
    r.drawFan({radial, radialSector(radial.dest, 62)});
    r.fillRect(fillOf(Rect(-8, -4, 16, 8), {20, 200, 90, 150},
                      AffineTransform::translation(44, 30) * AffineTransform::rotationClockwise(20)));
    r.fillRect(fillOf(Rect(2, 30, 60, 6), {250, 250, 0, 255}));
}

void background(Renderer& r, const Pictures& p) {
    r.drawQuad(quadOf(p.background.get(), Rect(0, 0, kW, kH)));
}

// Checks a clipped frame against the background and the unclipped content,
// chosen per pixel by whether the stencil (drawn alone) lets content through.
void expectClipped(const Draws& stencil, float threshold, bool inverted, const char* what) {
    Pictures p;
    // Of the four pictures made here, only this one is clipped. The other three are the
    // background, the background with content, and the stencil by itself, from which the expected
    // picture is put together.
    const auto clipped = render([&](Renderer& r) {
        background(r, p);
        r.beginStencil();
        stencil(r);
        r.beginClippedContent(threshold, inverted);
        content(r, p);
        r.endClip();
    });
    const auto plain = render([&](Renderer& r) { background(r, p); });
    const auto unclipped = render([&](Renderer& r) {
        background(r, p);
        content(r, p);
    });
    const auto alone = render(stencil);
    // A threshold of 1 means that any alpha above 0 passes. Below that the alpha must exceed
    // threshold * 255: for 0.5 the limit is 127.5, so 128 passes and 127 does not.
    const double limit = threshold >= 1.0f ? 0.0 : threshold * 255.0;
    int shown = 0, hidden = 0;
    for (int i = 0; i < kW * kH; ++i) {
        // Comparing with inverted flips the answer, so an inverted clip shows the content where
        // the stencil's alpha is at or below the limit.
        const bool pass = ((alone[i] >> 24) > limit) != inverted;
        (pass ? shown : hidden) += plain[i] != unclipped[i];
        // Blending into a layer first rounds differently by at most a little.
        const auto want = test::channels(pass ? unclipped[i] : plain[i]);
        ASSERT_TRUE(near(clipped[i], want, 2)) << what << " at " << i % kW << "," << i / kW;
    }
    // Only pixels that the content really changes are counted, so a clip lying where nothing is
    // drawn cannot pass the test unnoticed.
    EXPECT_GT(shown, 0) << what;  // the case really shows content
    if (!inverted) {
        EXPECT_GT(hidden, 0) << what;
    }
}

TEST(PixmanRendererClipRegion, BoundedBuffersShowWhatFullWindowClippingWould) {
    Pictures p;
    auto softStencil = [&](Renderer& r) {
        r.drawQuad(quadOf(p.soft.get(), Rect(-8, -8, 16, 16),
                          AffineTransform::translation(28, 24) * AffineTransform::rotationClockwise(25) *
                              AffineTransform::scaling(1.6f, 1.2f)));
    };
    expectClipped(softStencil, 0.5f, false, "rotated soft stencil");
    expectClipped(softStencil, 0.3f, true, "inverted");
    expectClipped(
        [&](Renderer& r) {
            // Reaches from x = 40 to 100 in a window 64 wide, so the stencil's bounds must be cut
            // at the window's edge.
            r.fillRect(fillOf(Rect(40, 10, 60, 30), {0, 0, 255, 255}));
        },
        1.0f, false, "stencil partly off the frame");
    expectClipped(
        [&](Renderer& r) {
            // One box around both squares also covers the gap between them. Content in that gap
            // must stay hidden although it lies inside the bounds.
            r.fillRect(fillOf(Rect(4, 4, 10, 10), {0, 0, 255, 255}));
            r.fillRect(fillOf(Rect(44, 30, 14, 14), {0, 0, 255, 255}));
        },
        1.0f, false, "two far-apart stencil pieces");
    // A clip within the stencil: the held-back stencil needs its buffers early.
    expectClipped(
        [&](Renderer& r) {
            r.fillRect(fillOf(Rect(2, 2, 8, 8), {0, 0, 255, 255}));
            // Opens a second clip while the outer stencil is still being drawn. The inner endClip
            // must return to that stencil, which then holds the small square plus the part of the
            // soft picture between x = 10 and 50.
            r.beginStencil();
            r.fillRect(fillOf(Rect(10, 0, 40, 48), {0, 0, 255, 255}));
            r.beginClippedContent(1.0f, false);
            softStencil(r);
            r.endClip();
        },
        0.5f, false, "clip inside the stencil");
}

TEST(PixmanRendererClipRegion, EmptyStencilShowsNothingOrEverything) {
    Pictures p;
    // Lies wholly outside the window, so the stencil reaches no pixel and its bounds are empty.
    auto nothing = [&](Renderer& r) { r.fillRect(fillOf(Rect(-50, -50, 10, 10), {0, 0, 255, 255})); };
    const auto plain = render([&](Renderer& r) { background(r, p); });
    const auto unclipped = render([&](Renderer& r) {
        background(r, p);
        content(r, p);
    });
    // With nothing in the stencil a normal clip hides all content and an inverted one shows all of
    // it, so an empty area may not simply be skipped in both cases.
    for (bool inverted : {false, true}) {
        const auto clipped = render([&](Renderer& r) {
            background(r, p);
            r.beginStencil();
            nothing(r);
            r.beginClippedContent(1.0f, inverted);
            content(r, p);
            r.endClip();
        });
        for (int i = 0; i < kW * kH; ++i)
            ASSERT_TRUE(near(clipped[i], test::channels(inverted ? unclipped[i] : plain[i]), 2))
                << "inverted " << inverted << " at " << i % kW << "," << i / kW;
    }
}

TEST(PixmanRendererClipRegion, BuffersReusedAcrossClipsAndFramesStayClean) {
    // A large clip, then a small one elsewhere using the same buffers: nothing of
    // the first may show through the second.
    Pictures p;
    // One renderer for everything, unlike render(), because the reuse of its buffers is what is
    // tested. The second round repeats it with buffers left over from a whole frame.
    PixmanRenderer r;
    r.resize(kW, kH, 1.0f);
    for (int frame = 0; frame < 2; ++frame) {
        r.beginFrame({0, 0, 0, 255});
        r.beginStencil();
        r.fillRect(fillOf(Rect(0, 0, kW, kH), {0, 0, 255, 255}));
        r.beginClippedContent(1.0f, false);
        r.fillRect(fillOf(Rect(0, 0, kW, kH), {255, 0, 0, 200}));
        r.endClip();
        r.beginFrame({0, 0, 0, 255});  // start over: only the second clip counts
        r.beginStencil();
        r.fillRect(fillOf(Rect(40, 8, 12, 9), {0, 0, 255, 128}));
        // The stencil's alpha is only 128, but with a threshold of 0 anything above 0 passes. It
        // decides in or out and does not fade the content, hence the full green expected below.
        r.beginClippedContent(0.0f, false);
        r.fillRect(fillOf(Rect(0, 0, kW, kH), {0, 255, 0, 255}));
        r.endClip();
        r.endFrame();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The rectangle spans y = 8 to 17 counted upwards, which is rows 48 - 17 = 31 up
                // to but not including 48 - 8 = 40 from the top.
                const bool inside = x >= 40 && x < 52 && y >= kH - 17 && y < kH - 8;
                ASSERT_TRUE(near(r.framebuffer()[y * kW + x],
                                 inside ? test::Rgba{0, 255, 0, 255} : test::Rgba{0, 0, 0, 255}, 0))
                    << "frame " << frame << " at " << x << "," << y;
            }
    }
}

TEST(PixmanRendererClear, FullWindowOpaqueCopyLooksTheSameWhateverTheClear) {
    Pictures p;
    const auto a = render([&](Renderer& r) { background(r, p); }, {255, 0, 0, 255});
    const auto b = render([&](Renderer& r) { background(r, p); }, {0, 0, 255, 128});
    // The two clears differ in alpha as well as colour, so any trace of either one would show in
    // the comparison.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], p.background->getImage().pixels[0]);
    // Half-transparent or partial pictures still blend with the clear colour.
    const auto clearOnly = render([](Renderer&) {}, {10, 20, 30, 255});
    EXPECT_TRUE(near(clearOnly[5], {10, 20, 30, 255}, 0));
    const auto partial =
        render([&](Renderer& r) { r.drawQuad(quadOf(p.background.get(), Rect(0, 0, kW - 1, kH))); },
               {10, 20, 30, 255});
    // The picture is one column too narrow, so the last pixel of the first row must still show the
    // clear colour. Skipping the clear here would leave old content there.
    EXPECT_TRUE(near(partial[kW - 1], {10, 20, 30, 255}, 0));
    const auto faded = render(
        [&](Renderer& r) {
            QuadDraw q = quadOf(p.background.get(), Rect(0, 0, kW, kH));
            q.opacity = 0.5f;
            r.drawQuad(q);
        },
        {200, 200, 200, 255});
    // The background's first texel is opaque black. At half opacity over 200 it leaves 200 * 0.5 =
    // 100, so an opaque texture alone is no reason to skip the clear.
    EXPECT_TRUE(near(faded[0], {100, 100, 100, 255}, 1));
    // A full-window opaque fill covers the clear too.
    EXPECT_EQ(render(
                  [](Renderer& r) {
                      r.fillRect(fillOf(Rect(0, 0, kW, kH), {1, 2, 3, 255}));
                  },
                  {9, 9, 9, 255}),
              render(
                  [](Renderer& r) {
                      r.fillRect(fillOf(Rect(0, 0, kW, kH), {1, 2, 3, 255}));
                  },
                  {0, 0, 0, 0}));
}

}  // namespace
}  // namespace eng
