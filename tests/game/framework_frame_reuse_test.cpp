// The window's renderer redraws only what changed since the previous frame.
// Over real screens (menus flying in, the selector sliding and swaying, levels
// with particles, shuffles and dials, a dialog opening) every frame must equal
// the same frame drawn in full, and the partial redraws must really happen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/PixmanRenderer.h"
#include "engine/render/RecordingRenderer.h"
#include "hosts/driver/GameDriver.h"

namespace {

const eng::Vec2 kCentre(670, 320);

// One screen to compare: reach runs once before the comparison, frame runs before each compared
// step. Leaving slides false is a claim too, since the test then fails if a frame was moved.
struct Screen {
    const char* name;
    std::function<void(hp::GameDriver&)> reach;       // where the comparison starts
    std::function<void(hp::GameDriver&, int)> frame;  // what happens on frame i
    bool slides = false;  // frames move the previous frame's pixels (a scene slide)
};

class FrameReuseOnScreens : public ::testing::TestWithParam<Screen> {};

// Each frame is drawn twice from the same commands: by the window's renderer, which may keep old
// pixels, and by a second one that always draws everything. The two framebuffers must match pixel
// for pixel in all 45 frames.
TEST_P(FrameReuseOnScreens, EveryFrameEqualsAFullDrawing) {
    const Screen& screen = GetParam();
    hp::GameDriver driver;
    screen.reach(driver);

    eng::Director* director = eng::Director::getInstance();
    auto* window = dynamic_cast<eng::PixmanRenderer*>(director->getRenderer());
    ASSERT_NE(window, nullptr);
    // The recorder sits between the director and the window's renderer, so the window still draws
    // as usual while the commands are kept for the replay.
    eng::RecordingRenderer recorder(window);
    director->setRenderer(&recorder);
    eng::PixmanRenderer full;
    // With reuse off this renderer cannot share a mistake in tracking changes. The same pixel size
    // and scale are needed for its buffer to be comparable.
    full.setReuseUnchangedPixels(false);
    full.resize(window->pixelWidth(), window->pixelHeight(), window->pointsToPixels());

    const int64_t whole = int64_t(window->pixelWidth()) * window->pixelHeight();
    int partial = 0, shifted = 0;
    for (int i = 0; i < 45; ++i) {
        screen.frame(driver, i);
        driver.step();
        eng::RecordingRenderer::replay(recorder.commands(), full);
        const uint32_t* a = window->framebuffer();
        const uint32_t* b = full.framebuffer();
        ASSERT_TRUE(std::equal(a, a + whole, b))
            << screen.name << ": frame " << i << " differs from a full drawing";
        int64_t redrawn = 0;
        // Adds up the areas of the redrawn rectangles; a sum below the whole window counts as a
        // partial redraw.
        for (const auto& r : window->lastRedrawn()) redrawn += int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
        if (redrawn < whole) ++partial;
        if (!(window->lastShift() == eng::PixmanRenderer::Shift{})) ++shifted;
    }
    // The recorder is a local destroyed before the driver, so the director gets the window's own
    // renderer back first.
    director->setRenderer(window);
    // Equal pictures alone would also pass if everything were redrawn each time, so at least one
    // frame must have reused pixels.
    EXPECT_GT(partial, 0) << screen.name << ": no frame reused the previous one";
    EXPECT_EQ(shifted > 0, screen.slides)
        << screen.name << ": " << shifted << " frame(s) moved the previous one";
}

// For screens that move by themselves and need no input during the comparison.
void nothing(hp::GameDriver&, int) {}

INSTANTIATE_TEST_SUITE_P(
    Screens, FrameReuseOnScreens,
    ::testing::Values(Screen{"main_menu_flying_in", [](hp::GameDriver& d) { d.wait(0.3); }, nothing},
                      Screen{"selector_sliding_in_then_swaying",
                             [](hp::GameDriver& d) {
                                 // The long wait lets the menu finish flying in, so that the touch
                                 // below meets it at rest.
                                 d.wait(8);
                                 // The press and the release are sent apart, with one frame
                                 // between them, and nothing waits after the release. The
                                 // comparison thus begins with the slide itself.
                                 d.touch(eng::TouchPhase::Began, {{0, kCentre + eng::Vec2(0, -160)}});
                                 d.step();
                                 d.touch(eng::TouchPhase::Ended, {{0, kCentre + eng::Vec2(0, -160)}});
                             },
                             nothing, true},
                      Screen{"selector_dragged_between_pages",
                             [](hp::GameDriver& d) {
                                 d.wait(8);
                                 d.tap(kCentre + eng::Vec2(0, -160));
                                 // Here the slide into the selector is over before comparing
                                 // starts, which is why this screen leaves slides false.
                                 d.wait(2.5);
                             },
                             [](hp::GameDriver& d, int i) {
                                 // Each drag takes 15 frames, three drags in the 45. The finger
                                 // starts 300 points right of the centre, moves 40 left a frame
                                 // and lifts 260 left of it: x goes from 970 to 410.
                                 const eng::Vec2 at =
                                     kCentre + eng::Vec2(300.0f - 40.0f * static_cast<float>(i % 15), 0);
                                 d.touch(i % 15 == 0    ? eng::TouchPhase::Began
                                         : i % 15 == 14 ? eng::TouchPhase::Ended
                                                        : eng::TouchPhase::Moved,
                                         {{0, at}});
                             }},
                      Screen{"level_2_dial",
                             [](hp::GameDriver& d) {
                                 d.gotoTag(2);
                                 d.wait(1.5);
                             },
                             nothing},
                      Screen{"level_8_shuffle",
                             [](hp::GameDriver& d) {
                                 d.gotoTag(8);
                                 d.wait(0.5);
                             },
                             nothing},
                      Screen{"level_16",
                             [](hp::GameDriver& d) {
                                 d.gotoTag(16);
                                 d.wait(1.0);
                             },
                             nothing},
                      Screen{"level_24_snow",
                             [](hp::GameDriver& d) {
                                 d.gotoTag(24);
                                 d.wait(1.0);
                             },
                             nothing},
                      Screen{"pause_dialog_opening",
                             [](hp::GameDriver& d) {
                                 d.gotoTag(1);
                                 d.wait(1);
                             },
                             [](hp::GameDriver& d, int i) {
                                 // The first three frames show the level undisturbed, and the
                                 // dialog then opens within the compared stretch.
                                 if (i == 3) d.keyBack();
                             }}),
    [](const ::testing::TestParamInfo<Screen>& test) { return std::string(test.param.name); });

}  // namespace
