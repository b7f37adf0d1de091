// Tag 24, the snow: fast strokes to the right or upward wipe spots clear; with
// all eight target points uncovered the level is won, and going on from there
// leads through the ending back to the selector. The countdown loses.
#include "levels/Level_18.h"

#include "GameConfig.h"
#include "GameScrollView.h"
#include "LevelControler.h"
#include "LevelSelectorScene.h"
#include "level_fixture.h"

namespace {

using eng::TouchPhase;
using eng::Vec2;

const Vec2 kCentre{670, 320};
const Vec2 kBell = kCentre + Vec2(-43, 158);
const Vec2 kWinNext{808, 212};
// Rows across the picture that together pass within reach of every target.
const float kRows[] = {134, 70, -49, -119};

class SnowTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_18>(24);
        ASSERT_NE(level, nullptr);
    }
    size_t spots() const { return level->pieces().stencil->getChildren().size(); }
    // Moves a finger that is down from one point to another in steps of about
    // 33 points, a frame after each.
    void moveFinger(int id, Vec2 from, Vec2 to, int moves = 11) {
        for (int i = 0; i <= moves; ++i) {
            driver->touch(TouchPhase::Moved, {{id, from + (to - from) * (static_cast<float>(i) / moves)}});
            driver->step();
        }
    }
    // The walkthrough: left to right along each row, top row first.
    void wipeRow(int id, float row) { moveFinger(id, kCentre + Vec2(-210, row), kCentre + Vec2(150, row)); }
    void down(int id, Vec2 p) { driver->touch(TouchPhase::Began, {{id, p}}); }
    void up(int id, Vec2 p) { driver->touch(TouchPhase::Ended, {{id, p}}); }

    Level_18* level = nullptr;
};

TEST_F(SnowTest, WipingThePictureRowByRowWinsAsTheWalkthroughSays) {
    EXPECT_EQ(level->pieces().clipper->getAlphaThreshold(), 0.4f);
    EXPECT_FALSE(level->pieces().clipper->isInverted());
    EXPECT_EQ(level->pieces().snow->getTotalParticles(), 100);
    EXPECT_TRUE(level->isScheduled("limitTime"));

    for (size_t r = 0; r < std::size(kRows); ++r) {
        const Vec2 start = kCentre + Vec2(-210, kRows[r]);
        down(0, start);
        wipeRow(0, kRows[r]);
        up(0, kCentre + Vec2(150, kRows[r]));
        EXPECT_EQ(isWon(level), r + 1 == std::size(kRows)) << "after row " << r;
    }
    ASSERT_TRUE(isWon(level));
    EXPECT_FALSE(level->isScheduled("limitTime"));
    EXPECT_GT(effects("xue_move.mp3"), 0);
    for (const Vec2& t : level->pieces().targets) {
        bool covered = false;
        for (auto& spot : level->pieces().stencil->getChildren())
            covered |= spot->boundingBox().containsPoint(t);
        EXPECT_TRUE(covered) << t.x << "," << t.y;
    }

    // The whole picture fades in while the heart fills, shrinks and grows.
    driver->wait(1.3);
    EXPECT_EQ(driver->findNodesShowingFrame("bg_18_1.png").size(), 2u);
    // 0.8333334 + 1.5 + 0.5 + 0.5 + 0.6 s of heart, then 0.7 s.
    driver->wait(3.1);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.3);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(SnowTest, GoingOnFromTheWonLastLevelEndsOnTheSelectorsSecondPage) {
    LevelControler::shareControler()->setLastLevelTag(24);
    for (float row : kRows) {
        down(0, kCentre + Vec2(-210, row));
        wipeRow(0, row);
        up(0, kCentre + Vec2(150, row));
    }
    driver->wait(5.0);
    ASSERT_EQ(won(level), 1);
    EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), 25);
    driver->takeEvents();

    driver->tap(kWinNext);
    driver->step();
    ASSERT_EQ(driver->contentClass(), "LevelSelectorScene");
    auto* selector = dynamic_cast<LevelSelectorScene*>(driver->content());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getScrollView()->getCurPage(), 1);
    // The button's click and the ending's own one; the ending shows nothing.
    EXPECT_EQ(effects("common_click3.mp3"), 2);
    EXPECT_EQ(LevelControler::shareControler()->getCurrentLevelTag(), 0);
    EXPECT_EQ(eng::UserDefault::shared().getIntegerForKey("key_current_level", -1), 0);
    EXPECT_EQ(LevelControler::shareControler()->getLastLevelTag(), 25);
}

TEST_F(SnowTest, OnlyFastStrokesToTheRightOrUpwardWipe) {
    const Vec2 p = kCentre + Vec2(-100, 0);
    struct Case {
        Vec2 delta;
        bool wipes;
    } cases[] = {{{30, 0}, true},   {{29.9f, 0}, false}, {{0, 30}, true},   {{0, 29.9f}, false},
                 {{-80, 0}, false}, {{0, -80}, false},   {{29, 29}, false}, {{-50, 40}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.delta.x << "," << c.delta.y);
        start();
        down(0, p);
        driver->touch(TouchPhase::Moved, {{0, p + c.delta}});
        EXPECT_EQ(spots(), c.wipes ? 1u : 0u);
        if (c.wipes) {
            EXPECT_EQ(level->pieces().stencil->getChildren().front()->getPosition(), p + c.delta);
        }
        up(0, p + c.delta);
    }
}

TEST_F(SnowTest, WipingTheSamePlaceAgainAddsNoSpotAndNoSound) {
    const Vec2 p = kCentre + Vec2(-100, 0);
    down(0, p);
    driver->touch(TouchPhase::Moved, {{0, p + Vec2(40, 0)}});
    EXPECT_EQ(spots(), 1u);
    EXPECT_EQ(effects("xue_move.mp3"), 0);  // the first spot is silent
    // Back (ignored) and over the same spot again.
    driver->touch(TouchPhase::Moved, {{0, p}});
    driver->touch(TouchPhase::Moved, {{0, p + Vec2(40, 0)}});
    EXPECT_EQ(spots(), 1u);
    EXPECT_EQ(effects("xue_move.mp3"), 0);
    // Just past the spot's edge (50 points at scale 2) a new one starts.
    driver->touch(TouchPhase::Moved, {{0, p + Vec2(91, 0)}});
    EXPECT_EQ(spots(), 2u);
    EXPECT_EQ(effects("xue_move.mp3"), 1);
}

TEST_F(SnowTest, ASecondFingerWipesOnlyOnceTheFirstIsLifted) {
    down(0, kCentre + Vec2(-200, 100));
    down(1, kCentre + Vec2(-200, -100));
    driver->touch(TouchPhase::Moved, {{1, kCentre + Vec2(-150, -100)}});
    EXPECT_EQ(spots(), 0u);
    up(0, kCentre + Vec2(-200, 100));
    driver->touch(TouchPhase::Moved, {{1, kCentre + Vec2(-100, -100)}});
    EXPECT_EQ(spots(), 0u);  // it was down before the first was lifted
    up(1, kCentre + Vec2(-100, -100));

    down(2, kCentre + Vec2(-200, -100));
    driver->touch(TouchPhase::Moved, {{2, kCentre + Vec2(-150, -100)}});
    EXPECT_EQ(spots(), 1u);
}

TEST_F(SnowTest, TheBellRingsOnceAtATimeAndDecidesNothing) {
    driver->tap(kBell);
    EXPECT_EQ(effects("xue_ling.mp3"), 1);
    driver->wait(0.2);
    EXPECT_TRUE(level->pieces().bell->isFrameDisplayed("bell18_3.png"));
    driver->tap(kBell);
    EXPECT_EQ(effects("xue_ling.mp3"), 0);
    // Four frames of 0.16 s, twice.
    driver->wait(1.1);
    EXPECT_TRUE(level->pieces().bell->isFrameDisplayed("bell18_1.png"));
    driver->tap(kBell);
    EXPECT_EQ(effects("xue_ling.mp3"), 1);
    EXPECT_EQ(won(level) + lost(level), 0);
}

TEST_F(SnowTest, RunningOutOfTimeLosesAndAFingerStillDownWinsAfterwards) {
    down(0, kCentre + Vec2(-210, kRows[0]));
    driver->wait(29.5);
    EXPECT_EQ(lost(level), 0);
    driver->wait(0.6);
    ASSERT_EQ(lost(level), 1);

    for (float row : kRows) wipeRow(0, row);
    up(0, kCentre + Vec2(150, kRows[3]));
    EXPECT_TRUE(isWon(level));
    driver->wait(5.0);
    EXPECT_EQ(won(level), 1);
}

}  // namespace
