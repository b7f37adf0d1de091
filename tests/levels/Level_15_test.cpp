// Tag 4, the three cups: after the heart is shown under the middle cup and 30
// swaps, the cup that started in the middle wins. Cups are found by identity.
#include "levels/Level_15.h"

#include <algorithm>

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kSlots[3] = {kCentre + eng::Vec2(-250, -30), kCentre + eng::Vec2(0, -30),
                             kCentre + eng::Vec2(250, -30)};

class CupsTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_15>(4);
        ASSERT_NE(level, nullptr);
    }
    // Frames until touch opens after the shuffle, at most limit.
    int waitForChoice(int limit = 1200) {
        for (int n = 1; n <= limit; ++n) {
            driver->step();
            if (level->getIsTouchAvailable()) return n;
        }
        return -1;
    }
    eng::Vec2 at(int cup) const { return level->pieces().cups[cup]->getPosition(); }

    Level_15* level = nullptr;
};

TEST_F(CupsTest, FollowingTheMiddleCupWinsAsTheWalkthroughSays) {
    // The middle cup fades to show the heart under it.
    driver->wait(0.5);
    EXPECT_EQ(level->pieces().cups[1]->getOpacity(), 0);
    ASSERT_NE(level->getActors()->getChildByTag(Level_15::kShownHeartTag), nullptr);
    driver->wait(1.4);
    EXPECT_EQ(level->getActors()->getChildByTag(Level_15::kShownHeartTag), nullptr);
    EXPECT_EQ(level->pieces().cups[1]->getOpacity(), 255);

    ASSERT_GT(waitForChoice(), 0);
    EXPECT_EQ(level->pieces().swaps, Level_15::kSwaps);
    EXPECT_EQ(effects("touchmove.mp3"), Level_15::kSwaps);

    const eng::Vec2 winner = at(1);
    driver->tap(winner);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(driver->findNodesShowingFrame("heart_15.png").size(), 1u);
    driver->wait(0.4);
    EXPECT_EQ(at(1), winner + eng::Vec2(50, 100));
    EXPECT_FLOAT_EQ(level->pieces().cups[1]->getRotation(), 50.0f);
    // 0.3 + 0.8 s of lifting, then 1.5 s.
    driver->wait(2.1);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.15);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(CupsTest, EitherOtherCupLosesAndIsPutBackDown) {
    for (int cup : {0, 2}) {
        SCOPED_TRACE(cup);
        level = play<Level_15>(4);
        ASSERT_GT(waitForChoice(), 0);
        effects("dice_click.mp3");
        const eng::Vec2 where = at(cup);
        driver->tap(where);
        EXPECT_EQ(effects("dice_click.mp3"), 1);
        EXPECT_FALSE(level->getIsTouchAvailable());
        driver->wait(0.5);
        EXPECT_EQ(at(cup), where + eng::Vec2(50, 100));
        driver->tap(at(1));  // refused: the choice is made
        EXPECT_EQ(effects("common_cheer.mp3"), 0);
        // 0.3 + 0.5 + 0.3 s of lifting and putting down, then 0.2 s.
        driver->wait(0.75);
        EXPECT_EQ(at(cup), where);
        EXPECT_EQ(lost(level), 1);
        EXPECT_EQ(won(level), 0);
    }
}

TEST_F(CupsTest, TapsAreRefusedUntilHalfASecondAfterTheLastSwapStarted) {
    driver->tap(kSlots[1]);  // while the heart shows
    driver->wait(2.5);
    driver->tap(at(0));  // during the shuffle
    EXPECT_EQ(effects("dice_click.mp3"), 0);
    EXPECT_EQ(effects("common_cheer.mp3"), 0);

    while (level->pieces().swaps < Level_15::kSwaps) driver->step();
    // The 30th step is still moving while touch waits.
    EXPECT_FALSE(level->pieces().ready);
    EXPECT_FALSE(level->getIsTouchAvailable());
    const int frames = waitForChoice(60);
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 32);
    EXPECT_EQ(level->pieces().swaps, Level_15::kSwaps);
    EXPECT_TRUE(level->pieces().ready);
}

TEST_F(CupsTest, AfterTheShuffleEachSlotHoldsOneCup) {
    ASSERT_GT(waitForChoice(), 0);
    for (const eng::Vec2& slot : kSlots) {
        int holders = 0;
        for (int cup = 0; cup < 3; ++cup) holders += at(cup) == slot;
        EXPECT_EQ(holders, 1) << slot.x;
    }
}

TEST_F(CupsTest, TapsBesideTheCupsAreClaimedAndChangeNothing) {
    ASSERT_GT(waitForChoice(), 0);
    for (eng::Vec2 p :
         {kCentre + eng::Vec2(-125, -30), kCentre + eng::Vec2(0, 200), kCentre + eng::Vec2(0, -200)}) {
        driver->tap(p);
        EXPECT_TRUE(level->getIsTouchAvailable()) << p.x << "," << p.y;
    }
    EXPECT_EQ(effects("dice_click.mp3"), 0);
    driver->wait(2.0);
    EXPECT_EQ(won(level) + lost(level), 0);
}

}  // namespace
