#pragma once
// The game in-process on a virtual clock (1/60 s a frame), a fixed random seed
// and clock, a recording audio engine, host bridge and message boxes: the
// test double of a host. The headless program is a thin shell over it, and
// the C++ scene tests use it too, so tests and scripts go through the same
// path. What it plays through is a GameSession (hosts/session/), as the web
// page's is; the driver adds only the recording parts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ViewFit.h"
#include "engine/platform/FileUtils.h"
#include "hosts/session/GameSession.h"

namespace hp {

struct HostConfig;

struct DriverOptions {
    std::string assetDir;  // default: the build's assets (HP_ASSET_DIR)
    std::string dataDir;   // writable directory; empty: a fresh temporary one removed at exit
    int width = 1340;      // window size in pixels
    int height = 640;
    eng::AspectRange aspects = eng::kPhoneAspects;  // the window's rule: outside it, bars
    double epochSeconds = 1.7e9;  // the fixed wall clock the game seeds its random numbers from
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

    // Called after each message box is recorded.
    std::function<void(const std::string& message, const std::string& title)> onMessageBox;
};

using DriverEvent = SessionEvent;

class GameDriver : public GameSession {
public:
    explicit GameDriver(DriverOptions options = {});
    ~GameDriver() override;

    std::vector<std::string> hostRequests() const;  // every request text so far (bounded as the events)
    // Whether it is GL that draws the frames.
    bool drawsWithGl() const;
    // Throws the GL context away and goes on in a new one, as an app whose
    // surface was lost does; false when not drawing with GL.
    bool loseGlContext();

    const DriverOptions& options() const { return options_; }
    // Whether the game has its data folder to itself (and if not, why).
    eng::FileUtils::Claim folderClaim() const;

private:
    // One-shot effects end after the frame they began in.
    void afterFrame() override;
    void makeGlRenderer(HostConfig& config);

    struct Impl;
    DriverOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hp
