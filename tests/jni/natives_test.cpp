// The Java bridge's natives called as plain C functions on a driver's clean
// game (no VM: these natives never touch the environment), for what a host
// sees without drawing: pause in the call, bounded input between frames.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "jni/InputQueue.h"
#include "jni/Launch.h"

extern "C" {
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeSurfaceCreated(JNIEnv*, jclass, jint,
                                                                                      jint);
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFrame(JNIEnv*, jclass, jfloat);
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeKey(JNIEnv*, jclass, jint);
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeAccelerometer(JNIEnv*, jclass, jfloat,
                                                                                     jfloat, jfloat);
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativePause(JNIEnv*, jclass);
JNIEXPORT void JNICALL Java_com_tandrel_heartpuzzle_GameRenderer_nativeResume(JNIEnv*, jclass);
}

namespace {

constexpr jint kKeyMenu = 82;

void frames(int n) {
    for (int i = 0; i < n; ++i)
        Java_com_tandrel_heartpuzzle_GameRenderer_nativeDrawFrame(nullptr, nullptr, 1.0f / 60);
}

struct Listener : eng::AccelerometerDelegate, eng::KeypadDelegate {
    std::vector<eng::Acceleration> samples;
    int menuKeys = 0;
    void didAccelerate(const eng::Acceleration& a) override { samples.push_back(a); }
    void keyMenuClicked() override { ++menuKeys; }
};

class NativesTest : public ::testing::Test {
protected:
    void SetUp() override {
        hp::jni::setAudioEngine(&recording);
        hp::jni::startGame(HP_ASSET_DIR, data.path());
        Java_com_tandrel_heartpuzzle_GameRenderer_nativeSurfaceCreated(nullptr, nullptr, 1340, 640);
        // The menu comes once its pictures are decoded off the engine thread.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (eng::Director::getInstance()->isWaitingForPictures() &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frames(1);
        }
        frames(30);
        ASSERT_TRUE(audio()->isBackgroundMusicPlaying()) << "the main menu never came";
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink(nullptr);
        auto* input = eng::Director::getInstance()->getInputBroadcaster();
        input->removeAccelerometerDelegate(&listener);
        input->removeKeypadDelegate(&listener);
        hp::jni::endGame();
    }
    void listen() {
        auto* input = eng::Director::getInstance()->getInputBroadcaster();
        input->addAccelerometerDelegate(&listener);
        input->addKeypadDelegate(&listener);
    }
    eng::RecordingAudioEngine* audio() { return &recording; }
    bool logged(const std::string& part) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // A folder of the test's own, removed after it.
    struct TempDir {
        std::filesystem::path dir;
        TempDir() {
            std::string pattern = (std::filesystem::temp_directory_path() / "hp-natives-XXXXXX").string();
            dir = mkdtemp(pattern.data()) ? pattern : std::string();
        }
        ~TempDir() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        std::string path() const { return dir.string(); }
    };
    TempDir data;
    eng::RecordingAudioEngine recording;
    Listener listener;
    std::vector<std::string> log;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The host stops drawing when it goes to the background: the music must stop
// with the call, and what the settings hold must be on disk.
TEST_F(NativesTest, PauseSilencesAndFlushesInTheCallFromAnyThread) {
    unsigned effect = audio()->playEffect("common_click3.mp3", true);
    auto& settings = eng::UserDefault::shared();
    settings.setIntegerForKey("key_unflushed_probe", 41);  // set, not yet flushed

    std::thread ui([] { Java_com_tandrel_heartpuzzle_GameRenderer_nativePause(nullptr, nullptr); });
    ui.join();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(audio()->effectState(effect), eng::RecordingAudioEngine::EffectState::Paused);
    EXPECT_NE(fileText(settings.getFilePath()).find("key_unflushed_probe 41"), std::string::npos);

    frames(3);  // a host that keeps drawing changes nothing
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    Java_com_tandrel_heartpuzzle_GameRenderer_nativeResume(nullptr, nullptr);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

// Pause from the UI thread while the engine thread draws: each pause lands
// between two frames, and the game ends up paused and silent.
TEST_F(NativesTest, PauseWhileFramesRunOnAnotherThread) {
    std::atomic<bool> stop{false};
    std::thread gl([&] {
        while (!stop.load()) frames(1);
    });
    for (int i = 0; i < 20; ++i) {
        Java_com_tandrel_heartpuzzle_GameRenderer_nativePause(nullptr, nullptr);
        Java_com_tandrel_heartpuzzle_GameRenderer_nativeResume(nullptr, nullptr);
    }
    Java_com_tandrel_heartpuzzle_GameRenderer_nativePause(nullptr, nullptr);
    stop = true;
    gl.join();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
}

// Input sent without frames (a host that stopped drawing but still forwards
// sensors and keys) is bounded: the newest tilt only, the newest keys up to
// the bound, and a log line for the rest.
TEST_F(NativesTest, InputHeldBetweenFramesIsBounded) {
    listen();
    const int samples = 1'000'000, keys = 5000;
    for (int i = 0; i < samples; ++i)
        Java_com_tandrel_heartpuzzle_GameRenderer_nativeAccelerometer(nullptr, nullptr, 0.0f, i * 1e-6f,
                                                                      -1.0f);
    for (int i = 0; i < keys; ++i)
        Java_com_tandrel_heartpuzzle_GameRenderer_nativeKey(nullptr, nullptr, kKeyMenu);
    frames(1);
    ASSERT_EQ(listener.samples.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(listener.samples[0].y), (samples - 1) * 1e-6f);
    EXPECT_EQ(listener.menuKeys, static_cast<int>(hp::jni::InputQueue::kMaxEvents));
    EXPECT_TRUE(logged("dropped")) << "no log line for the dropped input";

    // Below the bound nothing is lost, and nothing is held over.
    log.clear();
    listener = {};
    for (int i = 0; i < 3; ++i)
        Java_com_tandrel_heartpuzzle_GameRenderer_nativeKey(nullptr, nullptr, kKeyMenu);
    frames(2);
    EXPECT_EQ(listener.menuKeys, 3);
    EXPECT_FALSE(logged("dropped"));
}

TEST_F(NativesTest, InputHeldWhenTheAppGoesToTheBackgroundIsDropped) {
    listen();
    Java_com_tandrel_heartpuzzle_GameRenderer_nativeKey(nullptr, nullptr, kKeyMenu);
    Java_com_tandrel_heartpuzzle_GameRenderer_nativeAccelerometer(nullptr, nullptr, 0.5f, 0.0f, -0.8f);
    Java_com_tandrel_heartpuzzle_GameRenderer_nativePause(nullptr, nullptr);
    Java_com_tandrel_heartpuzzle_GameRenderer_nativeResume(nullptr, nullptr);
    frames(1);
    EXPECT_EQ(listener.menuKeys, 0);
    EXPECT_TRUE(listener.samples.empty());
}

}  // namespace
