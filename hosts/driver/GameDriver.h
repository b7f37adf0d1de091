#pragma once
// The game in-process on a virtual clock (1/60 s a frame), a fixed random seed
// and clock, a recording audio engine, host bridge and message boxes. The
// headless program is a thin shell over it, and the C++ scene tests use it too,
// so tests and scripts go through the same path.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/core/ViewFit.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/FileUtils.h"

namespace eng {
class Node;
class AudioEngine;
class Renderer;
class Scene;
}  // namespace eng

namespace hp {

struct HostConfig;

struct DriverOptions {
    std::string assetDir;  // default: the build's assets (HP_ASSET_DIR)
    std::string dataDir;   // writable directory; empty: a fresh temporary one removed at exit
    int width = 1340;      // window size in pixels
    int height = 640;
    eng::AspectRange aspects = eng::kPhoneAspects;  // the window's rule: outside it, bars
    double epochSeconds = 1.7e9;  // the fixed wall clock the game seeds its random numbers from
    // The real wall clock instead (a page a person plays): random choices
    // differ from start to start.
    bool realClock = false;
    // At most this many events (and as many host requests) are kept until
    // taken, the oldest going first with one log line, so a game played for
    // hours holds no more than a test's; 0 keeps none.
    std::size_t eventLimit = 100000;
    bool render = true;  // draw frames (off for faster logic-only tests)
    // What draws them: the CPU renderer, or OpenGL ES 2 through an EGL context
    // with no window (Mesa's surfaceless platform); without EGL the CPU
    // renderer draws, with a log line.
    enum class Renderer { Cpu, Gl };
    Renderer renderer = Renderer::Cpu;
    bool launch = true;           // run the launch (main menu) at construction; else launch() does
    std::string language = "zh";  // "zh" or "en" (Language::set); the locale is the hosts' business
    // A scene waiting for pictures decoded off the engine thread enters at the
    // next frame, as if decoding took no time, so frames do not depend on the
    // machine's speed. Off, it enters when they are really there (benchmarks).
    bool waitForDecodes = true;

    // A host that shows the game (the web page) hands in what it draws and plays
    // with; the driver still records everything. None of them is owned.
    eng::Renderer* hostRenderer = nullptr;  // draws instead of the driver's own renderer
    eng::AudioEngine* hostAudio = nullptr;  // plays what the driver's recording audio engine records
    // Called after each is recorded.
    std::function<void(const std::string& text)> onHostRequest;
    std::function<void(const std::string& title, const std::string& message, bool flag)> onExitDialog;
    std::function<void(const std::string& message, const std::string& title)> onMessageBox;
    std::function<void()> onSettingsFlushed;  // HostConfig::onSettingsFlushed
};

struct DriverEvent {
    double t = 0;      // virtual seconds
    std::string json;  // one event object, e.g. {"type":"effect","name":"x.mp3","loop":false}
};

class GameDriver {
public:
    explicit GameDriver(DriverOptions options = {});
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // The launch (main menu), once, for a driver made with options.launch off.
    void launch();

    // ---- time ---------------------------------------------------------------
    void step(int frames = 1);
    // One frame of `seconds` (a host on a real clock).
    void stepBy(float seconds);
    void wait(double seconds);  // whole frames, rounded up
    double time() const;
    uint64_t frame() const;
    // Called after every frame (benchmarks time frames with it); none by default.
    void setFrameObserver(std::function<void()> observer);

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
    // Everything recorded since the last call, in order, and then forgotten.
    std::vector<DriverEvent> takeEvents();
    std::vector<std::string> hostRequests() const;  // every request text so far
    bool saveScreenshot(const std::string& path, std::string* error = nullptr);
    // What draws the frames (null when rendering is off), and whether it is GL.
    eng::Renderer* renderer() const;
    bool drawsWithGl() const;
    // Throws the GL context away and goes on in a new one, as an app whose
    // surface was lost does; false when not drawing with GL.
    bool loseGlContext();

    // JSON answers of the headless protocol.
    std::string treeJson() const;
    std::string findJson(const std::string& frame) const;
    std::string eventsJson();
    std::string stateJson() const;

    const DriverOptions& options() const { return options_; }
    // Whether the game has its data folder to itself (and if not, why).
    eng::FileUtils::Claim folderClaim() const;

private:
    // Records a scene event when the running content changes class.
    void noteContentClass();
    void makeGlRenderer(HostConfig& config);

    struct Impl;
    DriverOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hp
