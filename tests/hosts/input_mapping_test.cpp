// The window's input as a player uses it, through the same mapping the window
// runs: Space shakes, arrows tilt, Shift+drag is two fingers, Enter answers a
// notice, minimising goes to the background, and nothing typed meanwhile is
// played out later.
#include "GameConfig.h"
#include "PanelLayer.h"
#include "RaidersLayer.h"
#include "hosts/desktop/InputMapping.h"
#include "levels/Level_14.h"
#include "levels/Level_19.h"
#include "levels/Level_23.h"
#include "levels/Level_3.h"
#include "levels/level_fixture.h"

namespace {

using hp::desktop::HeldKeys;
using hp::desktop::InputMapping;
using hp::desktop::WindowChange;

class InputMappingTest : public LevelTest {
protected:
    // Frames as the window runs them: the keys' sample, then the step.
    void frames(int n, HeldKeys keys = {}) {
        for (int i = 0; i < n; ++i) {
            input.tick(keys, 1.0f / 60, driver->time());
            driver->step();
        }
    }
    // A drag in whole steps, a frame after each move.
    void drag(eng::Vec2 from, eng::Vec2 by, bool shift, int moves = 20) {
        input.pointerDown(from, shift);
        frames(1);
        for (int i = 1; i <= moves; ++i) {
            input.pointerMove(from + by * (float(i) / moves));
            frames(1);
        }
        input.pointerUp(from + by);
        frames(1);
    }

    InputMapping input;
};

TEST_F(InputMappingTest, SpaceAloneShakesTheBoxOffItsHook) {
    auto* level = play<Level_3>(7);
    ASSERT_NE(level, nullptr);
    frames(30);
    EXPECT_EQ(level->pieces().box->getUserData(), 0) << "a device at rest shakes nothing";
    input.shake();
    frames(30);
    EXPECT_EQ(level->pieces().box->getUserData(), 1);
    EXPECT_EQ(effects("box_fall.mp3"), 1);
    frames(200);
    EXPECT_TRUE(level->pieces().heartFallen);
}

TEST_F(InputMappingTest, HoldingUpTurnsTheHourglassOverAndAShakeLeavesItAsItWas) {
    auto* level = play<Level_14>(1);
    ASSERT_NE(level, nullptr);
    input.shake();
    frames(30);
    EXPECT_TRUE(level->pieces().upright);
    HeldKeys up;
    up.up = true;
    frames(36, up);  // 0.9 g
    EXPECT_TRUE(level->pieces().upright) << "not turned before the device is past 0.96 g";
    frames(30, up);
    EXPECT_FALSE(level->pieces().upright);
    input.shake();
    frames(30, up);
    EXPECT_FALSE(level->pieces().upright);
}

TEST_F(InputMappingTest, ShiftDragPinchesAndSpreadsFromTheFirstMove) {
    auto* level = play<Level_19>(11);
    ASSERT_NE(level, nullptr);
    const eng::Vec2 at{670, 320};
    const float before = level->pieces().zoom;
    input.pointerDown(at, true);
    frames(1);
    input.pointerMove(at + eng::Vec2(-20, 0));  // towards the other finger: a pinch
    frames(1);
    const float pinched = level->pieces().zoom;
    EXPECT_LT(pinched, before);
    input.pointerUp(at + eng::Vec2(-20, 0));
    frames(1);

    input.pointerDown(at, true);
    frames(1);
    input.pointerMove(at + eng::Vec2(10, 0));  // away from it: a spread
    frames(1);
    EXPECT_GT(level->pieces().zoom, pinched);
    input.pointerUp(at + eng::Vec2(10, 0));
    frames(1);
}

TEST_F(InputMappingTest, ShiftDragPullingTheFingersApartWinsTheRopeEitherWay) {
    const eng::Vec2 onRope{670, 230};  // both fingers land on the rope, clear of the photos
    for (float direction : {1.0f, -1.0f}) {
        SCOPED_TRACE(direction > 0 ? "rightwards" : "leftwards");
        auto* level = play<Level_23>(16);
        ASSERT_NE(level, nullptr);
        // Leftwards the fingers first close, then part with left and right swapped.
        drag(onRope, eng::Vec2(direction * (direction > 0 ? 260 : 460), 0), true, 46);
        EXPECT_EQ(level->getOutcome(), GameScene::Outcome::Won);
        EXPECT_EQ(lost(level), 0);
    }
}

TEST_F(InputMappingTest, EnterPressesTheNoticesOkAndNothingElse) {
    driver.reset();  // one game at a time
    driver = driverWithNoticeBoard();
    GameConfig::shareConfig()->setStrategyLeft(0);
    auto* level = play<GameScene>(2);
    ASSERT_NE(level, nullptr);
    auto notice = [this]() -> NoticeDialog* {
        for (const auto& c : driver->runningScene()->getChildren())
            if (auto* n = dynamic_cast<NoticeDialog*>(c.get())) return n;
        return nullptr;
    };
    const eng::Vec2 walkthrough{450, 590}, unlock{544, 198}, raiderBack{885, 475};

    // In play, and on the walkthrough dialog (whose answers are choices), Enter does nothing.
    input.confirmKey();
    frames(2);
    EXPECT_TRUE(level->isPlaying());
    driver->tap(walkthrough);
    RaidersLayer* raiders = level->getPanelLayer()->getRaidersLayer();
    ASSERT_NE(raiders, nullptr);
    effects("common_click3.mp3");
    input.confirmKey();
    frames(2);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), raiders);
    EXPECT_EQ(effects("common_click3.mp3"), 0);

    // Unlock with none left: the notice, which Enter answers, leaving the dialog beneath.
    driver->tap(unlock);
    ASSERT_NE(notice(), nullptr);
    effects("common_click3.mp3");  // the unlock button's own
    input.confirmKey();
    frames(2);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_EQ(effects("common_click3.mp3"), 1);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), raiders);
    EXPECT_FALSE(raiders->isCovered());
    input.confirmKey();  // the walkthrough dialog is on top again: still nothing
    frames(2);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), raiders);
    driver->tap(raiderBack);
    EXPECT_EQ(level->getPanelLayer()->getRaidersLayer(), nullptr);

    // Nor does it answer the pause dialog.
    input.backKey();
    frames(2);
    ASSERT_NE(level->getMenuLayer(), nullptr);
    input.confirmKey();
    frames(2);
    EXPECT_NE(level->getMenuLayer(), nullptr);
}

TEST_F(InputMappingTest, LosingFocusKeepsPlayingAndMinimisingDropsInput) {
    input.windowChanged(WindowChange::FocusLost);
    EXPECT_FALSE(input.inBackground());
    frames(2);
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());

    // The play button, clicked while minimised, does nothing then or later.
    const std::string menu = driver->contentClass();
    input.windowChanged(WindowChange::Minimized);
    EXPECT_TRUE(input.inBackground());
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    input.pointerDown({670, 160}, false);
    input.pointerUp({670, 160});
    input.backKey();
    input.windowChanged(WindowChange::Restored);
    EXPECT_FALSE(input.inBackground());
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
    frames(120);
    EXPECT_EQ(driver->contentClass(), menu);
    EXPECT_EQ(effects("common_click3.mp3"), 0);
}

TEST_F(InputMappingTest, ADragCutOffByLostFocusEndsThere) {
    auto* level = play<Level_23>(16);
    ASSERT_NE(level, nullptr);
    input.pointerDown({670, 230}, true);
    frames(1);
    EXPECT_TRUE(level->pieces().stretching);
    input.windowChanged(WindowChange::FocusLost);
    EXPECT_FALSE(level->pieces().stretching);
    EXPECT_FALSE(input.pointerIsDown());
}

}  // namespace
