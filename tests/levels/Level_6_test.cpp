// Tag 6, the moon in the lake: the moon dragged onto its reflection wins; the
// house, the bird and the rabbit each lose in their own way.
#include "levels/Level_6.h"

#include <cmath>

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kMoonHome = kCentre + eng::Vec2(53, 203);
const eng::Vec2 kHouse = kCentre + eng::Vec2(55, -40);
const eng::Vec2 kBird = kCentre + eng::Vec2(84, 155);
const eng::Vec2 kRabbit = kCentre + eng::Vec2(198, -155);
const eng::Vec2 kLakeMoon = kCentre + eng::Vec2(79, -271);

class MoonTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_6>(6);
        ASSERT_NE(level, nullptr);
    }
    // Holds the moon and moves it by whole points, at most 40 a step, so that
    // it lands exactly at home + by; lets go unless told not to.
    void dragMoonBy(eng::Vec2 by, bool letGo = true) {
        eng::Vec2 p = kMoonHome;
        driver->touch(eng::TouchPhase::Began, {{1, p}});
        driver->step();
        const eng::Vec2 end = kMoonHome + by;
        while (p != end) {
            auto toward = [](float from, float to) {
                return from + std::max(-40.0f, std::min(40.0f, to - from));
            };
            p = eng::Vec2(toward(p.x, end.x), toward(p.y, end.y));
            driver->touch(eng::TouchPhase::Moved, {{1, p}});
            driver->step();
        }
        if (letGo) {
            driver->touch(eng::TouchPhase::Ended, {{1, p}});
            driver->step();
        }
    }
    eng::Sprite* moon() const { return level->pieces().skyMoon; }

    Level_6* level = nullptr;
};

TEST_F(MoonTest, TheMoonDroppedOnItsReflectionWinsAsTheWalkthroughSays) {
    EXPECT_TRUE(moon()->isFrameDisplayed("moonsky.png"));
    dragMoonBy(kCentre + eng::Vec2(109, -254) - kMoonHome);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->wait(0.25);
    EXPECT_EQ(moon()->getPosition(), kCentre + eng::Vec2(109, -264));
    EXPECT_TRUE(moon()->isFrameDisplayed("moon_makeup.png"));
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    // 0.2 s of settling, 0.625 + 5 s of heart, 0.6 s of scaling.
    driver->wait(6.0);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.25);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(MoonTest, TheHouseTheBirdAndTheRabbitEachLose) {
    struct Case {
        const char* what;
        eng::Vec2 tap;
        const char* effect;
        double seconds;  // until the lost dialog
        bool touchStaysOn;
    } cases[] = {
        // Frame animations show each frame 0.3 x 0.3 s.
        {"house", kHouse, "moon_cry.mp3", 7 * 0.09 + 1.0, true},
        {"bird", kBird, "moon_fall.mp3", 0.5 + 0.2 + 8 * 0.09 + 1.2 + 0.3 + 0.5 + 0.5, false},
        {"rabbit", kRabbit, "moon_aou.mp3", 1.0 + 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        level = play<Level_6>(6);
        driver->tap(c.tap);
        EXPECT_EQ(effects(c.effect), 1);
        EXPECT_EQ(level->getIsTouchAvailable(), c.touchStaysOn);
        driver->wait(c.seconds - 0.1);
        EXPECT_EQ(lost(level), 0);
        driver->wait(0.15);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
    }
}

TEST_F(MoonTest, TheBirdShakesTheHouseAndEndsInABang) {
    driver->tap(kBird);
    driver->wait(0.6);
    EXPECT_EQ(driver->findNodesShowingFrame("shit.png").size(), 1u);
    driver->wait(0.85);  // the fall, the pause and the eight splat frames
    EXPECT_EQ(effects("moon_house_move.mp3"), 1);
    EXPECT_EQ(level->pieces().smoke->getOpacity(), 0);
    EXPECT_FALSE(level->getActors()->getChildByTag(Level_6::kDroppingTag)->isVisible());
    EXPECT_EQ(driver->findNodesShowingFrame("boom.png").size(), 1u);
    driver->wait(1.25);
    EXPECT_EQ(effects("boom.mp3"), 1);
}

TEST_F(MoonTest, AMoonDroppedOnTheEdgeOfTheLakeSpringsHome) {
    const eng::Vec2 inside = kCentre + eng::Vec2(109, -254);
    const eng::Vec2 edges[] = {{kCentre.x + 74, inside.y},
                               {kCentre.x + 144, inside.y},
                               {inside.x, kCentre.y - 269},
                               {inside.x, kCentre.y - 239}};
    for (const eng::Vec2& edge : edges) {
        dragMoonBy(edge - kMoonHome);
        EXPECT_EQ(effects("touchmove.mp3"), 1) << edge.x << "," << edge.y;
        driver->wait(0.6);
        EXPECT_EQ(moon()->getPosition(), kMoonHome);
        EXPECT_TRUE(moon()->isFrameDisplayed("moonsky.png"));
    }
    EXPECT_TRUE(level->getIsTouchAvailable());
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
}

TEST_F(MoonTest, TheMoonPutsOnMakeUpBelowTheLineAndFollowsOnlyInsideItsBox) {
    dragMoonBy(eng::Vec2(0, kCentre.y - 199 - kMoonHome.y), false);
    EXPECT_TRUE(moon()->isFrameDisplayed("moonsky.png"));
    driver->touch(eng::TouchPhase::Moved, {{1, kCentre + eng::Vec2(53, -200)}});
    driver->step();
    EXPECT_TRUE(moon()->isFrameDisplayed("moon_makeup.png")) << "exactly on the line";
    // A jump far outside the enlarged box leaves the moon where it is.
    const eng::Vec2 held = moon()->getPosition();
    driver->touch(eng::TouchPhase::Moved, {{1, held + eng::Vec2(400, 0)}});
    driver->step();
    EXPECT_EQ(moon()->getPosition(), held);
    driver->touch(eng::TouchPhase::Ended, {{1, held + eng::Vec2(400, 0)}});
    driver->step();
    driver->wait(0.6);
    EXPECT_TRUE(moon()->isFrameDisplayed("moonsky.png"));

    // Let go at home: no spring, no sound.
    dragMoonBy(eng::Vec2(0, 0));
    EXPECT_EQ(effects("touchmove.mp3"), 1);  // only the drop away from home
}

TEST_F(MoonTest, WhileTheHouseLosesTheRabbitPlaysItsOwnLossAndEachEndsInItsOwnDialog) {
    driver->tap(kHouse);
    driver->tap(kLakeMoon);  // the first tap on the reflection only marks it
    EXPECT_EQ(level->pieces().lakeMoon->getUserData(), Level_6::kMarked);
    EXPECT_TRUE(level->getIsTouchAvailable());
    driver->tap(kRabbit);
    EXPECT_EQ(effects("moon_aou.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    driver->wait(8.0);
    EXPECT_EQ(lost(level), 2);
    EXPECT_EQ(won(level), 0);
    EXPECT_EQ(level->pieces().lakeMoon->getOpacity(), 0);
}

}  // namespace
