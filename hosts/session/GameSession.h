#pragma once
// A running game as a host that plays it frame by frame sees it: its time,
// its input, what it shows (the tree, the nodes showing a frame, the
// progress, a picture of the screen) and, when the host asks for one, a
// bounded log of what it did (screens, sounds, requests to the host,
// dialogs). The headless protocol (hosts/headless/CommandRunner.h) runs on
// it; the test driver (hosts/driver/GameDriver.h) and the web page
// (hosts/web/WebHost.h) each start their game through one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/input/TouchDispatcher.h"

namespace eng {
class Node;
class Renderer;
class Scene;
struct AudioEvent;
}  // namespace eng

namespace hp {

class Game;
struct HostConfig;

// The newest `limit` entries: past it the oldest go, with one log line; a
// limit of 0 keeps none.
template <class T>
class BoundedLog {
public:
    explicit BoundedLog(std::size_t limit = 0) : limit_(limit) {}
    std::size_t limit() const { return limit_; }
    void add(T entry) {
        if (limit_ == 0) return;
        if (entries_.size() >= limit_) {
            if (!saidFull_) ENG_LOGW("more than %zu entries untaken; the oldest go", limit_);
            saidFull_ = true;
            entries_.erase(entries_.begin(),
                           entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - limit_ + 1));
        }
        entries_.push_back(std::move(entry));
    }
    const std::vector<T>& entries() const { return entries_; }
    std::vector<T> take() {
        std::vector<T> out;
        out.swap(entries_);
        return out;
    }

private:
    std::size_t limit_;
    bool saidFull_ = false;
    std::vector<T> entries_;
};

struct SessionEvent {
    double t = 0;      // the session's seconds
    std::string json;  // one event object, e.g. {"type":"effect","name":"x.mp3","loop":false}
};

// What the host hears from the game (after the log, if any, has it).
struct SessionHooks {
    std::function<void(const std::string& text)> onHostRequest;
    std::function<void(const std::string& title, const std::string& message, bool flag)> onExitDialog;
    std::function<void(const std::string& message, const std::string& title)> onMessageBox;
};

class GameSession {
public:
    // eventLimit: events kept until taken (0: no log, and `events` is refused).
    explicit GameSession(std::size_t eventLimit = 0, SessionHooks hooks = {});
    virtual ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Starts the game (hp::startGame) with the session's message host and
    // bridge, which log and then call the hooks.
    void start(HostConfig config);
    // Tears the game down (before whatever the host lent it goes).
    void end();
    Game& game() { return *game_; }
    const Game& game() const { return *game_; }
    bool running() const { return game_ != nullptr; }

    // The launch (main menu), once, for a game started with launch off.
    void launch();

    // ---- time ---------------------------------------------------------------
    void step(int frames = 1);   // frames of 1/60 s
    void stepBy(float seconds);  // one frame of `seconds` (a host on a real clock)
    void wait(double seconds);   // whole frames, rounded up
    double time() const { return time_; }
    uint64_t frame() const { return frames_; }
    // Called after every frame; none by default.
    void setFrameObserver(std::function<void()> observer) { frameObserver_ = std::move(observer); }

    // ---- input (design points, origin bottom left) ---------------------------
    void touch(eng::TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& fingers);
    void tap(eng::Vec2 p);  // down, a frame, up, a frame
    void drag(eng::Vec2 from, eng::Vec2 to,
              int moves = 10);  // down, moves with a frame after each, up, a frame
    void accel(double x, double y, double z);
    void keyBack();
    void keyMenu();
    void background();
    void foreground();
    // One host callback by name (setADFrequency, setIsHidden, setIsHiddenAD,
    // setIsKTPLAY, setShareAddCoinPic, addShareScore); false for an unknown name.
    bool hostCall(const std::string& name, long value);
    void gotoTag(int tag);

    // ---- observation --------------------------------------------------------
    eng::Scene* runningScene() const;
    // The running scene's first child (the screen's own layer).
    eng::Node* content() const;
    std::string contentClass() const;
    std::vector<eng::Node*> findNodesShowingFrame(const std::string& frame) const;
    // What draws the frames (null when nothing does).
    eng::Renderer* renderer() const { return renderer_; }
    // The screen drawn now, as a PNG file at `path`.
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);

    bool keepsEvents() const { return events_.limit() > 0; }
    // One event at the session's time (nothing without a log).
    void record(std::string json);
    void recordAudio(const eng::AudioEvent& event);
    // Everything logged since the last call, in order, and then forgotten.
    std::vector<SessionEvent> takeEvents() { return events_.take(); }

    // JSON answers of the headless protocol.
    std::string treeJson() const;
    std::string findJson(const std::string& frame) const;
    std::string eventsJson();
    std::string stateJson() const;

protected:
    // After each frame, before the observer.
    virtual void afterFrame() {}

private:
    class Bridge;
    class MessageHost;
    // Logs a scene event when the running content changes class.
    void noteContentClass();

    SessionHooks hooks_;
    BoundedLog<SessionEvent> events_;
    std::shared_ptr<Bridge> bridge_;
    std::unique_ptr<MessageHost> messageHost_;
    eng::Renderer* renderer_ = nullptr;
    std::string lastContentClass_;
    double time_ = 0;
    uint64_t frames_ = 0;
    std::function<void()> frameObserver_;
    // Last, so that it goes first: it uses everything above.
    std::unique_ptr<Game> game_;
};

}  // namespace hp
