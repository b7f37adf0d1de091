#pragma once
// The web page's host: it makes the WebGL context and renderer, the WebAudio
// engine and the page's bridges, starts the game through hp::startGame (on
// the real clock, or the virtual one for a scripted page), steps it at the
// browser's animation frames, turns the browser's touches, mouse, keys and
// device motion into the game's input, keeps the frame on the canvas's size,
// and answers the headless protocol (hosts/headless/CommandRunner.h) on its
// game session. The page side is hosts/web/page.js; see docs/web.md.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/TouchDispatcher.h"
#include "hosts/input/KeyTilt.h"
#include "hosts/input/ShiftDrag.h"
#include "hosts/session/GameSession.h"
#include "hosts/web/SkippingRenderer.h"
#include "hosts/web/WebAudioEngine.h"

struct EmscriptenTouchEvent;
struct EmscriptenMouseEvent;
struct EmscriptenKeyboardEvent;
struct EmscriptenFocusEvent;
struct EmscriptenVisibilityChangeEvent;

namespace eng {
class GlRenderer;
}

namespace hp::headless {
struct Command;
}

namespace hp::web {

// What the page's address asks for (page.js reads it).
struct PageSettings {
    bool virtualClock = false;  // ?clock=virtual: a scripted page, frames only by command
    bool english = false;       // the page's language
    // ?events: the protocol's `events` answers from a log kept for it; a page
    // opened without it keeps none.
    bool eventLog = false;
};

class WebHost {
public:
    // Events a page with a log keeps until taken (the oldest go first).
    static constexpr std::size_t kEventLimit = 10000;

    WebHost();
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // The page's one host; null before start and after it failed.
    static WebHost* current();

    // Makes the drawing context and starts the game on the canvas; false,
    // with why, when the browser cannot draw it.
    bool start(const PageSettings& settings, std::string* error);

    // ---- what page.js calls (hosts/web/main.cpp's exports) -----------------
    // One protocol line (any bytes), its one-line JSON answer.
    std::string command(std::string_view line);
    void canvasResized();
    // One device motion sample: m/s² along the device's natural axes, and how
    // far the screen is turned from them, in degrees.
    void motion(double x, double y, double z, int screenAngle);
    bool hostCall(const std::string& name, int value);
    // The player leaves: the game stops and the page says so.
    void leave();
    void notice(const char* text);
    bool ended() const { return quit_; }

private:
    void listen();
    void startGame(const PageSettings& settings, int width, int height);

    // Frames and the canvas.
    void frame(double nowMs);
    void followCanvas();
    void relayoutWhenDue();
    void tiltFromKeys(float dt);
    void noteFrameDrawn();
    void tellWaitingForPictures();
    std::string shotAnswer();
    std::string runDrawingLastFrame(const headless::Command& command);

    // Input.
    eng::Vec2 canvasPixelAt(double clientX, double clientY) const;
    eng::Vec2 pointAt(double clientX, double clientY) const;
    bool landsOnGame(double clientX, double clientY) const;
    int claimFinger(long browserId);
    int fingerFor(long browserId) const;
    void onTouch(int type, const EmscriptenTouchEvent& e);
    bool onMouseDown(const EmscriptenMouseEvent& e);
    bool onMouseMove(const EmscriptenMouseEvent& e);
    bool onMouseUp(const EmscriptenMouseEvent& e);
    void releaseMouse();
    void cancelAllTouches();
    bool onKey(int type, const EmscriptenKeyboardEvent& e);
    void releaseKeys();
    void onVisibility(bool hidden);
    void onContextRestored();

    // The browser's callbacks, each on to the current host.
    static int touchCallback(int type, const EmscriptenTouchEvent* e, void*);
    static int mouseDownCallback(int, const EmscriptenMouseEvent* e, void*);
    static int mouseMoveCallback(int, const EmscriptenMouseEvent* e, void*);
    static int mouseUpCallback(int, const EmscriptenMouseEvent* e, void*);
    static int keyCallback(int type, const EmscriptenKeyboardEvent* e, void*);
    static int blurCallback(int, const EmscriptenFocusEvent*, void*);
    static int visibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void*);
    static int contextLostCallback(int, const void*, void*);
    static int contextRestoredCallback(int, const void*, void*);
    static int animationFrameCallback(double nowMs, void*);

    std::unique_ptr<eng::GlRenderer> renderer_;
    std::unique_ptr<SkippingRenderer> screen_;  // what the director draws with
    WebAudioEngine audio_;
    // Last of the game's parts, so that the game goes before what it uses.
    std::unique_ptr<GameSession> session_;

    bool virtualClock_ = false;
    bool inBackground_ = false;
    bool quit_ = false;
    bool firstFrameDrawn_ = false;
    bool toldWaiting_ = false;  // what the page was last told of the wait for pictures
    double lastFrameMs_ = -1;
    double lastMotionAt_ = -1e9;  // when device motion last gave a sample (the session's seconds)

    // Touch fingers: the browser's identifiers in the slots of the game's ids.
    static constexpr int kMaxFingers = 10;
    std::array<long, kMaxFingers> fingerOf_{};
    std::array<bool, kMaxFingers> fingerUsed_{};
    bool mouseDown_ = false, mirrored_ = false;
    int mouseFinger_ = -1;
    ShiftDrag mouse_;

    KeyTilt tilt_;
    KeyTilt::Keys keys_;

    // The canvas's size in device pixels as the director last took it.
    int canvasWidth_ = 0, canvasHeight_ = 0;
    bool relayoutPending_ = false;
    double resizedAtMs_ = 0;
};

}  // namespace hp::web
