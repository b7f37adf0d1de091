// A frame that repeats the previous frame's draws redraws only what changed:
// its pixels must equal a full drawing of the same frame, and it must redraw
// no more than the box around the changed draws (or everything when it cannot
// tell).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/PixmanRenderer.h"
#include "engine/render/RecordingRenderer.h"
#include "render_test_helpers.h"

namespace {

using namespace eng;
using PixelRect = PixmanRenderer::PixelRect;

constexpr int kW = 64, kH = 48;

// Texels with some translucency, so blending order shows.
RefPtr<Texture2D> patterned(int w, int h, int seed) {
    return test::makeTexture(w, h, [=](int x, int y) {
        const int a = 120 + ((x * 7 + y * 3 + seed) % 136);
        return test::argb(a, (x * 29 + seed) % (a + 1), (y * 17) % (a + 1), (seed * 5) % (a + 1));
    });
}

QuadDraw sprite(const Texture2D* t, float x, float y, float scale = 1, float angle = 0) {
    QuadDraw q;
    q.texture = t;
    q.source = Rect(0, 0, static_cast<float>(t->getPixelsWide()), static_cast<float>(t->getPixelsHigh()));
    q.dest = q.source;
    AffineTransform m = AffineTransform::rotationClockwise(angle);
    m.a *= scale, m.b *= scale, m.c *= scale, m.d *= scale;
    m.tx = x, m.ty = y;
    q.transform = m;
    return q;
}

// A scene: a background, three sprites, a fill and a clip, drawn with the
// given changes.
struct Scene {
    RefPtr<Texture2D> background = test::solidTexture(kW, kH, test::argb(255, 30, 60, 90));
    RefPtr<Texture2D> a = patterned(12, 10, 1), b = patterned(9, 14, 2), stencil = patterned(16, 16, 3);
    float ax = 5.25f, bAngle = 0, fillAlpha = 128, cornerX = 1.5f;
    bool clip = true, extraSprite = false;
    Color4B clear{0, 0, 0, 255};
    // Whole pixels everything but the corner sprite is moved by (a slide),
    // and the corner sprite's own.
    int slideX = 0, slideY = 0, cornerSlideY = 0;

    std::vector<DrawCommand> frame() const {
        RecordingRenderer r;
        r.beginFrame(clear);
        r.setPixelOffset(slideX, slideY);
        r.drawQuad(sprite(background.get(), 0, 0));
        r.drawQuad(sprite(a.get(), ax, 30.5f, 0.92f));
        RectFill f;
        f.dest = Rect(40, 4, 14, 9);
        f.color = Color4B(200, 40, 90, static_cast<uint8_t>(fillAlpha));
        r.fillRect(f);
        if (clip) {
            r.beginStencil();
            r.drawQuad(sprite(stencil.get(), 20, 8));
            r.beginClippedContent(0.5f, false);
            r.drawQuad(sprite(a.get(), 18, 6, 1.5f));
            r.endClip();
        }
        r.drawQuad(sprite(b.get(), 48, 30, 1, bAngle));
        r.setPixelOffset(0, cornerSlideY);
        r.drawQuad(sprite(stencil.get(), cornerX, 1, 0.5f));
        if (extraSprite) r.drawQuad(sprite(a.get(), 30, 20));
        r.endFrame();
        return r.commands();
    }
};

std::vector<uint32_t> pixels(const PixmanRenderer& r) {
    return {r.framebuffer(), r.framebuffer() + static_cast<size_t>(kW) * kH};
}

std::vector<uint32_t> drawnInFull(const std::vector<DrawCommand>& frame) {
    PixmanRenderer full;
    full.setReuseUnchangedPixels(false);
    full.resize(kW, kH, 1.0f);
    RecordingRenderer::replay(frame, full);
    return pixels(full);
}

// Pixels redrawn by the last frame.
int64_t redrawnArea(const PixmanRenderer& r) {
    int64_t total = 0;
    for (const PixelRect& b : r.lastRedrawn()) total += b.empty() ? 0 : int64_t(b.x1 - b.x0) * (b.y1 - b.y0);
    return total;
}

struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
    enum { Nothing, Part, Everything } redraw;
    PixmanRenderer::Shift shift{};  // how far the previous frame's pixels move first
};

class FrameReuse : public ::testing::TestWithParam<Change> {};

TEST_P(FrameReuse, GivesTheFullPictureAndRedrawsOnlyWhatChanged) {
    const Change& change = GetParam();
    Scene scene;
    PixmanRenderer reuse;
    reuse.resize(kW, kH, 1.0f);
    RecordingRenderer::replay(scene.frame(), reuse);
    ASSERT_EQ(redrawnArea(reuse), kW * kH) << "the first frame is drawn in full";

    change.apply(scene);
    const std::vector<DrawCommand> next = scene.frame();
    RecordingRenderer::replay(next, reuse);
    EXPECT_EQ(pixels(reuse), drawnInFull(next));
    const int64_t redrawn = redrawnArea(reuse);
    switch (change.redraw) {
        case Change::Nothing:
            EXPECT_EQ(redrawn, 0);
            break;
        case Change::Part:
            EXPECT_GT(redrawn, 0);
            EXPECT_LT(redrawn, kW * kH / 2);
            break;
        case Change::Everything:
            EXPECT_EQ(redrawn, kW * kH);
            break;
    }
    EXPECT_EQ(reuse.lastShift(), change.shift);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameReuse,
    ::testing::Values(
        Change{"nothing", [](Scene&) {}, Change::Nothing},
        Change{"sprite_moved_by_a_fraction", [](Scene& s) { s.ax += 0.4f; }, Change::Part},
        Change{"sprite_turned", [](Scene& s) { s.bAngle = 12; }, Change::Part},
        Change{"fill_fainter", [](Scene& s) { s.fillAlpha = 60; }, Change::Part},
        // Opposite corners: two small boxes, not the box around both.
        Change{"two_far_corners",
               [](Scene& s) {
                   s.cornerX = 2.25f;
                   s.bAngle = 5;
               },
               Change::Part},
        Change{"sprite_added_on_top", [](Scene& s) { s.extraSprite = true; }, Change::Part},
        // The same texture object with other pixels is another picture.
        Change{"texture_pixels_replaced",
               [](Scene& s) {
                   s.b->setImage(test::makeImage(9, 14, [](int, int) { return test::argb(255, 9, 9, 9); }));
               },
               Change::Part},
        // The frame's pixels move with the scene; what comes in at the edge,
        // the corner sprite that stayed, and what else changed are redrawn.
        Change{"scene_slid_down_whole_pixels", [](Scene& s) { s.slideY = 5; }, Change::Part, {0, 5}},
        Change{"scene_slid_up_and_a_sprite_moved",
               [](Scene& s) {
                   s.slideY = -3;
                   s.ax += 0.4f;
               },
               Change::Part,
               {0, -3}},
        Change{"scene_slid_sideways", [](Scene& s) { s.slideX = 4; }, Change::Part, {4, 0}},
        // A small picture moving over a still scene is redrawn, not the scene.
        Change{"small_sprite_slid_over_a_still_scene", [](Scene& s) { s.cornerSlideY = 3; }, Change::Part},
        Change{"clip_removed", [](Scene& s) { s.clip = false; }, Change::Everything},
        Change{"clear_colour", [](Scene& s) { s.clear = Color4B(10, 0, 0, 255); }, Change::Everything}),
    [](const ::testing::TestParamInfo<Change>& test) { return std::string(test.param.name); });

// A long run of frames with something moving each frame, against drawing
// each in full: no stale pixel survives.
TEST(FrameReuseRun, EveryFrameOfAnAnimationMatchesAFullDrawing) {
    Scene scene;
    PixmanRenderer reuse;
    reuse.resize(kW, kH, 1.0f);
    for (int i = 0; i < 40; ++i) {
        scene.ax = 5.25f + 0.37f * static_cast<float>(i % 13);
        scene.bAngle = static_cast<float>((i / 3) * 7);
        scene.extraSprite = i % 5 == 0;
        scene.clip = i < 30;
        scene.slideY = (i * 3) % 11 - 5;
        scene.slideX = i % 4 == 0 ? 2 : 0;
        scene.cornerSlideY = i % 6 == 0 ? 1 : 0;
        const std::vector<DrawCommand> frame = scene.frame();
        RecordingRenderer::replay(frame, reuse);
        ASSERT_EQ(pixels(reuse), drawnInFull(frame)) << "frame " << i;
    }
}

// Two opaque pictures that between them cover the frame (the two scenes of
// a slide) make the clear needless; with a gap between them the clear must
// still show there.
TEST(FrameReuseRun, OpaqueOpeningDrawsReplaceTheClearOnlyWhereTheyCover) {
    RefPtr<Texture2D> upper = test::solidTexture(kW, kH / 2, test::argb(255, 200, 10, 10));
    RefPtr<Texture2D> lower = test::solidTexture(kW, kH / 2, test::argb(255, 10, 200, 10));
    RefPtr<Texture2D> glass = patterned(10, 10, 4);
    for (float gap : {0.0f, 3.0f}) {
        // As a slide draws: each scene's background, then what lies on it;
        // one translucent picture straddles the seam.
        RecordingRenderer frame;
        frame.beginFrame({10, 20, 250, 255});
        frame.drawQuad(sprite(lower.get(), 0, -0.4f));
        frame.drawQuad(sprite(glass.get(), 30, kH / 2 - 5.2f));
        frame.drawQuad(sprite(upper.get(), 0, kH / 2 - 0.4f + gap));
        frame.drawQuad(sprite(glass.get(), 8, 30.5f));
        frame.endFrame();
        PixmanRenderer reuse;
        reuse.resize(kW, kH, 1.0f);
        RecordingRenderer::replay(frame.commands(), reuse);
        const std::vector<uint32_t> got = pixels(reuse), want = drawnInFull(frame.commands());
        EXPECT_EQ(got, want) << "gap " << gap;
        const bool clearShows =
            std::find(want.begin(), want.end(), test::argb(255, 10, 20, 250)) != want.end();
        EXPECT_EQ(clearShows, gap > 0) << "gap " << gap;
    }
}

// Reading the framebuffer before the frame ends shows the draws so far, as
// when nothing is held.
TEST(FrameReuseRun, ReadingMidFrameShowsTheDrawsSoFar) {
    Scene scene;
    PixmanRenderer reuse, immediate;
    immediate.setReuseUnchangedPixels(false);
    for (PixmanRenderer* r : {&reuse, &immediate}) {
        r->resize(kW, kH, 1.0f);
        r->beginFrame({0, 0, 0, 255});
        r->drawQuad(sprite(scene.a.get(), 3.5f, 4.25f, 1.3f));
    }
    EXPECT_EQ(pixels(reuse), pixels(immediate));
    for (PixmanRenderer* r : {&reuse, &immediate}) {
        r->drawQuad(sprite(scene.b.get(), 20, 10, 1, 30));
        r->endFrame();
    }
    EXPECT_EQ(pixels(reuse), pixels(immediate));
}

// A clip's stencil is kept between frames while its draws repeat: a frame
// must still show what a renderer seeing the frame for the first time shows
// when the threshold, the stencil's pictures or its draws change, and when
// the clip moves by whole pixels.
TEST(FrameReuseRun, KeptStencilsFollowTheirDrawsAndThreshold) {
    RefPtr<Texture2D> spot = patterned(14, 12, 5), picture = patterned(40, 30, 6);
    struct Clip {
        float threshold = 0.5f;
        int spots = 2, slideY = 0;
    };
    auto frame = [&](const Clip& c) {
        RecordingRenderer r;
        r.beginFrame({0, 0, 0, 255});
        r.setPixelOffset(0, c.slideY);
        r.beginStencil();
        // The fifth spot lies left of and above the others.
        for (int i = 0; i < c.spots; ++i)
            r.drawQuad(i == 4 ? sprite(spot.get(), 1, 17, 0.92f)
                              : sprite(spot.get(), 6.5f + 11 * i, 9.0f + 4 * (i % 2), 0.92f));
        r.beginClippedContent(c.threshold, false);
        r.drawQuad(sprite(picture.get(), 4, 5, 1.1f));
        r.endClip();
        r.endFrame();
        return r.commands();
    };
    const std::vector<std::pair<const char*, std::function<void(Clip&)>>> steps = {
        {"first", [](Clip&) {}},
        {"again", [](Clip&) {}},
        {"threshold lower", [](Clip& c) { c.threshold = 0.1f; }},
        {"threshold back", [](Clip& c) { c.threshold = 0.5f; }},
        {"a spot added", [](Clip& c) { c.spots = 3; }},
        {"another spot, further out", [](Clip& c) { c.spots = 5; }},
        {"spot pixels replaced",
         [&](Clip&) {
             spot->setImage(test::makeImage(
                 14, 12, [](int x, int y) { return test::argb((x * 9 + y * 23) % 256, 0, 0, 0); }));
         }},
        {"moved by whole pixels", [](Clip& c) { c.slideY = 4; }},
        {"moved partly out of the frame", [](Clip& c) { c.slideY = -30; }},
        {"moved back", [](Clip& c) { c.slideY = 0; }},
    };
    for (bool reuse : {true, false}) {
        PixmanRenderer r;
        r.setReuseUnchangedPixels(reuse);
        r.resize(kW, kH, 1.0f);
        Clip clip;
        for (const auto& [name, change] : steps) {
            change(clip);
            const std::vector<DrawCommand> f = frame(clip);
            RecordingRenderer::replay(f, r);
            EXPECT_EQ(pixels(r), drawnInFull(f)) << name << (reuse ? "" : ", drawn in full");
        }
    }
}

}  // namespace
