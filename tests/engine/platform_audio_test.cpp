/*
 * Drives an audio engine that plays nothing aloud as far as these tests look, and checks what it
 * remembers: the music state, a state per effect id, the clamped volumes and the list of recorded
 * events. Each test builds its own engine, so no record passes from one test to the next. The last
 * test turns to the process-wide engine behind AudioEngine::shared(), which does outlive a test
 * and so has to be put back at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "engine/audio/NullAudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"

using namespace eng;
using Music = RecordingAudioEngine::MusicState;
using Effect = RecordingAudioEngine::EffectState;

namespace {

TEST(RecordingAudioEngineTest, MusicStateMachine) {
    using Step = std::function<void(RecordingAudioEngine&)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        Music state;
    };
    // The step keeps its own copy of loop, because the parameter is gone by the time the step
    // runs.
    auto play = [](bool loop) {
        return Step([loop](RecordingAudioEngine& e) { e.playBackgroundMusic("bgm.mp3", loop); });
    };
    Step pause = [](RecordingAudioEngine& e) { e.pauseBackgroundMusic(); };
    Step resume = [](RecordingAudioEngine& e) { e.resumeBackgroundMusic(); };
    Step stop = [](RecordingAudioEngine& e) { e.stopBackgroundMusic(true); };
    // None and Stopped are told apart: a stop before any music leaves None, a stop after play
    // gives Stopped, and a resume moves neither of them to Playing.
    const Case cases[] = {
        {"nothing", {}, Music::None},
        {"resume before any music", {resume}, Music::None},
        {"pause before any music", {pause}, Music::None},
        {"stop before any music", {stop}, Music::None},
        {"play", {play(true)}, Music::Playing},
        {"play once", {play(false)}, Music::Playing},
        {"pause", {play(true), pause}, Music::Paused},
        {"pause twice, resume once", {play(true), pause, pause, resume}, Music::Playing},
        {"resume while playing", {play(true), resume}, Music::Playing},
        {"stop", {play(true), stop}, Music::Stopped},
        {"resume after stop", {play(true), stop, resume}, Music::Stopped},
        {"stop while paused", {play(true), pause, stop}, Music::Stopped},
        {"play while paused", {play(true), pause, play(true)}, Music::Playing},
        {"pause after stop", {play(true), stop, pause, resume}, Music::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case, so every sequence starts from None with an empty record.
        RecordingAudioEngine audio;
        for (const auto& step : c.steps) step(audio);
        EXPECT_EQ(audio.musicState(), c.state);
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), c.state == Music::Playing);
        // Calls that change nothing count too: play, pause, pause, resume gives four events
        // although the second pause had no effect.
        EXPECT_EQ(audio.events.size(), c.steps.size()) << "every call is recorded";
    }
}

TEST(RecordingAudioEngineTest, VolumesAreClampedForEveryImplementation) {
    // NAN needs its own case because it fails every comparison, so a plain min/max clamp may let
    // it through; here it must become 0.
    const std::pair<float, float> cases[] = {{2.0f, 1.0f}, {1.0f, 1.0f},  {0.25f, 0.25f},
                                             {0.0f, 0.0f}, {-3.0f, 0.0f}, {NAN, 0.0f}};
    RecordingAudioEngine audio;
    AudioEngine& base = audio;  // through the interface, as the game calls it
    for (auto [in, out] : cases) {
        SCOPED_TRACE(in);
        base.setBackgroundMusicVolume(in);
        EXPECT_EQ(base.getBackgroundMusicVolume(), out);
        // The event holds the clamped value, not the argument: a request for 2 is recorded as 1.
        EXPECT_EQ(audio.events.back().volume, out);
        base.setEffectsVolume(in);
        EXPECT_EQ(base.getEffectsVolume(), out);
    }
}

TEST(RecordingAudioEngineTest, EffectsHaveDistinctIdsAndTrackedStates) {
    RecordingAudioEngine audio;
    unsigned click = audio.playEffect("common_click3.mp3", false);
    unsigned loop = audio.playEffect("water.mp3", true);
    unsigned other = audio.playEffect("water.mp3", false);
    EXPECT_GT(click, 0u);
    // The set drops duplicates, so a size of 3 proves the ids differ, even for the two plays of
    // water.mp3.
    EXPECT_EQ((std::set<unsigned>{click, loop, other}).size(), 3u);
    EXPECT_EQ(audio.effectState(12345), Effect::Unknown);
    EXPECT_EQ(audio.effectState(0), Effect::Unknown);

    audio.pauseAllEffects();
    EXPECT_EQ(audio.effectState(loop), Effect::Paused);
    EXPECT_EQ(audio.playingEffectCount(), 0u);
    audio.resumeEffect(loop);
    EXPECT_EQ(audio.effectState(loop), Effect::Playing);
    EXPECT_EQ(audio.effectState(click), Effect::Paused);
    // Click and other are still paused here; resuming them means the next step ends effects that
    // are playing.
    audio.resumeAllEffects();

    audio.finishOneShotEffects();  // one-shots end, the loop goes on
    EXPECT_EQ(audio.effectState(click), Effect::Stopped);
    EXPECT_EQ(audio.effectState(other), Effect::Stopped);
    EXPECT_EQ(audio.effectState(loop), Effect::Playing);

    audio.stopEffect(loop);
    EXPECT_EQ(audio.effectState(loop), Effect::Stopped);
    audio.stopEffect(loop);  // twice, and unknown ids: harmless
    audio.pauseEffect(999);

    unsigned a = audio.playEffect("a.mp3", true), b = audio.playEffect("b.mp3", true);
    // Unloading goes by file name and stops the effect playing from that file, while b plays on.
    audio.unloadEffect("a.mp3");
    EXPECT_EQ(audio.effectState(a), Effect::Stopped);
    EXPECT_EQ(audio.effectState(b), Effect::Playing);
    audio.stopAllEffects();
    EXPECT_EQ(audio.effectState(b), Effect::Stopped);
    EXPECT_EQ(audio.playingEffectCount(), 0u);
}

TEST(RecordingAudioEngineTest, RecordsEventsInOrderAndStreamsThem) {
    RecordingAudioEngine audio;
    std::vector<AudioEvent> streamed;
    audio.setListener([&](const AudioEvent& e) { streamed.push_back(e); });
    audio.preloadBackgroundMusic("level_bg.mp3");
    audio.playBackgroundMusic("level_bg.mp3", true);
    unsigned id = audio.playEffect("win.mp3", false);
    audio.stopEffect(id);
    audio.stopBackgroundMusic(true);

    // The stop calls pass no file name, yet their events carry one, so the engine has to remember
    // what each id and the music were started with.
    const std::vector<AudioEvent> expected = {
        {AudioOp::PreloadMusic, "level_bg.mp3"},     {AudioOp::PlayMusic, "level_bg.mp3", true},
        {AudioOp::PlayEffect, "win.mp3", false, id}, {AudioOp::StopEffect, "win.mp3", false, id},
        {AudioOp::StopMusic, "level_bg.mp3", true},
    };
    EXPECT_EQ(audio.events, expected);
    EXPECT_EQ(streamed, expected);
    EXPECT_STREQ(audioOpName(audio.events[2].op), "playEffect");
    audio.clear();
    EXPECT_TRUE(audio.events.empty());
    // The music was stopped above, so a clear that also reset the state would show None here.
    EXPECT_EQ(audio.musicState(), Music::Stopped) << "clearing the record keeps the state";
}

TEST(AudioEngineTest, SharedDefaultsToANullEngine) {
    // A dynamic_cast of a null pointer gives null, so this also rules out a missing engine.
    ASSERT_NE(dynamic_cast<NullAudioEngine*>(AudioEngine::shared()), nullptr);
    {
        // The inner scope destroys the engine while it is still the shared one.
        RecordingAudioEngine mine;
        AudioEngine::setShared(&mine);
        EXPECT_EQ(AudioEngine::shared(), &mine);
    }
    // A destroyed engine is never handed out.
    EXPECT_NE(dynamic_cast<NullAudioEngine*>(AudioEngine::shared()), nullptr);
    AudioEngine::setShared(nullptr);
}

}  // namespace
