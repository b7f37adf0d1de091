/*
 * Drives one game and keeps a record of what it does. Input goes to the game's director or
 * application, stepBy advances the game and the session clock together, and requests coming back
 * from the game pass through two small adapters that log them and then call the host's hooks.
 * Screen changes are found by comparing the content's class name after anything likely to change
 * it. start has to come before any call that drives the game, since those use game_ unchecked.
 */
#include "hosts/session/GameSession.h"

#include <algorithm>
#include <cmath>

#include "Game.h"
#include "GameApplication.h"
#include "HostCallbacks.h"
#include "Inspection.h"
#include "JniUtil.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/audio/AudioEvent.h"
#include "engine/base/JsonText.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Renderer.h"

namespace hp {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

// The game's requests to its host application: logged, then handed to the host.
class GameSession::Bridge : public HostBridge {
public:
    explicit Bridge(GameSession& session) : session_(session) {}
    void callJni(const std::string& text) override {
        // Logged before the hook runs, so a hook that takes the events finds this request among
        // them. The hook is called even when the JSON is empty and record drops it.
        session_.record(inspect::hostRequestJson(text));
        if (session_.hooks_.onHostRequest) session_.hooks_.onHostRequest(text);
    }
    void showTipDialog(const std::string& title, const std::string& message, bool flag) override {
        session_.record(inspect::exitDialogJson(title, message, flag));
        if (session_.hooks_.onExitDialog) session_.hooks_.onExitDialog(title, message, flag);
    }

private:
    GameSession& session_;
};

class GameSession::MessageHost : public eng::Host {
public:
    explicit MessageHost(GameSession& session) : session_(session) {}
    void messageBox(const std::string& message, const std::string& title) override {
        session_.record(inspect::messageBoxJson(title, message));
        // The hook takes message then title, the reverse of the JSON builder above; both are
        // strings, so a swap would compile.
        if (session_.hooks_.onMessageBox) session_.hooks_.onMessageBox(message, title);
    }

private:
    GameSession& session_;
};

// Both adapters keep a reference to this session, so it must stay at one address while a game
// runs.
GameSession::GameSession(std::size_t eventLimit, SessionHooks hooks)
    : hooks_(std::move(hooks)),
      events_(eventLimit),
      bridge_(std::make_shared<Bridge>(*this)),
      messageHost_(std::make_unique<MessageHost>(*this)) {}

// A derived class's own members are already gone here, so one that lends them to the game must
// call end() in its own destructor.
GameSession::~GameSession() {
    end();
}

void GameSession::start(HostConfig config) {
    config.messageHost = messageHost_.get();
    config.bridge = bridge_;
    // The launch is held back until the scene listener is in place, so the first screen change is
    // heard too.
    const bool launchNow = config.launch;
    config.launch = false;
    // Taken before config is moved from on the next line. Either source may be null, which leaves
    // the session without screenshots.
    renderer_ = config.renderer ? config.renderer.get() : config.rendererOwnedByHost;
    game_ = startGame(std::move(config));
    game_->director().setSceneChangeListener([this](eng::Scene*) { noteContentClass(); });
    if (launchNow) game_->launch();
    noteContentClass();
}

// Can be called again without effect. The clock, the frame count and the log are kept.
void GameSession::end() {
    game_.reset();
    renderer_ = nullptr;
}

void GameSession::launch() {
    game_->launch();
    noteContentClass();
}

// Repeated calls are cheap and log nothing new, which lets several places call this after the same
// change. Only the class name counts: a scene replaced by another whose content has the same class
// leaves no event.
void GameSession::noteContentClass() {
    std::string cls = contentClass();
    if (cls != lastContentClass_) {
        lastContentClass_ = cls;
        record(inspect::sceneJson(cls));
    }
}

void GameSession::record(std::string json) {
    // Events raised inside a frame carry the time at its start, because stepBy moves time_ on
    // after the director has run.
    if (json.empty() || !keepsEvents()) return;  // a call that is not reported, or no log
    events_.add(SessionEvent{time_, std::move(json)});
}

void GameSession::recordAudio(const eng::AudioEvent& event) {
    // record checks this as well; asking first spares building the JSON when there is no log.
    if (keepsEvents()) record(inspect::audioEventJson(event));
}

// ---- time -----------------------------------------------------------------------

void GameSession::step(int frames) {
    for (int i = 0; i < frames; ++i) stepBy(kFrame);
}

void GameSession::stepBy(float seconds) {
    // The order matters to listeners: by the time the observer runs, the clock and count include
    // this frame and any change of screen is logged.
    game_->director().step(seconds);
    time_ += seconds;
    ++frames_;
    afterFrame();
    noteContentClass();
    if (frameObserver_) frameObserver_();
}

void GameSession::wait(double seconds) {
    if (seconds <= 0) return;
    // The small allowance keeps a rounding error from costing a frame: 0.5 s gives 29.999999, so
    // 30 frames, while 0.51 s gives about 30.6, so 31.
    step(static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)));
}

// ---- input ----------------------------------------------------------------------

void GameSession::touch(eng::TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& fingers) {
    // Handled at once, not at the next frame, so a screen changed by the touch is logged at the
    // present time.
    game_->director().getTouchDispatcher()->handle(phase, fingers);
    noteContentClass();
}

void GameSession::tap(eng::Vec2 p) {
    touch(eng::TouchPhase::Began, {{0, p}});
    step();
    touch(eng::TouchPhase::Ended, {{0, p}});
    step();
}

void GameSession::drag(eng::Vec2 from, eng::Vec2 to, int moves) {
    // At least one move keeps the division below from being by zero. From x = 0 to 100 in 4 moves
    // the finger visits 25, 50, 75 and 100, and the drag takes 5 frames with the one after the
    // release.
    moves = std::max(1, moves);
    touch(eng::TouchPhase::Began, {{0, from}});
    for (int i = 1; i <= moves; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(moves);
        touch(eng::TouchPhase::Moved, {{0, from + (to - from) * f}});
        step();
    }
    touch(eng::TouchPhase::Ended, {{0, to}});
    step();
}

void GameSession::accel(double x, double y, double z) {
    // Stamped with the session's clock, not the computer's, so a replay gives the same times.
    game_->director().getInputBroadcaster()->accelerate({x, y, z, time_});
}

void GameSession::keyBack() {
    game_->director().getInputBroadcaster()->backKey();
}
void GameSession::keyMenu() {
    game_->director().getInputBroadcaster()->menuKey();
}
void GameSession::background() {
    game_->application().applicationDidEnterBackground();
}
void GameSession::foreground() {
    game_->application().applicationWillEnterForeground();
}

bool GameSession::hostCall(const std::string& name, long value) {
    using Callback = void (*)(void*, void*, int);
    // These are the entry points Java would call through JNI. With no Java side here, both leading
    // pointers are passed as null.
    static const std::pair<const char*, Callback> kCallbacks[] = {
        {"setADFrequency", Java_com_tandrel_utils_JniUtils_setADFrequency},
        {"setIsHidden", Java_com_tandrel_utils_JniUtils_setIsHidden},
        {"setIsHiddenAD", Java_com_tandrel_utils_JniUtils_setIsHiddenAD},
        {"setIsKTPLAY", Java_com_tandrel_utils_JniUtils_setIsKTPLAY},
        {"setShareAddCoinPic", Java_com_tandrel_utils_JniUtils_setShareAddCoinPic},
        {"addShareScore", Java_com_tandrel_utils_JniUtils_addShareScore},
    };
    for (auto& [n, fn] : kCallbacks) {
        if (name == n) {
            fn(nullptr, nullptr, static_cast<int>(value));
            // The host's calls are handed to the engine thread; let them land.
            game_->director().drainEngineThreadQueue();
            return true;
        }
    }
    return false;
}

void GameSession::gotoTag(int tag) {
    // The frame run afterwards moves the clock on by 1/60 s, so a jump is not free of time.
    game_->director().replaceScene(LevelControler::shareControler()->getSceneByTag(tag));
    step();
}

// ---- observation ---------------------------------------------------------------

eng::Scene* GameSession::runningScene() const {
    return game_->director().getRunningScene();
}

eng::Node* GameSession::content() const {
    // The inspect functions are not told which session asks; they find the running game by
    // themselves.
    return inspect::content();
}

std::string GameSession::contentClass() const {
    return inspect::contentClass();
}

std::vector<eng::Node*> GameSession::findNodesShowingFrame(const std::string& frame) const {
    return inspect::nodesShowingFrame(frame);
}

bool GameSession::saveScreenshot(const std::string& path, std::string* error) {
    if (!renderer_) {
        if (error) *error = "rendering is off";
        return false;
    }
    // Draws without stepping, so a picture leaves the clock and frame count as they were.
    game_->director().drawScene();
    // On failure the error text comes from the writer, and no screenshot event is logged.
    if (!eng::savePngAtomically(renderer_->snapshot(), path, error)) return false;
    record("{\"type\":\"screenshot\",\"path\":" + eng::jsonQuoted(path) + "}");
    return true;
}

std::string GameSession::treeJson() const {
    return inspect::treeJson();
}

std::string GameSession::findJson(const std::string& frame) const {
    return inspect::findJson(frame);
}

std::string GameSession::eventsJson() {
    if (!keepsEvents())
        return "{\"ok\":false,\"error\":\"events: this game was started without an event log\"}";
    std::string out = "{\"ok\":true,\"events\":[";
    bool first = true;
    // Taking empties the log, so a second call straight after answers with an empty list, unlike
    // the refusal above for a session without a log.
    for (auto& e : takeEvents()) {
        if (!first) out += ",";
        first = false;
        out += inspect::timedEvent(e.t, e.json);
    }
    return out + "]}";
}

std::string GameSession::stateJson() const {
    return inspect::stateJson();
}

}  // namespace hp
