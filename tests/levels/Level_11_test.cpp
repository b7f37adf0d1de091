// Tag 8, the soap bubbles: two bubbles afloat together merge into the heart;
// the countdown loses.
#include "levels/Level_11.h"

#include "level_fixture.h"

namespace {

// Plays the two-bubble level in simulated frames: each test starts a fresh level, taps one or both
// horses, then steps or waits and checks the pieces, sounds and outcome. isWon is already true
// when the bubbles meet, whereas won(level) rises only after the closing animation, so the tests
// poll the first and time the second. Reading an effect count starts it over, so a sound is read
// after the taps it should cover.
const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kLeftHorse = kCentre + eng::Vec2(-280, -120);
const eng::Vec2 kRightHorse = kCentre + eng::Vec2(280, -120);

class BubblesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = play<Level_11>(8);
        ASSERT_NE(level, nullptr);
    }
    // Compares bounding boxes alone, whether or not a bubble is visible or popped, so an overlap
    // here is not yet a meeting.
    bool touching() const {
        return level->pieces().leftBubble->boundingBox().intersectsRect(
            level->pieces().rightBubble->boundingBox());
    }
    // Frames until the bubbles met, at most limit.
    int framesUntilWon(int limit) {
        for (int n = 1; n <= limit; ++n) {
            driver->step();
            if (isWon(level)) return n;
        }
        // -1 lets a caller's check for more than 0 or 43 frames fail on a timeout too.
        return -1;
    }

    Level_11* level = nullptr;
};

TEST_F(BubblesTest, BlowingBothBubblesTogetherWinsAsTheWalkthroughSays) {
    driver->tap(kLeftHorse);
    driver->tap(kRightHorse);
    EXPECT_EQ(effects("common_click6.mp3"), 2);
    EXPECT_TRUE(level->pieces().leftBusy);
    EXPECT_TRUE(level->pieces().rightBusy);
    EXPECT_TRUE(level->pieces().boy->isFrameDisplayed("boy26_1.png"));
    EXPECT_FALSE(level->pieces().leftBubble->isVisible());

    // 0.72 s of blowing, then the bubbles float towards each other.
    ASSERT_GT(framesUntilWon(120), 43);
    EXPECT_EQ(effects("pao_peng.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_FALSE(level->pieces().leftBubble->isVisible());
    EXPECT_FALSE(level->pieces().rightBubble->isVisible());
    EXPECT_TRUE(level->pieces().girl->isFrameDisplayed("girl26.png"));
    EXPECT_EQ(driver->findNodesShowingFrame("bubble26_1.png").size(), 1u);

    // The bubbles still afloat at the meeting pop out of sight and stay hidden.
    driver->wait(0.5);
    EXPECT_EQ(effects("common_click2.mp3"), 2);
    // 5 frames of 0.3025 s, then the heart: 0.8333334 + 1.5 + 0.5 + 0.5 + 0.6 s, then 0.2 s.
    driver->wait(1.1);
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    // Meeting to dialog takes 5 x 0.3025 + 3.9333 + 0.2 = 5.6458 s. The waits reach 5.55 s here
    // and 5.65 s after the next one, so changing one means recomputing the others.
    driver->wait(3.95);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.1);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
    EXPECT_FALSE(level->pieces().leftBubble->isVisible());
    EXPECT_TRUE(level->pieces().leftBusy);
}

TEST_F(BubblesTest, RunningOutOfTimeLoses) {
    driver->tap(kLeftHorse);
    driver->wait(29.5);
    EXPECT_EQ(lost(level), 0);
    driver->wait(0.6);
    EXPECT_EQ(lost(level), 1);
    EXPECT_EQ(won(level), 0);
}

TEST_F(BubblesTest, ASecondBubbleTooLatePopsAloneAndBothCanBlowAgain) {
    driver->tap(kLeftHorse);
    driver->wait(1.2);
    driver->tap(kRightHorse);
    EXPECT_EQ(framesUntilWon(200), -1);
    EXPECT_EQ(effects("pao_peng.mp3"), 0);
    EXPECT_FALSE(level->pieces().leftBusy);
    EXPECT_FALSE(level->pieces().rightBusy);
    EXPECT_TRUE(level->pieces().leftPopped);
    EXPECT_EQ(level->pieces().leftBubble->getPosition(), kCentre + eng::Vec2(-240, -43));
    EXPECT_FLOAT_EQ(level->pieces().leftBubble->getScale(), 0.4f);

    driver->tap(kRightHorse);
    driver->tap(kLeftHorse);
    EXPECT_GT(framesUntilWon(120), 0);
}

TEST_F(BubblesTest, ABusyHorseTakesNoTaps) {
    driver->tap(kLeftHorse);
    for (double t : {0.2, 0.6, 0.8}) {
        // The waits add up: the taps come about 0.2, 0.8 and 1.6 s after the first, one during the
        // 0.72 s of blowing and two after it.
        driver->wait(t);
        driver->tap(kLeftHorse);
    }
    EXPECT_EQ(effects("common_click6.mp3"), 1);
    driver->tap(kCentre + eng::Vec2(0, 200));  // off both horses
    EXPECT_EQ(effects("common_click6.mp3"), 0);
}

TEST_F(BubblesTest, APoppedBubbleFadingInTheMiddleCannotMeetTheOther) {
    driver->tap(kLeftHorse);
    driver->wait(0.6);
    driver->tap(kRightHorse);
    bool metWhilePopped = false;
    for (int n = 0; n < 150; ++n) {
        driver->step();
        // Proves that the boxes did overlap while the left bubble was popped; otherwise the test
        // would also pass if the bubbles stayed apart.
        metWhilePopped |= touching() && level->pieces().leftPopped;
    }
    EXPECT_TRUE(metWhilePopped);
    EXPECT_FALSE(isWon(level));
    EXPECT_EQ(effects("pao_peng.mp3"), 0);
}

}  // namespace
