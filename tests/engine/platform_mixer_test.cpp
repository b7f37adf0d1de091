// The mixing audio engine: what the host pulls for each call the game makes.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/MixingAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "platform_test_support.h"

using namespace eng;

namespace {

// Test sounds are files holding "LEVEL FRAMES": that many frames of a constant
// level on both channels, so every pulled sample says what was mixed.
std::shared_ptr<const Pcm> constantDecoder(const std::vector<uint8_t>& bytes, std::string* error) {
    int level = 0, frames = 0;
    if (std::sscanf(std::string(bytes.begin(), bytes.end()).c_str(), "%d %d", &level, &frames) != 2) {
        *error = "not a test sound";
        return nullptr;
    }
    auto pcm = std::make_shared<Pcm>();
    pcm->samples.assign(static_cast<std::size_t>(frames) * 2, static_cast<int16_t>(level));
    return pcm;
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = FileUtils::shared().getSearchPaths();
        FileUtils::shared().setSearchPaths({dir.path()});
        sound("music.mp3", 1000, 100);
        sound("click.mp3", 200, 30);
        sound("loop.mp3", 50, 10);
        testsupport::writeText(dir.file("noise.mp3"), "not sound");
    }
    void TearDown() override { FileUtils::shared().setSearchPaths(saved); }
    void sound(const std::string& name, int level, int frames) {
        testsupport::writeText(dir.file(name), std::to_string(level) + " " + std::to_string(frames));
    }
    // The left channel of the next n frames (the right one is checked equal).
    std::vector<int> pull(std::size_t n) {
        std::vector<int16_t> out(2 * n, 12345);
        mixer.render(out.data(), n);
        std::vector<int> left;
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(out[2 * i], out[2 * i + 1]);
            left.push_back(out[2 * i]);
        }
        return left;
    }
    static std::vector<int> repeat(int level, std::size_t n) { return std::vector<int>(n, level); }
    static std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    testsupport::TempDir dir;
    std::vector<std::string> saved;
    MixingAudioEngine mixer{constantDecoder};
};

TEST_F(MixerTest, SilentUntilSomethingPlays) {
    EXPECT_EQ(pull(600), repeat(0, 600));  // more than one block
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
}

TEST_F(MixerTest, MusicLoopsOrPlaysOnceAndEnds) {
    mixer.playBackgroundMusic("music.mp3", true);
    EXPECT_EQ(pull(250), repeat(1000, 250));
    EXPECT_TRUE(mixer.isBackgroundMusicPlaying());

    mixer.playBackgroundMusic("music.mp3", false);
    EXPECT_EQ(pull(150), join(repeat(1000, 100), repeat(0, 50)));
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying()) << "music played once ends with its last sample";
}

TEST_F(MixerTest, MusicPauseResumeStopAndVolume) {
    mixer.playBackgroundMusic("music.mp3", true);
    pull(40);
    mixer.pauseBackgroundMusic();
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    EXPECT_EQ(pull(500), repeat(0, 500));
    mixer.resumeBackgroundMusic();
    EXPECT_TRUE(mixer.isBackgroundMusicPlaying());
    EXPECT_EQ(pull(60), repeat(1000, 60));  // on from where it paused: 40 + 60 = 100, the end
    mixer.setBackgroundMusicVolume(0.25f);
    EXPECT_EQ(pull(10), repeat(250, 10));
    mixer.setBackgroundMusicVolume(7.0f);  // clamped
    EXPECT_FLOAT_EQ(mixer.getBackgroundMusicVolume(), 1.0f);
    mixer.stopBackgroundMusic(true);
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    EXPECT_EQ(pull(10), repeat(0, 10));
    mixer.resumeBackgroundMusic();  // nothing to resume after a stop
    EXPECT_EQ(pull(10), repeat(0, 10));
}

TEST_F(MixerTest, EffectsMixOnTheMusicAndEachHandleActsAlone) {
    mixer.playBackgroundMusic("music.mp3", true);
    unsigned click = mixer.playEffect("click.mp3", false);
    unsigned loop = mixer.playEffect("loop.mp3", true);
    EXPECT_GT(click, 0u);
    EXPECT_NE(click, loop);
    EXPECT_EQ(pull(40), join(repeat(1250, 30), repeat(1050, 10)));
    EXPECT_EQ(mixer.liveEffectCount(), 1u) << "the one-shot has ended";
    mixer.stopEffect(click);  // a finished id is ignored

    mixer.pauseEffect(loop);
    EXPECT_EQ(pull(5), repeat(1000, 5));
    mixer.resumeEffect(loop);
    mixer.setEffectsVolume(0.5f);
    EXPECT_EQ(pull(5), repeat(1025, 5));

    unsigned second = mixer.playEffect("click.mp3", false);
    mixer.pauseAllEffects();
    EXPECT_EQ(pull(5), repeat(1000, 5));
    mixer.resumeAllEffects();
    EXPECT_EQ(pull(5), repeat(1125, 5));
    mixer.stopEffect(second);
    EXPECT_EQ(pull(5), repeat(1025, 5));
    mixer.stopAllEffects();
    EXPECT_EQ(pull(5), repeat(1000, 5));
    EXPECT_EQ(mixer.liveEffectCount(), 0u);
}

TEST_F(MixerTest, LoudMixesSaturateInsteadOfWrapping) {
    sound("loud.mp3", 30000, 10);
    mixer.playEffect("loud.mp3", false);
    mixer.playEffect("loud.mp3", false);
    EXPECT_EQ(pull(10), repeat(32767, 10));
}

TEST_F(MixerTest, EffectsNeverPulledAreBounded) {
    // A host that never pulls: one-shots cannot end, so the oldest give way.
    unsigned looping = mixer.playEffect("loop.mp3", true);
    for (int i = 0; i < 1000; ++i) mixer.playEffect("click.mp3", false);
    EXPECT_EQ(mixer.liveEffectCount(), MixingAudioEngine::kMaxEffects);
    mixer.pauseEffect(looping);  // the looping one outlived the one-shots
    mixer.stopAllEffects();
    EXPECT_EQ(pull(1), repeat(0, 1));
}

TEST_F(MixerTest, MissingAndUndecodableFilesPlayNothingWithALogLine) {
    testsupport::LogCapture log;
    unsigned id = mixer.playEffect("noise.mp3", false);
    mixer.playBackgroundMusic("nowhere.mp3", true);
    EXPECT_GT(id, 0u);
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    EXPECT_EQ(pull(10), repeat(0, 10));
    EXPECT_TRUE(log.hasError("noise.mp3"));
    EXPECT_TRUE(log.hasError("nowhere.mp3"));
}

TEST_F(MixerTest, UnloadStopsTheFileAndReadsItAgainNextTime) {
    unsigned id = mixer.playEffect("loop.mp3", true);
    mixer.unloadEffect("loop.mp3");
    EXPECT_EQ(pull(3), repeat(0, 3));
    mixer.resumeEffect(id);
    EXPECT_EQ(pull(3), repeat(0, 3));
    sound("loop.mp3", 70, 10);
    mixer.playEffect("loop.mp3", true);
    EXPECT_EQ(pull(3), repeat(70, 3));
    // Music released on stop is read again too.
    mixer.playBackgroundMusic("music.mp3", true);
    mixer.stopBackgroundMusic(true);
    sound("music.mp3", 300, 100);
    mixer.playBackgroundMusic("music.mp3", true);
    EXPECT_EQ(pull(3), repeat(370, 3));
}

// The real decoder on one of the game's files (22.05 kHz mono): doubled in
// rate, both channels the same, and as long as the file.
TEST(Mp3DecoderTest, GameEffectBecomesStereoAt44100) {
    std::optional<std::vector<uint8_t>> bytes =
        FileUtils::shared().readFile(HP_ASSET_DIR "/common_click3.mp3");
    ASSERT_TRUE(bytes);
    std::string error;
    std::shared_ptr<const Pcm> pcm = decodeMp3(*bytes, &error);
    ASSERT_TRUE(pcm) << error;
    // The click is 0.07 s of sound in a file of a few MP3 frames.
    EXPECT_GT(pcm->frames(), 3000u);
    EXPECT_LT(pcm->frames(), 44100u / 2);
    double energy = 0;
    for (std::size_t f = 0; f < pcm->frames(); ++f) {
        ASSERT_EQ(pcm->samples[2 * f], pcm->samples[2 * f + 1]);
        energy += std::abs(pcm->samples[2 * f]);
    }
    EXPECT_GT(energy / static_cast<double>(pcm->frames()), 100.0) << "the click is not silent";

    EXPECT_FALSE(decodeMp3(std::vector<uint8_t>(4096, 0x41), &error));
    EXPECT_FALSE(error.empty());
}

TEST(Mp3DecoderTest, ResamplingKeepsDurationAndShape) {
    // A 22.05 kHz mono ramp into 44.1 kHz stereo: twice the frames, halfway
    // values between the originals.
    std::vector<int16_t> ramp = {0, 100, 200, 300};
    std::vector<int16_t> out = toMixerFormat(ramp, 22050, 1);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 50);
    EXPECT_EQ(out[4], 100);
    EXPECT_EQ(out[5], 100);
    EXPECT_EQ(toMixerFormat({1, 2, 3, 4}, 44100, 2), (std::vector<int16_t>{1, 2, 3, 4}));
}

}  // namespace
