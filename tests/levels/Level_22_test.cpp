// Tag 14, the claw machine: one press drops the claw; only a drop in the gap
// between the fourth and the fifth doll lifts both and wins.
#include "levels/Level_22.h"

#include "level_fixture.h"

namespace {

using eng::TouchPhase;
const eng::Vec2 kButton{450, 50};
constexpr float kMid = 670;

class ClawTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_22>(14);
        ASSERT_NE(level, nullptr);
    }
    // Presses the button with the claw at x: the claw halts when the finger lifts.
    void dropAt(float x) {
        driver->touch(TouchPhase::Began, {{0, kButton}});
        driver->step();
        level->pieces().claw->setPositionX(x);
        driver->touch(TouchPhase::Ended, {{0, kButton}});
        driver->step();
    }
    // Waits for the claw to pass over x on its way right, then presses.
    void pressWhenOver(float x) {
        driver->touch(TouchPhase::Began, {{0, kButton}});
        for (int n = 0; n < 600 && level->pieces().claw->getPositionX() < x; ++n) driver->step();
        driver->touch(TouchPhase::Ended, {{0, kButton}});
        driver->step();
    }

    Level_22* level = nullptr;
};

TEST_F(ClawTest, DroppingBetweenTheFourthAndFifthDollLiftsBothAndWinsAsTheWalkthroughSays) {
    pressWhenOver(kMid + 126);
    float x = level->pieces().claw->getPositionX();
    ASSERT_GE(x, kMid + 125);
    ASSERT_LE(x, kMid + 140);
    EXPECT_EQ(effects("waw_click.mp3"), 1);
    driver->wait(0.75);  // two opening frames, then the catch
    EXPECT_TRUE(level->pieces().endGame);
    EXPECT_EQ(level->pieces().firstCaught, level->getDoll(4));
    EXPECT_EQ(level->pieces().secondCaught, level->getDoll(5));
    driver->wait(1.1);  // three closing frames; the heart starts as the claw returns
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->pieces().released);
    EXPECT_GT(level->getDoll(4)->getPositionY(), 320 - 109);  // hanging from the claw
    driver->wait(4.5);
    EXPECT_TRUE(level->pieces().released);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(ClawTest, EveryOtherDropLoses) {
    struct Case {
        float x;
        int caught;  // doll number, 0 for none
    } cases[] = {{kMid + 124.9f, 4}, {kMid + 142, 0}, {kMid - 31, 1}, {kMid + 209, 6}};
    for (const auto& c : cases) {
        start();
        dropAt(c.x);
        driver->wait(0.75);  // judged as the claw has opened
        EXPECT_FALSE(level->pieces().endGame) << c.x;
        EXPECT_EQ(level->pieces().firstCaught, c.caught ? level->getDoll(c.caught) : nullptr) << c.x;
        EXPECT_EQ(level->pieces().secondCaught, nullptr) << c.x;
        if (c.caught) {
            EXPECT_FLOAT_EQ(level->getDoll(c.caught)->getRotation(), 63) << c.x;
        }
        driver->wait(6.0);
        EXPECT_EQ(lost(level), 1) << c.x;
        EXPECT_EQ(won(level), 0) << c.x;
        EXPECT_EQ(effects("waw_lose.mp3"), 1) << c.x;
    }
}

TEST_F(ClawTest, TheWinningWindowIncludesBothEnds) {
    for (float x : {kMid + 125, kMid + 140}) {
        start();
        dropAt(x);
        driver->wait(8.0);
        EXPECT_EQ(won(level), 1) << x;
    }
}

TEST_F(ClawTest, TheButtonWorksOnce) {
    dropAt(kMid + 142);
    driver->wait(0.2);
    effects("");
    driver->tap(kButton);
    EXPECT_EQ(effects("waw_click.mp3"), 0);
    driver->wait(6.0);
    EXPECT_EQ(lost(level), 1);
}

TEST_F(ClawTest, AWinningDropJudgedAfterTheClockRanOutStillWins) {
    driver->wait(28.5);
    dropAt(kMid + 130);
    driver->wait(8.0);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
}

}  // namespace
