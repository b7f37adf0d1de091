// Tag 10, the sunglasses: the boy looks up, his sunglasses pulled off win;
// a prop thrown at the girl loses.
#include "levels/Level_10.h"

#include "level_fixture.h"

namespace {

const eng::Vec2 kCentre{670, 320};
const eng::Vec2 kBoy = kCentre + eng::Vec2(293, -11);
const eng::Vec2 kBoyLow = kBoy + eng::Vec2(0, -80);  // on the boy, below the sunglasses
const eng::Vec2 kGlassesUp = kCentre + eng::Vec2(317, 21);
const eng::Vec2 kGirl = kCentre + eng::Vec2(-178, 0);
const eng::Vec2 kBall = kCentre + eng::Vec2(-21, -43);
const eng::Vec2 kCrab = kCentre + eng::Vec2(-288, -160);
const eng::Vec2 kTortoise = kCentre + eng::Vec2(-40, -190);
const eng::Vec2 kSand{200, 60};

class SunglassesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        start();
    }
    void start() {
        level = play<Level_10>(10);
        ASSERT_NE(level, nullptr);
    }
    bool looksUp() const { return level->pieces().boy->getUserData() == 1; }
    void pullGlassesOff() { driver->drag(kGlassesUp, kSand, 4); }

    Level_10* level = nullptr;
};

TEST_F(SunglassesTest, PullingTheSunglassesOffWinsAsTheWalkthroughSays) {
    EXPECT_EQ(level->pieces().sunglasses->getOpacity(), 0);
    driver->tap(kBoyLow);
    EXPECT_EQ(effects("touchmove.mp3"), 1);
    ASSERT_TRUE(looksUp());
    EXPECT_TRUE(level->pieces().boy->isFrameDisplayed("boy_up.png"));
    EXPECT_EQ(level->pieces().sunglasses->getPosition(), kGlassesUp);
    EXPECT_EQ(level->pieces().sunglasses->getOpacity(), 255);

    pullGlassesOff();
    EXPECT_EQ(effects("common_cheer.mp3"), 1);
    EXPECT_FALSE(level->getIsTouchAvailable());
    EXPECT_EQ(level->pieces().sunglasses->getUserData(), 0);
    driver->wait(0.6);
    EXPECT_EQ(level->pieces().sunglasses->getPosition(), kGlassesUp + eng::Vec2(-200, -130));
    EXPECT_EQ(level->pieces().heartEyes->getOpacity(), 255);
    // 0.1 s of fading in, 10 frames of 0.09 s, then 1 s.
    driver->wait(1.3);
    EXPECT_EQ(won(level), 0);
    driver->wait(0.2);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(SunglassesTest, EachThrownPropMakesTheGirlCryAndLoses) {
    struct Case {
        const char* prop;
        eng::Vec2 at;
        const char* sound;
        double arrives;  // seconds until she cries
    } cases[] = {{"ball", kBall, "heart_shoes.mp3", 0.5},
                 {"crab", kCrab, "glass_ticket_move.mp3", 1.0},
                 {"tortoise", kTortoise, "glass_tortoise_jump.mp3", 0.5}};
    for (const auto& c : cases) {
        start();
        driver->tap(c.at);
        EXPECT_EQ(effects(c.sound), 1) << c.prop;
        EXPECT_TRUE(level->getIsTouchAvailable()) << c.prop;
        driver->wait(c.arrives + 0.05);
        EXPECT_EQ(effects("glass_girlScreem.mp3"), 1) << c.prop;
        EXPECT_FALSE(level->getIsTouchAvailable()) << c.prop;
        EXPECT_TRUE(level->pieces().girl->isFrameDisplayed("gir_cry1.png") ||
                    level->pieces().girl->isFrameDisplayed("gir_cry2.png"))
            << c.prop;
        // 24 frames of 0.09 s.
        driver->wait(2.0);
        EXPECT_EQ(lost(level), 0) << c.prop;
        driver->wait(0.3);
        EXPECT_EQ(lost(level), 1) << c.prop;
        EXPECT_EQ(won(level), 0) << c.prop;
    }
}

TEST_F(SunglassesTest, LettingGoOnTheSunglassesPutsTheBoyBackAtRest) {
    driver->tap(kBoyLow);
    driver->tap(kGlassesUp);  // pressed and let go on them
    EXPECT_FALSE(looksUp());
    EXPECT_TRUE(level->pieces().boy->isFrameDisplayed("boy.png"));
    EXPECT_EQ(level->pieces().sunglasses->getOpacity(), 0);
    EXPECT_EQ(level->pieces().sunglasses->getPosition(), kBoy);
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
}

TEST_F(SunglassesTest, TapsOnTheBoyAlternateAndHiddenSunglassesCannotBePulled) {
    for (bool up : {true, false, true, false}) {
        driver->tap(kBoyLow);
        EXPECT_EQ(looksUp(), up);
    }
    // At rest the sunglasses are invisible: a press where they would be is a
    // tap on the boy, and dragging from it wins nothing.
    pullGlassesOff();
    EXPECT_TRUE(looksUp());
    EXPECT_EQ(effects("common_cheer.mp3"), 0);
    EXPECT_TRUE(level->getIsTouchAvailable());
}

TEST_F(SunglassesTest, WhileAPropFliesTheBoyStillAnswersAndASecondPropCanBeThrown) {
    driver->tap(kCrab);
    driver->tap(kBoyLow);
    EXPECT_TRUE(looksUp());
    driver->tap(kBall);
    EXPECT_EQ(effects("heart_shoes.mp3"), 1);
    driver->tap(kCrab);  // thrown once only
    EXPECT_EQ(effects("glass_ticket_move.mp3"), 0);
}

// The sunglasses pulled off while a prop is still flying: the prop landing
// afterwards still makes her cry, but the loss cannot follow the won dialog.
TEST_F(SunglassesTest, APropLandingAfterTheWinMakesHerCryButTheWinStands) {
    driver->tap(kBoyLow);
    driver->tap(kCrab);
    pullGlassesOff();
    ASSERT_EQ(effects("common_cheer.mp3"), 1);
    driver->wait(1.2);
    EXPECT_EQ(effects("glass_girlScreem.mp3"), 1);
    driver->wait(3);
    EXPECT_EQ(won(level), 1);
    EXPECT_EQ(lost(level), 0);
}

TEST_F(SunglassesTest, TheGirlsPoseCyclesThroughFourFrames) {
    for (int pose : {1, 2, 3, 0, 1}) {
        driver->tap(kGirl);
        EXPECT_EQ(level->pieces().girlPose, pose);
        EXPECT_TRUE(level->pieces().girl->isFrameDisplayed("girl_" + std::to_string(pose + 1) + ".png"));
    }
    EXPECT_EQ(effects("eye_haha.mp3"), 5);
    EXPECT_TRUE(level->getIsTouchAvailable());
}

}  // namespace
