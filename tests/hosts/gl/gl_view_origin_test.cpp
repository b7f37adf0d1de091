// A window whose shape is beyond the phones' range gets the game centred with
// bars: the GL renderer draws it at the director's view inside the larger
// target, clips included, and clears the bars black.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "gl/gl_test_support.h"

namespace hp::gltest {
namespace {

struct TargetPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // GL's rows, bottom first
    // Rows counted from the top, as the view is.
    const uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    }
    bool black(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
    }
};

TargetPixels readTarget(unsigned fbo, int width, int height) {
    TargetPixels t{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    return t;
}

TEST(GlViewOrigin, TheViewIsDrawnWhereTheDirectorPutsItWithBlackBars) {
    HP_REQUIRE_GL();
    struct Case {
        int width, height;
        eng::ViewRect view;  // 16:9 to 21:9 fill, the rest is bars
    };
    const Case cases[] = {
        {1000, 390, {45, 0, 910, 390}},  // wider than 21:9: bars left and right
        {600, 800, {0, 231, 600, 337}},  // portrait: bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        DriverOptions options;
        options.width = c.width;
        options.height = c.height;
        std::unique_ptr<GameDriver> driver = glDriver(options);
        auto* gl = dynamic_cast<eng::GlRenderer*>(driver->renderer());
        ASSERT_NE(gl, nullptr);
        auto* director = eng::Director::getInstance();
        ASSERT_EQ(director->getViewRect(), c.view);
        gl->setViewOrigin(c.view.x, c.view.y, c.width, c.height);

        // Level 24 wiped: its soft spots are clips, the snow particles.
        driver->gotoTag(24);
        const eng::Vec2 mid(director->getVisibleSize().width / 2, 400);
        driver->drag(mid - eng::Vec2(180, 0), mid + eng::Vec2(180, 0), 11);
        driver->step(10);

        eng::PixmanRenderer cpu;
        cpu.resize(c.view.width, c.view.height, director->getPointsToPixels());
        const FramePair pair = drawBoth(*driver, cpu);
        const Comparison same = compareFrames(pair.gl, pair.cpu);
        EXPECT_TRUE(same.matches()) << same.describe();

        // The same frame, read from the whole target: the view at its place,
        // black around it.
        director->drawScene();
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);  // the target, which the frame left bound
        const TargetPixels all = readTarget(static_cast<unsigned>(fbo), c.width, c.height);
        int misplaced = 0, bars = 0;
        for (int y = 0; y < c.height; y += 3)
            for (int x = 0; x < c.width; x += 3) {
                const bool inside = x >= c.view.x && x < c.view.x + c.view.width && y >= c.view.y &&
                                    y < c.view.y + c.view.height;
                if (!inside) {
                    bars += all.black(x, y) ? 0 : 1;
                    continue;
                }
                const uint32_t p =
                    pair.gl.pixels[static_cast<size_t>(y - c.view.y) * c.view.width + (x - c.view.x)];
                const uint8_t* q = all.at(x, y);
                const uint32_t here =
                    (uint32_t(q[3]) << 24) | (uint32_t(q[0]) << 16) | (uint32_t(q[1]) << 8) | q[2];
                misplaced += channelDistance(p, here) > kLevels ? 1 : 0;
            }
        EXPECT_EQ(bars, 0) << "pixels in the bars that are not black";
        EXPECT_LE(misplaced, kStrayPixels) << "pixels of the view not where the view lies in the target";
    }
}

}  // namespace
}  // namespace hp::gltest
