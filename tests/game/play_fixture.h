/*
 * Gives each test a clean engine and a small level that a single tap can win or lose. SetUp points
 * storage at a new directory, resets the director, installs the recorders and then purges the
 * game's singletons; TearDown undoes this while the recorders are still alive. A test passes a
 * TestLevel to run and acts through tap and the key methods, which also step the frames that carry
 * the input through. Outcomes are then read from the bridge's requests, the recorded audio and the
 * host. Engine time advances only through step, and the clock is fixed.
 */
#pragma once
// A level on the real engine loop: fresh stored settings, recording host,
// audio and host bridge, sized button frames so menus can be hit without the
// picture assets, 1/60 s frames, touches and keys through the dispatchers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameConfig.h"
#include "GameScene.h"
#include "JniUtil.h"
#include "LevelControler.h"
#include "ModalLayer4GameOver.h"
#include "Utils.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"

namespace play {

// Keeps each request's raw text in call order, for requestsWith to search; tip dialogs are dropped
// unrecorded.
struct RecordingBridge : HostBridge {
    std::vector<std::string> requests;
    void callJni(const std::string& text) override { requests.push_back(text); }
    void showTipDialog(const std::string&, const std::string&, bool) override {}
};

// Design-point places of the buttons (window 1340 x 640, centre (670, 320)).
namespace at {
inline const eng::Vec2 kTip{230, 590}, kSkip{340, 590}, kWalkthrough{450, 590}, kPause{1270, 585};
inline const eng::Vec2 kPauseSelector{670, 187}, kPauseClose{865, 465}, kPauseSound{817, 187},
    kPauseHome{523, 187};
inline const eng::Vec2 kWinSelector{532, 212}, kWinRestart{670, 212}, kWinNext{808, 212};
inline const eng::Vec2 kLostSelector{587, 212}, kLostRestart{753, 212};
inline const eng::Vec2 kUse{544, 198}, kRaiderBack{885, 475};
inline const eng::Vec2 kNowhere{670, 420};  // on the dialogs' picture, on no button
}  // namespace at

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates parallel runs, the counter the tests within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("hp_play_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        // Storage is redirected before the singletons are purged below, so what they read or write
        // afterwards lands in the new directory.
        eng::FileUtils::shared().setWritablePath(dir_.string() + "/");
        eng::UserDefault::shared().setFilePath((dir_ / "UserDefault.xml").string());
        eng::Director::getInstance()->reset();
        // An arbitrary but constant time, so nothing that reads the clock varies between runs.
        eng::Clock::setFixedSeconds(1.7e9);
        // The host and audio recorders are members of the fixture, shared by address, so TearDown
        // has to unset them before the fixture is destroyed.
        eng::Host::setShared(&host);
        eng::AudioEngine::setShared(&audio);
        bridge = std::make_shared<RecordingBridge>();
        JniUtil::setBridge(bridge);
        GameConfig::purgeForRestart();
        LevelControler::purgeForRestart();
        // The count is static and would otherwise carry over from the previous test.
        ModalLayer4GameOver::resetLostDialogCount();
        addButtonFrames();
    }

    void TearDown() override {
        // The reset comes first, while the recorders are still installed, so anything the closing
        // scene calls still reaches them.
        eng::Director::getInstance()->reset();
        eng::Host::setShared(nullptr);
        eng::AudioEngine::setShared(nullptr);
        JniUtil::setBridge(nullptr);
        eng::Clock::setFixedSeconds(std::nullopt);
        // With an error code, remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // All the names share one opaque grey 100 x 60 texture: the menus need a size to be hit, not a
    // picture. A button whose frame name is missing here would have no such area.
    static void addButtonFrames() {
        eng::Image image;
        image.width = 100;
        image.height = 60;
        image.pixels.assign(100 * 60, 0xff808080u);
        eng::RefPtr<eng::Texture2D> texture = eng::Texture2D::createWithImage(image);
        for (const char* name : {"tip_20-money-1.png",
                                 "tip_20-money-2.png",
                                 "pass-100-money-1.png",
                                 "pass-100-money-2.png",
                                 "strategy.png",
                                 "strategy_0.png",
                                 "pause-1.png",
                                 "pause-2.png",
                                 "pause-list-1.png",
                                 "pause-list-2.png",
                                 "back-1.png",
                                 "back-2.png",
                                 "b-music_open.png",
                                 "b-music_close.png",
                                 "b-all-apss-home-1.png",
                                 "b-all-apss-home-2.png",
                                 "restart-1.png",
                                 "restart-2.png",
                                 "next-1.png",
                                 "next-2.png",
                                 "strategy_use_1.png",
                                 "strategy_use_2.png"})
            eng::SpriteFrameCache::shared().addSpriteFrame(
                eng::SpriteFrame::create(texture, eng::Rect(0, 0, 100, 60)), name);
    }

    // Runs the level in a scene and lets it enter.
    template <class L>
    L* run(L* level) {
        // The level must not be null. The scene holds it before the scene runs, and the one step
        // lets it enter before the caller gets it back.
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(level);
        eng::Director::getInstance()->runWithScene(scene);
        step();
        return level;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Director::getInstance()->step(1.0f / 60);
    }
    // Adds a half to round to the nearest frame: 0.51 s is 30.6 frames and runs 31.
    void wait(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }

    // The id is 1 in every phase, so a press and its release count as the same finger.
    void touch(eng::TouchPhase phase, eng::Vec2 p) {
        eng::Director::getInstance()->getTouchDispatcher()->handle(phase, {{1, p}});
    }
    // One frame passes between press and release and another after it, so a tap costs two frames
    // of game time.
    void tap(eng::Vec2 p) {
        touch(eng::TouchPhase::Began, p);
        step();
        touch(eng::TouchPhase::Ended, p);
        step();
    }
    void backKey() {
        eng::Director::getInstance()->getInputBroadcaster()->backKey();
        step();
    }
    void menuKey() {
        eng::Director::getInstance()->getInputBroadcaster()->menuKey();
        step();
    }

    // The scene's first child, which is the level when the scene was built by run; null without a
    // scene or with an empty one.
    eng::Node* content() const {
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s && s->getChildrenCount() ? s->getChildren().front().get() : nullptr;
    }
    std::string contentClass() const { return content() ? content()->getClassName() : std::string(); }

    // Children of the node with the class name, counted.
    static int countChildren(eng::Node* node, const std::string& className) {
        int n = 0;
        for (auto& c : node->getChildren()) n += c->getClassName() == className;
        return n;
    }
    // A plain text search: the request must spell "func":"name" with no space after the colon. It
    // counts from the start of the test, so compare before and after to judge one action.
    int requestsWith(const std::string& func) const {
        int n = 0;
        for (auto& r : bridge->requests) n += r.find("\"func\":\"" + func + "\"") != std::string::npos;
        return n;
    }
    // The name must match in full, and the count runs from the start of the test.
    int effectsPlayed(const std::string& name) const {
        int n = 0;
        for (auto& e : audio.events) n += e.op == eng::AudioOp::PlayEffect && e.name == name;
        return n;
    }

    static GameConfig* config() { return GameConfig::shareConfig(); }
    static LevelControler* levels() { return LevelControler::shareControler(); }

    eng::RecordingHost host;
    eng::RecordingAudioEngine audio;
    std::shared_ptr<RecordingBridge> bridge;

private:
    std::filesystem::path dir_;
    static inline int counter_ = 0;
};

// A small level: a tap in the lower left wins, a tap on its "bomb" node loses.
class TestLevel : public GameScene {
public:
    // Lies within the 400 x 400 winning corner that onTouchBegan tests; the losing spot is well
    // outside it.
    static inline const eng::Vec2 kWinSpot{200, 200};
    static inline const eng::Vec2 kLoseSpot{1000, 200};

    // The settings are stored before init because init reads them. A failed init deletes the level
    // and gives null; otherwise it is autoreleased, so something such as run's scene must keep it.
    static TestLevel* create(int tag, int extraSeconds = 0, bool timed = false) {
        auto* level = new TestLevel();
        level->extra_ = extraSeconds;
        level->timed_ = timed;
        level->tag_ = tag;
        if (!level->init()) {
            delete level;
            return nullptr;
        }
        level->autorelease();
        return level;
    }
    bool init() override {
        // No texture name is given, so the level needs no atlas.
        if (!initWithTextureName(nullptr)) return false;
        setLevelTag(tag_);
        limitTimeExtra = extra_;  // after the base init, which clears it
        // Opened last, with the tag and the extra seconds already in place.
        if (timed_) openLimitTime();
        return true;
    }
    void initScene() override {
        setupLevel("Level_Test");
        bomb_ = eng::Node::create();
        bomb_->setContentSize(eng::Size(100, 100));
        bomb_->setPosition(kLoseSpot);
        addChild(bomb_);
        VoiceUtil::playBackgroundMusic("test_bg.mp3", true);
    }
    void onEnter() override {
        GameScene::onEnter();
        listenForTouches();
    }
    bool onTouchBegan(eng::Touch* t) override {
        // A touch the base class refuses is neither counted nor able to win or lose.
        if (!GameScene::onTouchBegan(t)) return false;
        ++claimed;
        // The corners are top left (0, 400) and bottom right (400, 0), so the win spot (200, 200)
        // is inside. A touch that hits neither area is still claimed.
        if (checkRect(t, {0, 400}, {400, 0}))
            gameWin(this, "Level_Test,win");
        else if (checkTouch(t, bomb_, 0, 0))
            gameOver(this, "Level_Test,over");
        return true;
    }
    // Finds the label by type, as the first LabelAtlas among the children; null if there is none.
    eng::LabelAtlas* countdown() const {
        for (auto& c : getChildren())
            if (auto* l = dynamic_cast<eng::LabelAtlas*>(c.get())) return l;
        return nullptr;
    }
    eng::Node* bomb() const { return bomb_; }
    // Counts the touches the base class let through, whether or not they hit anything.
    int claimed = 0;

private:
    eng::Node* bomb_ = nullptr;
    bool timed_ = false;
    int extra_ = 0;
    int tag_ = 0;
};

}  // namespace play
