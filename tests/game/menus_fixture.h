/*
 * Gives each test a fresh director, settings directory, audio recorder and host bridge, then
 * drives the menus as a player would and reads back what they did. SetUp installs the recorders
 * before a test builds a scene. A test calls run() and moves time on with frames() or seconds(),
 * since nothing advances between calls. Input helpers feed the director. The take helpers return
 * what was recorded and empty the record, so each call covers the time since the last one.
 */
#pragma once
// The menus on a clean director, stepped 1/60 s at a time; touches and keys go
// through the engine's own input path, sounds and host requests are recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameConfig.h"
#include "JniUtil.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"

class RecordingBridge : public HostBridge {
public:
    struct Tip {
        std::string title, message;
        bool flag;
    };
    // Requests are stored as raw text and nothing is answered, so a test sees exactly what the
    // game sent, in order.
    void callJni(const std::string& text) override { requests.push_back(text); }
    void showTipDialog(const std::string& title, const std::string& message, bool flag) override {
        tips.push_back({title, message, flag});
    }
    std::vector<std::string> requests;
    std::vector<Tip> tips;
};

class MenusTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        director = eng::Director::getInstance();
        director->reset();
        director->setFrameSize(1340, 640);
        // The design size equals the frame size, so a point in a test is the same point in both:
        // the centre is (670, 320).
        director->setDesignResolutionSize(1340, 640, eng::ResolutionPolicy::FixedHeight);
        eng::FileUtils::shared().addSearchPath(HP_ASSET_DIR);
        // The process id and test name keep test processes running side by side out of each
        // other's files.
        writable = std::filesystem::temp_directory_path() /
                   ("menus_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an aborted run may have left under the same name.
        std::filesystem::remove_all(writable);
        std::filesystem::create_directories(writable);
        eng::FileUtils::shared().setWritablePath(writable.string());
        eng::UserDefault::shared().setFilePath((writable / "settings.xml").string());
        auto& frames = eng::SpriteFrameCache::shared();
        frames.addSpriteFramesWithFile("UIResoure.plist");
        frames.addSpriteFramesWithFile("level_image.plist");
        eng::AudioEngine::setShared(&audio);
        bridge = std::make_shared<RecordingBridge>();
        JniUtil::setBridge(bridge);
        GameConfig::purgeForRestart();
        LevelControler::purgeForRestart();
    }
    void TearDown() override {
        // The scene goes, and a frame runs, while both recorders are still installed; they are
        // detached before the fixture's members die.
        director->reset();
        frames(1);
        JniUtil::setBridge(nullptr);
        eng::AudioEngine::setShared(nullptr);
        std::filesystem::remove_all(writable);
    }

    // Runs a scene as the first one (no transition) and lets it settle a frame.
    void run(eng::Scene* scene) {
        director->runWithScene(scene);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->step(kFrame);
    }
    // Rounds to the nearest frame: 2.1 s gives 126.5, cut to 126. Without the half, a product just
    // under 126 would lose a frame.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    void touch(eng::TouchPhase phase, eng::Vec2 p) {
        // Each phase uses touch id 1, so Began, Moved and Ended belong to one finger.
        director->getTouchDispatcher()->handle(phase, {{1, p}});
    }
    void tap(eng::Vec2 p) {
        touch(eng::TouchPhase::Began, p);
        frames(1);
        touch(eng::TouchPhase::Ended, p);
        frames(1);
    }
    // A horizontal drag in `moves` steps, a frame after each, then release.
    void drag(eng::Vec2 from, eng::Vec2 to, int moves = 10) {
        touch(eng::TouchPhase::Began, from);
        frames(1);
        for (int i = 1; i <= moves; ++i) {
            touch(eng::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / moves));
            frames(1);
        }
        // No frame follows the release, so a caller can count frames from that moment.
        touch(eng::TouchPhase::Ended, to);
    }
    // Aims at the node's anchor point in world space; the node must not be null.
    void tapNode(eng::Node* n) { tap(n->convertToWorldSpaceAR(eng::Vec2())); }

    eng::Node* content() const {
        auto* s = director->getRunningScene();
        // Null when no scene runs or the scene is empty, and contentAs() then gives null too.
        return s && !s->getChildren().empty() ? s->getChildren()[0].get() : nullptr;
    }
    template <class T>
    T* contentAs() const {
        return dynamic_cast<T*>(content());
    }

    // Effects played since the last call, by file name.
    std::vector<std::string> takeEffects() {
        std::vector<std::string> out;
        for (const auto& e : audio.events)
            if (e.op == eng::AudioOp::PlayEffect) out.push_back(e.name);
        // Drops all recorded events, not just effects, so call countOp() first when both are
        // needed.
        audio.clear();
        return out;
    }
    int countOp(eng::AudioOp op) const {
        return static_cast<int>(std::count_if(audio.events.begin(), audio.events.end(),
                                              [op](const eng::AudioEvent& e) { return e.op == op; }));
    }
    std::vector<std::string> takeRequests() { return std::exchange(bridge->requests, {}); }

    // Depth-first search that includes root itself and returns the first match; root must not be
    // null.
    static eng::Node* findFrame(eng::Node* root, const std::string& frame) {
        if (auto* s = dynamic_cast<eng::Sprite*>(root); s && s->isFrameDisplayed(frame)) return root;
        for (const auto& c : root->getChildren())
            if (auto* f = findFrame(c.get(), frame)) return f;
        return nullptr;
    }

    eng::Director* director = nullptr;
    eng::RecordingAudioEngine audio;
    std::shared_ptr<RecordingBridge> bridge;
    std::filesystem::path writable;
};
