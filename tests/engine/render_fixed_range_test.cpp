// Pictures shrunk far (a cover at scale 0.017 on the main menu) map frame
// pixels to texels beyond 16.16 fixed point; they must draw as they do near
// the origin, not from an overflowed (undefined) conversion.
#include <gtest/gtest.h>

#include "engine/render/PixmanRenderer.h"
#include "render_test_helpers.h"

namespace eng::test {
namespace {

struct Case {
    const char* what;
    float degrees;
    Color3B tint;
};

TEST(PixmanRendererFixedRange, FarShrunkPicturesDrawAsNearTheOrigin) {
    // Colours change from texel to texel, so a sample taken at the wrong place shows up as a
    // different pixel.
    RefPtr<Texture2D> picture =
        makeTexture(180, 175, [](int x, int y) { return argb(255, (x * 7) & 255, (y * 5) & 255, 128); });
    const Case cases[] = {
        {"rotated", 30.0f, Color3B::white()},
        {"upright", 0.0f, Color3B::white()},
        {"upright and tinted", 0.0f, Color3B(200, 120, 255)},
    };
    constexpr float kScale = 0.017f;
    // One frame pixel spans 1 / 0.017, about 59 texels, so x 1300 lies roughly 76470 texels out,
    // past the 32767 that signed 16.16 can hold, while x 100 gives about 5880. Whole-number
    // positions keep both copies on the same sub-pixel phase, so their pixels compare one to one.
    const Vec2 home(100, 100), away(1300, 650);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixmanRenderer r;
        r.setReuseUnchangedPixels(false);
        r.resize(1400, 700, 1.0f);
        r.beginFrame(Color4B(0, 0, 0, 0));
        for (Vec2 at : {home, away}) {
            QuadDraw q = quadOf(picture.get(), Rect(0, 0, 180, 175),
                                AffineTransform::translation(at.x, at.y) *
                                    AffineTransform::rotationClockwise(c.degrees) *
                                    AffineTransform::scaling(kScale, kScale));
            q.tint = c.tint;
            r.drawQuad(q);
        }
        r.endFrame();
        const uint32_t* px = r.framebuffer();
        auto at = [&](Vec2 p, int dx, int dy) {
            // World y grows upwards and rows grow downwards: y 100 is row 600, y 650 is row 50.
            const int x = static_cast<int>(p.x) + dx, y = 700 - static_cast<int>(p.y) + dy;
            return px[static_cast<size_t>(y) * 1400 + x];
        };
        int drawn = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -8; dx <= 8; ++dx) {
                // The frame was cleared to transparent, so nonzero alpha means the picture was
                // drawn here.
                if (at(home, dx, dy) >> 24) ++drawn;
                EXPECT_TRUE(near(at(away, dx, dy), channels(at(home, dx, dy)), 1))
                    << "at " << dx << ", " << dy;
            }
        // Two blank places would also match each other; upright, the picture measures about 3 by 3
        // pixels.
        EXPECT_GT(drawn, 4) << "the shrunk picture covers a few pixels";
    }
}

}  // namespace
}  // namespace eng::test
