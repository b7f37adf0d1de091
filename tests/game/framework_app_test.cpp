/*
 * Takes the application through launch, background and foreground, then follows coin and
 * walkthrough changes as labels flying over a level. The lifecycle tests prepare sound, pause and
 * mute state, call the application's entry points directly and read the result from the director,
 * the config and a recording audio engine. The overlay tests change the config, step the driver so
 * that the pending change becomes a label, and then wait for chosen moments of its flight.
 * Background has to come before foreground, as on a device.
 */
#include "GameApplication.h"
#include "VoiceUtil.h"
#include "framework_support.h"

using Music = eng::RecordingAudioEngine::MusicState;

namespace {
GameApplication* app() {
    return GameApplication::shared();
}
eng::Director* director() {
    return eng::Director::getInstance();
}
}  // namespace

TEST_F(FrameworkTest, LaunchSetsTheScreenAndRunsTheMainMenu) {
    hp::DriverOptions options;
    options.width = 1920;
    options.height = 1080;
    start(options);
    ASSERT_TRUE(app()->applicationDidFinishLaunching());
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_FLOAT_EQ(director()->getWinSize().height, 640);
    // The height is fixed at 640 points and the width follows the window's shape: 1920 * 640 /
    // 1080 is about 1137.8.
    EXPECT_NEAR(director()->getWinSize().width, 1920.0 * 640 / 1080, 0.01);
    EXPECT_EQ(driver->contentClass(), "MainScene");
}

TEST_F(FrameworkTest, BackgroundSilencesWithoutTouchingTheSwitches) {
    VoiceUtil::playBackgroundMusic("bg.mp3", true);
    VoiceUtil::playEffect("loop.mp3", true);
    // This flag stands for an open pause dialog, and it decides whether the foreground call lets
    // the director run on or keeps it paused.
    config()->setIsPause(true);
    app()->applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(audio()->musicState(), Music::Paused);
    EXPECT_EQ(audio()->playingEffectCount(), 0u);
    EXPECT_TRUE(config()->getIsPause());
    EXPECT_FALSE(config()->getIsMute4Effect());

    // Back behind the pause dialog: still paused and silent.
    app()->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_TRUE(director()->isPaused());
    EXPECT_TRUE(config()->getIsPause());
    EXPECT_EQ(audio()->musicState(), Music::Paused);
    EXPECT_EQ(audio()->playingEffectCount(), 0u);
}

// One stored flag is enough to silence the game: on return the music flag alone switches effects
// off too and pauses music that was playing. Both flags then have to be in the settings file.
TEST_F(FrameworkTest, ForegroundWithOnlyTheMusicFlagStoredMutesBoth) {
    settings().setBoolForKey("key_b_background_music", true);
    settings().flush();
    restart();
    VoiceUtil::playBackgroundMusic("bg.mp3", true);  // the effect flag is off, so it plays
    app()->applicationDidEnterBackground();
    app()->applicationWillEnterForeground();
    EXPECT_TRUE(config()->getIsMute4Effect());
    EXPECT_EQ(audio()->musicState(), Music::Paused);
    // Dropping the settings held in memory makes the next two reads come from the file.
    settings().purge();
    EXPECT_TRUE(settings().getBoolForKey("key_b_effect", false));
    EXPECT_TRUE(settings().getBoolForKey("key_b_background_music", false));
}

TEST_F(FrameworkTest, ForegroundWithSoundOnResumesEverything) {
    VoiceUtil::playBackgroundMusic("bg.mp3", true);
    unsigned fx = VoiceUtil::playEffect("loop.mp3", true);
    // The director is paused but the config's pause flag is not set, so coming back must undo this
    // pause.
    director()->pause();
    app()->applicationDidEnterBackground();
    app()->applicationWillEnterForeground();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_FALSE(config()->getIsPause());
    EXPECT_EQ(audio()->musicState(), Music::Playing);
    EXPECT_EQ(audio()->effectState(fx), eng::RecordingAudioEngine::EffectState::Playing);
}

TEST_F(FrameworkTest, BackgroundLeavesPausedMusicPausedAndForegroundResumesIt) {
    VoiceUtil::playBackgroundMusic("bg.mp3", true);
    VoiceUtil::pauseBackgroundMusic();
    // Clears the record of the pause just made by hand, so that the loop below sees only what the
    // background call does.
    audio()->clear();
    app()->applicationDidEnterBackground();
    for (const auto& e : audio()->events) EXPECT_NE(e.op, eng::AudioOp::PauseMusic);
    EXPECT_EQ(audio()->musicState(), Music::Paused);
    // Returning resumes the music although it was already paused before the app went away; the
    // earlier pause is not remembered.
    app()->applicationWillEnterForeground();
    EXPECT_EQ(audio()->musicState(), Music::Playing);
}

class CoinOverlayTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        driver->gotoTag(2);
        driver->step(2);
        // The width depends on the window's shape, so the right edge where labels start is read
        // and not written as a number.
        width = director()->getWinSize().width;
    }
    float width = 0;
};

// Coins start at 250, so the count must read 260, but only after the label has landed. Until then
// the stored sum is ahead of what the screen shows.
TEST_F(CoinOverlayTest, AGainFliesFromTheCornerAndTheCountChangesWhenItLands) {
    config()->addScore(10);
    driver->step();
    auto labels = nodesWithText("+10");
    ASSERT_EQ(labels.size(), 1u);
    eng::Node* label = labels[0];
    EXPECT_FLOAT_EQ(label->getPositionX(), width);
    EXPECT_FLOAT_EQ(label->getPositionY(), 0);
    EXPECT_FLOAT_EQ(label->getScale(), 8.0f);
    // The pending change is taken when the label is made, which keeps the next frame from showing
    // it again.
    EXPECT_EQ(config()->getScoreChange(), 0);
    EXPECT_TRUE(nodesWithText("260").empty());

    driver->wait(1.0);
    // Finding the label again comes before its old pointer is read, because a landed label is
    // removed.
    ASSERT_EQ(nodesWithText("+10").size(), 1u);
    EXPECT_NEAR(label->getPositionX(), 130, 0.5);
    EXPECT_NEAR(label->getPositionY(), 590, 0.5);
    EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
    EXPECT_TRUE(nodesWithText("260").empty());

    driver->wait(0.35);
    EXPECT_TRUE(nodesWithText("+10").empty());
    EXPECT_FALSE(nodesWithText("260").empty());
}

// The flying label draws its text from a picture made for the size it is shown
// at: on screen each of the picture's texels covers about one pixel, at eight
// times the size as well as at its own.
TEST_F(CoinOverlayTest, AFlyingCountIsDrawnFromAPictureMadeForItsSize) {
    config()->addScore(-50);
    driver->step();
    auto labels = nodesWithText("-50");
    ASSERT_EQ(labels.size(), 1u);
    eng::Node* label = labels[0];
    EXPECT_EQ(label->getOpacity(), 0);      // the label itself draws nothing
    for (double wait : {0.0, 0.45, 0.5}) {  // the start, mid-flight, landed (gone at 1.3 s)
        driver->wait(wait);
        SCOPED_TRACE("after " + std::to_string(wait) + " s at scale " + std::to_string(label->getScale()));
        ASSERT_EQ(label->getChildrenCount(), 1u);
        auto* picture = dynamic_cast<eng::Sprite*>(label->getChildren().front().get());
        ASSERT_NE(picture, nullptr);
        // The two scales multiply to the drawn size of one texel. At label scale 8 the picture's
        // own scale must therefore lie between about 0.09 and 0.18, and at scale 1 between 0.7 and
        // 1.42.
        const double perTexel = label->getScale() * picture->getScale();
        EXPECT_GT(perTexel, 0.7);
        EXPECT_LT(perTexel, 1.42);
        EXPECT_TRUE(picture->isVisible());
    }
}

// Changes are summed per counter until a frame takes them: -100 and +10 become one -90, while the
// walkthrough's +1 keeps a label of its own.
TEST_F(CoinOverlayTest, ChangesOfOneFrameShowAsOneSumAndZeroShowsNothing) {
    config()->addScore(-100);
    config()->addScore(10);
    config()->addStrategy(1);
    driver->step();
    EXPECT_EQ(nodesWithText("-90").size(), 1u);
    EXPECT_TRUE(nodesWithText("-100").empty());
    EXPECT_TRUE(nodesWithText("+10").empty());
    auto walkthrough = nodesWithText("+1");
    ASSERT_EQ(walkthrough.size(), 1u);
    driver->wait(0.9);
    EXPECT_NEAR(walkthrough[0]->getPositionX(), 450, 0.5);
    EXPECT_NEAR(walkthrough[0]->getPositionY(), 585, 0.5);
    driver->wait(0.5);
    EXPECT_TRUE(nodesWithText("-90").empty());
    EXPECT_TRUE(nodesWithText("+1").empty());

    eng::Node* overlay = nullptr;
    for (const auto& c : driver->content()->getChildren())
        if (c->getClassName() == "SurfaceLayer") overlay = c.get();
    ASSERT_NE(overlay, nullptr);
    // An empty overlay shows that landed labels are removed and not just hidden, and gives the
    // zero changes below a clean count to be compared with.
    EXPECT_EQ(overlay->getChildrenCount(), 0u);
    config()->addScore(0);
    config()->addStrategy(0);
    driver->step();
    EXPECT_EQ(overlay->getChildrenCount(), 0u);
}
