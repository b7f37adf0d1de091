/*
 * Draws small scenes with the pixman renderer and compares single framebuffer pixels with values
 * worked out by hand. The tests cover quads, radial sectors, stencil clips, rectangle fills and
 * input that must draw nothing. World y points up while framebuffer rows run down, so expected
 * positions are flipped: in a 20 pixel high frame, world y 4 to 5 is row 15. Clipping follows a
 * fixed order: beginStencil, the stencil's draws, beginClippedContent, the content's draws,
 * endClip. A tolerance of 0 marks pixels that must be exact, and small tolerances allow for
 * rounding in blends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/PixmanRenderer.h"
#include "engine/render/RadialSweep.h"
#include "render_test_helpers.h"

namespace eng {
namespace {

using test::argb;
using test::near;
using test::quadOf;
using test::Rgba;

// A renderer with its first frame already begun, so a test can draw at once. Tests may call
// beginFrame again on r to start another frame at the same size.
struct Frame {
    PixmanRenderer r;
    Frame(int w, int h, Color4B clear, float scale = 1.0f) {
        r.resize(w, h, scale);
        r.beginFrame(clear);
    }
    // Coordinates are pixels, not points, and are not range checked; x and y must lie inside the
    // frame.
    uint32_t at(int x, int y) const { return r.framebuffer()[y * r.pixelWidth() + x]; }
    std::vector<uint32_t> copy() const {
        return {r.framebuffer(), r.framebuffer() + r.pixelWidth() * r.pixelHeight()};
    }
};

// An 8x8 picture of four opaque 4x4 quadrants: red top left, green top right,
// blue bottom left, white bottom right (image rows run top to bottom).
RefPtr<Texture2D> quadrants() {
    return test::makeTexture(8, 8, [](int x, int y) {
        if (y < 4) return x < 4 ? argb(255, 255, 0, 0) : argb(255, 0, 255, 0);
        return x < 4 ? argb(255, 0, 0, 255) : argb(255, 255, 255, 255);
    });
}

// The 8 by 8 quad is doubled to 16 by 16 around (20, 20), covering pixels 12 to 28. The sampled
// points lie about 4 pixels from the centre on both axes, in the middle of each quadrant, where
// filtering cannot mix colours.
TEST(PixmanRendererQuad, RotatedScaledFlippedTintedHalfTransparent) {
    Frame f(40, 40, {64, 64, 64, 255});
    auto tex = quadrants();
    QuadDraw q = quadOf(tex.get(), Rect(-4, -4, 8, 8),
                        AffineTransform::translation(20, 20) * AffineTransform::rotationClockwise(90) *
                            AffineTransform::scaling(2, 2));
    q.flipX = true;
    q.tint = Color3B(255, 128, 0);
    q.opacity = 0.5f;
    f.r.drawQuad(q);

    // Expected blend: texel * tint * opacity + background * (1 - opacity).
    auto blend = [](int r, int g, int b) {
        // For the red quadrant, red is 255 * 0.5 + 32 = 159.5, rounded to 160, while green and
        // blue keep only the background's 32.
        auto ch = [](int c, int t) { return static_cast<int>(std::lround(c * t / 255.0 * 0.5 + 64 * 0.5)); };
        return Rgba{ch(r, 255), ch(g, 128), ch(b, 0), 255};
    };
    // Mirrored, the red quadrant sits top right in node space; a quarter turn
    // clockwise takes it to the bottom right of the screen, and so on.
    EXPECT_TRUE(near(f.at(24, 24), blend(255, 0, 0), 2)) << "red";
    EXPECT_TRUE(near(f.at(24, 16), blend(0, 255, 0), 2)) << "green";
    EXPECT_TRUE(near(f.at(16, 16), blend(255, 255, 255), 2)) << "white";
    EXPECT_TRUE(near(f.at(16, 24), blend(0, 0, 255), 2)) << "blue";
    // These points are about 10 pixels from the centre, beyond the half side of 8, so the
    // background must be untouched.
    for (auto [x, y] : {std::pair{10, 20}, {30, 20}, {20, 10}, {20, 30}})
        EXPECT_TRUE(near(f.at(x, y), {64, 64, 64, 255}, 0)) << x << "," << y;
}

TEST(PixmanRendererQuad, RotationCutsTheCornersOfTheBoundingBox) {
    Frame f(40, 40, {0, 0, 0, 255});
    auto tex = test::solidTexture(10, 10, argb(255, 255, 0, 0));
    // Turned by 45 degrees, the square of side 10 becomes a diamond reaching 7.07 pixels from its
    // centre. Pixel (20, 15) has offsets 0.5 and 4.5, sum 5, and is inside; the corner pixels have
    // 4.5 and 4.5, sum 9, and are outside.
    f.r.drawQuad(quadOf(tex.get(), Rect(-5, -5, 10, 10),
                        AffineTransform::translation(20, 20) * AffineTransform::rotationClockwise(45)));
    EXPECT_TRUE(near(f.at(20, 20), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(near(f.at(20, 15), {255, 0, 0, 255}, 1));
    // Inside the unrotated square, outside the diamond.
    for (auto [x, y] : {std::pair{15, 15}, {24, 15}, {15, 24}, {24, 24}})
        EXPECT_TRUE(near(f.at(x, y), {0, 0, 0, 255}, 0)) << x << "," << y;
}

TEST(PixmanRendererQuad, IntegerPlacementCopiesTexelsExactly) {
    // Distinct semi-transparent texels on a transparent frame must come out
    // bit for bit; flipY reverses the rows.
    auto texel = [](int x, int y) { return argb(40 + 60 * y + 20 * x, 10 * x, 20 + 5 * y, 30); };
    auto tex = test::makeTexture(3, 2, texel);
    for (bool flipY : {false, true}) {
        Frame f(10, 10, {0, 0, 0, 0});
        QuadDraw q = quadOf(tex.get(), Rect(0, 0, 3, 2), AffineTransform::translation(5, 5));
        q.flipY = flipY;
        f.r.drawQuad(q);
        // World y 5..7 is pixel rows 3..4 of a 10 px high frame.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(f.at(5 + x, 3 + y), texel(x, flipY ? 1 - y : y))
                    << x << "," << y << " flip " << flipY;
        // One neighbour on each side of the 3 by 2 block, left, right, above and below, shows that
        // no edge spreads outwards.
        EXPECT_EQ(f.at(4, 3), 0u);
        EXPECT_EQ(f.at(8, 4), 0u);
        EXPECT_EQ(f.at(5, 2), 0u);
        EXPECT_EQ(f.at(5, 5), 0u);
    }
}

TEST(PixmanRendererQuad, SourceRectangleDoesNotBleedNeighbours) {
    // Atlas of a red left half and green right half; draw only the red half
    // scaled up (bilinear): no green may appear.
    auto tex = test::makeTexture(
        8, 4, [](int x, int) { return x < 4 ? argb(255, 255, 0, 0) : argb(255, 0, 255, 0); });
    Frame f(20, 20, {0, 0, 0, 255});
    QuadDraw q = quadOf(tex.get(), Rect(2, 2, 12, 12));
    // Four texels are stretched over 12 pixels. The centre of column 13 maps to source x (13.5 -
    // 2) / 3 = 3.83, where bilinear filtering would mix texel 3 with the green texel 4, so
    // sampling must stop at the edge of the source rectangle.
    q.source = Rect(0, 0, 4, 4);
    f.r.drawQuad(q);
    for (int y = 6; y < 18; ++y)
        for (int x = 2; x < 14; ++x) ASSERT_TRUE(near(f.at(x, y), {255, 0, 0, 255}, 0)) << x << "," << y;
    EXPECT_TRUE(near(f.at(14, 10), {0, 0, 0, 255}, 0));
}

TEST(PixmanRendererQuad, AdditiveBlendingAddsAndSaturates) {
    Frame f(8, 8, {100, 0, 200, 255});
    auto tex = test::solidTexture(4, 4, argb(255, 200, 50, 200));
    QuadDraw q = quadOf(tex.get(), Rect(0, 0, 4, 4));
    q.additive = true;
    q.opacity = 0.5f;
    f.r.drawQuad(q);
    // Half the texel is added to the background: 100 + 100 = 200, 0 + 25 = 25, and 200 + 100 =
    // 300, which is held at 255.
    EXPECT_TRUE(near(f.at(1, 6), {200, 25, 255, 255}, 1));
    EXPECT_TRUE(near(f.at(6, 1), {100, 0, 200, 255}, 0));
}

// Angle of a pixel centre, clockwise from 12 o'clock around (cx, cy), degrees.
double screenAngle(int x, int y, double cx, double cy) {
    // Passing the rightward offset first and the upward offset second puts zero at the top and
    // makes angles grow clockwise; a point straight to the right gives 90.
    double a = std::atan2(x + 0.5 - cx, cy - (y + 0.5)) * 180.0 / M_PI;
    return a < 0 ? a + 360 : a;
}

// Compares a partial reveal pixel by pixel with an angle computed independently. At 0 percent
// nothing may be drawn, and 100 percent is drawn as a plain quad.
TEST(PixmanRendererQuad, RadialRevealSweepsClockwiseFromTwelve) {
    auto tex = test::solidTexture(20, 20, argb(255, 255, 255, 255));
    for (float percent : {0.0f, 37.0f, 100.0f}) {
        Frame f(40, 40, {0, 0, 0, 255});
        QuadDraw q = quadOf(tex.get(), Rect(-10, -10, 20, 20), AffineTransform::translation(20, 20));
        if (percent < 100)
            f.r.drawFan({q, radialSector(q.dest, percent)});
        else
            f.r.drawQuad(q);
        // One percent is 3.6 degrees, so 37 percent ends at 133.2.
        const double sweep = percent * 3.6;
        int checked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inQuad = x >= 10 && x < 30 && y >= 10 && y < 30;
                const double dx = x + 0.5 - 20, dy = y + 0.5 - 20;
                const double angle = screenAngle(x, y, 20, 20);
                if (!inQuad || percent == 0.0f) {
                    ASSERT_TRUE(near(f.at(x, y), {0, 0, 0, 255}, 0)) << percent << "% at " << x << "," << y;
                    continue;
                }
                if (percent == 100.0f) {
                    ASSERT_TRUE(near(f.at(x, y), {255, 255, 255, 255}, 0)) << x << "," << y;
                    continue;
                }
                // Skip pixels on the two sector edges and at the centre.
                const double r = std::sqrt(dx * dx + dy * dy);
                // Smallest angle to either edge of the sector. The starting edge is at both 0 and
                // 360, hence the two terms for it.
                const double fromEdge = std::min({angle, 360 - angle, std::fabs(angle - sweep)});
                // Angle in radians times radius is the distance along the arc in pixels. At radius
                // 10, 5 degrees is 0.87 pixel and is skipped, while 6 degrees is 1.05 and is
                // checked.
                if (r < 2 || fromEdge * M_PI / 180 * r < 1.0) continue;
                const bool inside = angle < sweep;
                ++checked;
                ASSERT_TRUE(near(f.at(x, y), inside ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}, 0))
                    << x << "," << y << " angle " << angle;
            }
        if (percent == 37.0f) {
            // The quad has 400 pixels; this makes sure the skipping above leaves most of them
            // tested.
            EXPECT_GT(checked, 300);
        }
    }
}

// Stencil: a 16x4 white gradient whose alpha rises by 17 per column.
struct ClipCase {
    float threshold;
    bool inverted;
    // Tells whether the content must be visible in a frame column. Columns 16 to 19 lie beyond the
    // stencil, so they count as having no alpha: hidden normally, shown when inverted.
    std::function<bool(int column)> shows;
};

// Visible pixels must have the full content colour, whatever the stencil's own alpha. At threshold
// 0 the comparison is strict, since column 0 with alpha 0 stays hidden. For the inverted 0.95 case
// the limit is 242.25, so column 14 with alpha 238 shows and column 15 with 255 does not.
TEST(PixmanRendererClip, SoftStencilCutsHardAtTheThreshold) {
    auto stencil = test::makeTexture(16, 4, [](int x, int) {
        int a = 17 * x;
        return argb(a, a, a, a);
    });
    const ClipCase cases[] = {
        {0.5f, false, [](int c) { return c >= 8 && c < 16; }},  // 136 > 127.5, 119 is not
        {0.5f, true, [](int c) { return c < 8 || c >= 16; }},
        {0.0f, false, [](int c) { return c >= 1 && c < 16; }},
        {1.0f, false, [](int c) { return c >= 1 && c < 16; }},  // no alpha test
        {0.95f, true, [](int c) { return c < 15 || c >= 16; }},
    };
    for (const ClipCase& k : cases) {
        Frame f(20, 4, {0, 0, 0, 255});
        f.r.beginStencil();
        f.r.drawQuad(quadOf(stencil.get(), Rect(0, 0, 16, 4)));
        f.r.beginClippedContent(k.threshold, k.inverted);
        RectFill fill;
        fill.dest = Rect(0, 0, 20, 4);
        fill.color = {255, 0, 0, 255};
        // Covers the whole frame, so the clip alone decides which columns turn red.
        f.r.fillRect(fill);
        f.r.endClip();
        f.r.endFrame();
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 4; ++y)
                ASSERT_TRUE(near(f.at(x, y), k.shows(x) ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255}, 0))
                    << "threshold " << k.threshold << " inverted " << k.inverted << " column " << x;
    }
}

TEST(PixmanRendererClip, NestedClipsIntersectAndStencilsStayInvisible) {
    Frame f(20, 20, {0, 0, 0, 255});
    auto fill = [&](Rect r, Color4B c) {
        RectFill rf;
        rf.dest = r;
        rf.color = c;
        f.r.fillRect(rf);
    };
    f.r.beginStencil();
    fill(Rect(0, 0, 10, 20), {0, 0, 255, 255});  // left half
    f.r.beginClippedContent(0.5f, false);
    fill(Rect(0, 0, 20, 20), {0, 255, 0, 128});  // under the inner clip
    f.r.beginStencil();
    fill(Rect(0, 10, 20, 10), {0, 0, 255, 255});  // top half
    f.r.beginClippedContent(0.5f, false);
    // Covers the whole frame, but only the top left quarter lies in both stencils.
    fill(Rect(0, 0, 20, 20), {255, 0, 0, 255});
    // Clips close innermost first: this ends the top-half clip, the next call the left-half one.
    f.r.endClip();
    f.r.endClip();
    f.r.endFrame();
    EXPECT_TRUE(near(f.at(3, 3), {255, 0, 0, 255}, 0));   // top left: both clips
    EXPECT_TRUE(near(f.at(3, 16), {0, 128, 0, 255}, 0));  // bottom left: outer only
    EXPECT_TRUE(near(f.at(16, 3), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(near(f.at(16, 16), {0, 0, 0, 255}, 0));
    // The low byte is blue, and the stencils are the only blue shapes drawn, so any blue in the
    // result comes from them.
    for (uint32_t p : f.copy()) ASSERT_EQ(p & 0xFF, 0u) << "stencil colour leaked";
}

TEST(PixmanRendererFill, HalfTransparentRectUnderAQuad) {
    Frame f(20, 20, {0, 0, 0, 255});
    RectFill fill;
    fill.dest = Rect(2, 2, 10, 10);
    fill.color = {255, 0, 0, 128};
    f.r.fillRect(fill);
    // Premultiplied, so green 128 at alpha 128 is full green at half opacity.
    auto green = test::solidTexture(4, 4, argb(128, 0, 128, 0));
    f.r.drawQuad(quadOf(green.get(), Rect(8, 8, 8, 8)));
    const int red = 128;  // 255 * 128 / 255
    // The quad lets 1 - 128 / 255 of the red through: 128 * 0.498 is 63.7, rounded to 64.
    const int redUnder = std::lround(red * (1 - 128 / 255.0));
    EXPECT_TRUE(near(f.at(4, 15), {red, 0, 0, 255}, 1));         // world (4, 4): rect only
    EXPECT_TRUE(near(f.at(10, 9), {redUnder, 128, 0, 255}, 1));  // world (10, 10): both
    EXPECT_TRUE(near(f.at(14, 5), {0, 128, 0, 255}, 1));         // world (14, 14): quad only
    EXPECT_TRUE(near(f.at(18, 1), {0, 0, 0, 255}, 0));
}

TEST(PixmanRendererFill, PointsMapToPixelsWithYFlipped) {
    // At scale 2 the 20 by 10 pixel frame is 10 by 5 points, so the unit square at the origin
    // fills columns 0 and 1 of rows 8 and 9.
    Frame f(20, 10, {0, 0, 0, 255}, 2.0f);
    RectFill fill;
    fill.dest = Rect(0, 0, 1, 1);
    fill.color = {255, 0, 0, 255};
    f.r.fillRect(fill);
    for (auto [x, y] : {std::pair{0, 8}, {1, 9}}) EXPECT_TRUE(near(f.at(x, y), {255, 0, 0, 255}, 0));
    for (auto [x, y] : {std::pair{2, 9}, {0, 7}, {0, 0}}) EXPECT_TRUE(near(f.at(x, y), {0, 0, 0, 255}, 0));

    // A rotated fill: a diamond around world (7, 2.5), pixel (14, 5).
    fill.dest = Rect(-1.5f, -1.5f, 3, 3);
    fill.transform = AffineTransform::translation(7, 2.5f) * AffineTransform::rotationClockwise(45);
    fill.color = {0, 255, 0, 255};
    f.r.fillRect(fill);
    // The half diagonal is 1.5 * 1.414 = 2.12 points, or 4.24 pixels. Pixel (10, 1) is 3.5 pixels
    // off on both axes, sum 7, and so lies outside.
    EXPECT_TRUE(near(f.at(14, 5), {0, 255, 0, 255}, 0));
    EXPECT_TRUE(near(f.at(10, 1), {0, 0, 0, 255}, 0));
    EXPECT_TRUE(near(f.at(14, 2), {0, 255, 0, 255}, 0));  // 2.5 px above the centre
}

// Every entry starts from a valid quad and spoils one property, so a change in the frame points to
// that property.
TEST(PixmanRendererRobustness, DegenerateDrawsLeaveTheFrameAlone) {
    auto tex = test::solidTexture(4, 4, argb(255, 255, 255, 255));
    auto empty = test::makeTexture(0, 0, [](int, int) { return 0u; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<QuadDraw> draws;
    auto base = [&] { return quadOf(tex.get(), Rect(0, 0, 4, 4)); };
    draws.push_back(base());
    draws.back().texture = nullptr;
    draws.push_back(base());
    draws.back().texture = empty.get();
    draws.push_back(base());
    draws.back().dest.size = Size(0, 4);
    draws.push_back(base());
    draws.back().source.size = Size(-4, 4);
    draws.push_back(base());
    draws.back().source = Rect(10, 10, 4, 4);  // outside the texture
    draws.push_back(base());
    draws.back().opacity = 0;
    draws.push_back(base());
    draws.back().opacity = nan;
    draws.push_back(base());
    // A zero scale collapses the quad to a line and has no inverse for mapping pixels back to
    // texels.
    draws.back().transform = AffineTransform::scaling(0, 1);
    draws.push_back(base());
    draws.back().transform.tx = nan;
    draws.push_back(base());
    // Far beyond both the frame and the range of 16.16 coordinates.
    draws.back().transform = AffineTransform::translation(1e9f, 0);
    draws.push_back(base());
    // Entirely outside the frame, though otherwise a normal quad.
    draws.back().transform = AffineTransform::translation(-30, -30);

    Frame f(16, 16, {10, 20, 30, 255});
    const auto before = f.copy();
    for (const QuadDraw& q : draws) f.r.drawQuad(q);
    RectFill fill;
    fill.dest = Rect(0, 0, 4, 4);
    // Zero alpha makes this fill invisible; the next one is opaque but has a NaN in its transform.
    fill.color = {255, 0, 0, 0};
    f.r.fillRect(fill);
    fill.color.a = 255;
    fill.transform.tx = nan;
    f.r.fillRect(fill);
    // Unbalanced clip calls are logged and ignored.
    f.r.endClip();
    f.r.beginClippedContent(0.5f, false);
    f.r.endFrame();
    // Compares the whole frame exactly, after endFrame, so the ignored clip calls are covered too.
    EXPECT_EQ(f.copy(), before);

    // A clip left open is closed by the end of the frame, showing its content.
    f.r.beginFrame({0, 0, 0, 255});
    // A new frame on the same renderer also shows that the unbalanced calls before it left no clip
    // state behind.
    f.r.beginStencil();
    f.r.drawQuad(base());
    f.r.beginClippedContent(0.5f, false);
    // Clears the NaN left from the earlier fill, which would otherwise suppress this one.
    fill.transform = {};
    f.r.fillRect(fill);
    f.r.endFrame();
    // Red rather than white shows the content, not the stencil quad. Pixel (6, 14) is to the right
    // of both 4 by 4 shapes and stays black.
    EXPECT_TRUE(near(f.at(1, 14), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(near(f.at(6, 14), {0, 0, 0, 255}, 0));
}

// A side one above the limit leaves the renderer with width 0. A complete sequence of drawing and
// clipping must then run without touching pixel memory that does not exist, and the snapshot stays
// empty.
TEST(PixmanRendererRobustness, RefusesAbsurdSizesAndDrawsNothing) {
    PixmanRenderer r;
    r.resize(PixmanRenderer::kMaxSide + 1, 10, 1.0f);
    EXPECT_EQ(r.pixelWidth(), 0);
    r.beginFrame({0, 0, 0, 255});
    auto tex = test::solidTexture(2, 2, argb(255, 1, 2, 3));
    r.drawQuad(quadOf(tex.get(), Rect(0, 0, 2, 2)));
    r.beginStencil();
    r.beginClippedContent(0.5f, false);
    r.endClip();
    r.endFrame();
    EXPECT_TRUE(r.snapshot().empty());
}

}  // namespace
}  // namespace eng
