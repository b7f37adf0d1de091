/*
 * Checks the small helpers that levels lean on: rectangle arithmetic, text lookup, sound calls
 * that obey the player's switch, and frame animation. Sound is judged by the operations a
 * recording engine received, in order, and the text lookup by a language file written for the test
 * and the lines it logs. The animation test puts its own frames into the shared cache and lets the
 * driver's clock run past the moments that matter.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Utils.h"
#include "VoiceUtil.h"
#include "framework_support.h"

using eng::AudioOp;

// Each side moves inward by its factor times the full width or height. For 100 by 50 with 0.1 and
// 0.2 that is 10 on every side, leaving 80 by 30 at (10, 10). A negative factor grows the
// rectangle: -0.5 of a height of 100 starts it at -50 and makes it 200 high.
TEST_F(FrameworkTest, ShrinkRect) {
    struct Case {
        eng::Rect in;
        float fx, fy;
        eng::Rect out;
    } cases[] = {
        {{0, 0, 100, 50}, 0.1f, 0.2f, {10, 10, 80, 30}},
        {{20, 40, 100, 100}, 0, 0, {20, 40, 100, 100}},
        {{0, 0, 100, 100}, -0.1f, -0.5f, {-10, -50, 120, 200}},
    };
    for (const auto& c : cases) {
        eng::Rect r = Utils::shrinkRect(c.in, c.fx, c.fy);
        EXPECT_FLOAT_EQ(r.origin.x, c.out.origin.x);
        EXPECT_FLOAT_EQ(r.origin.y, c.out.origin.y);
        EXPECT_FLOAT_EQ(r.size.width, c.out.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.out.size.height);
    }
}

TEST_F(FrameworkTest, GetStringFindsTextsAndLogsWhatIsMissing) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("hp-texts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement, before the driver starts with this folder.
    std::ofstream(dir / "zh_Language.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>Common</key><dict><key>skip_coin_msg</key><string>金币不足</string></dict>
<key>Level_14</key><dict><key>strategy_1</key><string>先点沙漏</string></dict>
</dict></plist>)";
    hp::DriverOptions options;
    options.assetDir = dir.string();
    start(options);

    std::vector<std::string> logs;
    // The sink writes into a local vector by reference, so it has to be removed before the test
    // ends.
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { logs.push_back(line); });
    EXPECT_EQ(Utils::getString("Level_14", "strategy_1"), "先点沙漏");
    EXPECT_EQ(Utils::getString("Common", "skip_coin_msg"), "金币不足");
    EXPECT_TRUE(logs.empty());
    // A missing group and a missing key both give an empty text and one log line naming what was
    // not found.
    EXPECT_EQ(Utils::getString("Level_99", "strategy_1"), "");
    EXPECT_EQ(Utils::getString("Common", "nope"), "");
    eng::setLogSink(nullptr);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("Level_99"), std::string::npos);
    EXPECT_NE(logs[1].find("nope"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// Starting an effect needs the sound on and no skip in progress. Resuming asks only for the sound
// to be on, while pausing and stopping get through in all four cases, so that nothing is left
// playing.
TEST_F(FrameworkTest, SoundSwitchAndSkipGateWhatStartsButNeverWhatStops) {
    struct Case {
        bool muted, pass;
        bool effectPlays, resumesAct;
    } cases[] = {{false, false, true, true},
                 {true, false, false, false},
                 {false, true, false, true},
                 {true, true, false, false}};
    for (const auto& c : cases) {
        config()->setIsMute4Effect(c.muted);
        config()->setIsPass(c.pass);
        audio()->clear();
        unsigned id = VoiceUtil::playEffect("common_click3.mp3", false);
        // An id of 0 means that no effect was started.
        EXPECT_EQ(id != 0, c.effectPlays);
        EXPECT_EQ(!audio()->events.empty() && audio()->events[0].op == AudioOp::PlayEffect, c.effectPlays);

        audio()->clear();
        VoiceUtil::resumeAllEffect();
        VoiceUtil::resumeBackgroundMusic();
        VoiceUtil::pauseAllEffect();
        VoiceUtil::pauseBackgroundMusic();
        VoiceUtil::stopEffect(0);  // ids of 0 or less name no effect
        VoiceUtil::stopAllEffect();
        VoiceUtil::stopBackgroundMusic(true);
        std::vector<AudioOp> ops;
        for (const auto& e : audio()->events) ops.push_back(e.op);
        std::vector<AudioOp> expected;
        // The expected list has no entry for stopping effect 0, so that call must not reach the
        // engine at all.
        if (c.resumesAct) expected = {AudioOp::ResumeAllEffects, AudioOp::ResumeMusic};
        for (AudioOp op :
             {AudioOp::PauseAllEffects, AudioOp::PauseMusic, AudioOp::StopAllEffects, AudioOp::StopMusic})
            expected.push_back(op);
        EXPECT_EQ(ops, expected) << "muted " << c.muted << " pass " << c.pass;
    }
}

TEST_F(FrameworkTest, MusicStartedWhileMutedWaitsPausedForTheSwitch) {
    config()->setIsMute4Effect(true);
    // Muted music is still loaded and then held paused. That way switching the sound on needs only
    // a resume, and the file is already the right one.
    VoiceUtil::playBackgroundMusic("bg.mp3", true);
    EXPECT_EQ(audio()->musicState(), eng::RecordingAudioEngine::MusicState::Paused);
    EXPECT_EQ(audio()->musicFile(), "bg.mp3");
    // A resume while muted is ignored; the same call works below once the switch is off.
    VoiceUtil::resumeBackgroundMusic();
    EXPECT_EQ(audio()->musicState(), eng::RecordingAudioEngine::MusicState::Paused);
    config()->setIsMute4Effect(false);
    VoiceUtil::resumeBackgroundMusic();
    EXPECT_EQ(audio()->musicState(), eng::RecordingAudioEngine::MusicState::Playing);
}

TEST_F(FrameworkTest, PlayAnimationOnceForLoopsBelowOneAndForeverForMinusOne) {
    eng::Image image;
    image.width = image.height = 4;
    // A 4 by 4 picture needs 16 pixels; the two frames are cut from opposite corners of it.
    image.pixels.assign(16, 0xffffffff);
    auto* texture = eng::Texture2D::createWithImage(image);
    auto& cache = eng::SpriteFrameCache::shared();
    cache.addSpriteFrame(eng::SpriteFrame::create(texture, eng::Rect(0, 0, 2, 2)), "a.png");
    cache.addSpriteFrame(eng::SpriteFrame::create(texture, eng::Rect(2, 2, 2, 2)), "b.png");

    auto* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    auto* once = eng::Sprite::createEmpty();
    auto* forever = eng::Sprite::createEmpty();
    scene->addChild(once);
    scene->addChild(forever);
    // Two frames of 0.1 s: one pass is 0.2 s.
    Utils::playAnimation(once, {"a.png", "b.png"}, 0.1f, 0);
    Utils::playAnimation(forever, {"a.png", "b.png"}, 0.1f, -1);
    // At 0.15 s the second frame is showing; at 0.3 s the single pass of 0.2 s is over and its
    // action gone.
    driver->wait(0.15);
    EXPECT_EQ(once->numberOfRunningActions(), 1u);
    EXPECT_EQ(once->getDisplayFrameName(), "b.png");
    driver->wait(0.15);
    EXPECT_EQ(once->numberOfRunningActions(), 0u);
    driver->wait(5.0);
    EXPECT_EQ(forever->numberOfRunningActions(), 1u);
    std::set<std::string> shown;
    // Twelve steps at sixty a second cover 0.2 s, one whole pass, so both names must turn up
    // wherever in the loop the sampling starts.
    for (int i = 0; i < 12; ++i) {
        driver->step();
        shown.insert(forever->getDisplayFrameName());
    }
    EXPECT_EQ(shown, (std::set<std::string>{"a.png", "b.png"}));
}
