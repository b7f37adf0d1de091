// heartpuzzle in a web page: WebGL through the GL renderer, WebAudio, the
// browser's storage, mouse and touch as touches, keys and device motion, and
// the headless protocol as window.heartpuzzle.command(line). The page side is
// hosts/web/page.js; see docs/web.md.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExitDialog.h"
#include "GameApplication.h"
#include "HostToast.h"
#include "Language.h"
#include "engine/Engine.h"
#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/render/GlRenderer.h"
#include "hosts/desktop/Relayout.h"
#include "hosts/driver/GameDriver.h"
#include "hosts/driver/KeyTilt.h"
#include "hosts/driver/ShiftDrag.h"
#include "hosts/headless/CommandParser.h"
#include "hosts/headless/CommandRunner.h"
#include "hosts/web/SkippingRenderer.h"
#include "hosts/web/WebAudioEngine.h"
#include "hosts/web/WebPictures.h"

// ---- the page's side (page.js) ----------------------------------------------------
// JavaScript bodies: clang-format would break their operators apart.
// clang-format off
EM_JS(int, hp_page_virtual_clock, (), { return HP.virtualClock ? 1 : 0; });
EM_JS(int, hp_page_english, (), { return HP.language == 'en' ? 1 : 0; });
EM_JS(void, hp_page_host_request, (const char* text), { HP.hostRequest(UTF8ToString(text)); });
EM_JS(void, hp_page_message_box, (const char* title, const char* message),
      { HP.messageBox(UTF8ToString(title), UTF8ToString(message)); });
EM_JS(void, hp_page_sync_storage, (), { HP.syncStorage(); });
EM_JS(void, hp_page_first_frame, (), { HP.firstFrame(); });
EM_JS(void, hp_page_fail, (const char* message), { HP.fail(UTF8ToString(message)); });
EM_JS(void, hp_page_ended, (), { HP.ended(); });
// The canvas's box on the page, in CSS pixels: left, top, width, height.
EM_JS(void, hp_page_canvas_box, (double* box), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[box >> 3] = r.left;
    HEAPF64[(box >> 3) + 1] = r.top;
    HEAPF64[(box >> 3) + 2] = r.width;
    HEAPF64[(box >> 3) + 3] = r.height;
});
// How far the screen is turned from the device's natural orientation, in
// degrees (90 on a phone held in landscape).
EM_JS(int, hp_page_screen_angle, (), {
    var o = screen.orientation;
    return o ? (o.angle | 0) : ((window.orientation | 0) || 0);
});
// clang-format on

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kMaxFingers = 10;
constexpr double kGravity = 9.80665;

struct WebHost {
    std::unique_ptr<eng::GlRenderer> renderer;
    std::unique_ptr<hp::web::SkippingRenderer> screen;  // what the director draws with
    hp::web::WebAudioEngine audio;
    std::unique_ptr<hp::GameDriver> driver;
    bool virtualClock = false;
    bool inBackground = false;
    bool quit = false;
    bool firstFrameDrawn = false;
    double lastFrameMs = -1;
    double lastMotionAt = -1e9;  // when device motion last gave a sample (the driver's seconds)

    // Touch fingers: the browser's identifiers in the slots of the game's ids.
    std::array<long, kMaxFingers> fingerOf{};
    std::array<bool, kMaxFingers> fingerUsed{};
    bool mouseDown = false, mirrored = false;
    int mouseFinger = -1;
    hp::ShiftDrag mouse;

    hp::KeyTilt tilt;
    hp::KeyTilt::Keys keys;

    // The canvas's size in device pixels as the director last took it, and
    // the visible size the running screen was laid out for.
    int canvasWidth = 0, canvasHeight = 0;
    eng::Size screenBuiltFor;
    bool relayoutPending = false;
    double resizedAtMs = 0;
};

WebHost* g_host = nullptr;

eng::Director* director() {
    return eng::Director::getInstance();
}

// Page coordinates (CSS pixels) to the canvas's device pixels: the canvas's
// pixels fill its box (page.js keeps them at its size times the pixel ratio).
eng::Vec2 canvasPixelAt(double clientX, double clientY) {
    double box[4];
    hp_page_canvas_box(box);
    eng::Size frame = director()->getFrameSize();
    double sx = box[2] > 0 ? frame.width / box[2] : 1, sy = box[3] > 0 ? frame.height / box[3] : 1;
    return {static_cast<float>((clientX - box[0]) * sx), static_cast<float>((clientY - box[1]) * sy)};
}

eng::Vec2 pointAt(double clientX, double clientY) {
    return director()->convertToGL(canvasPixelAt(clientX, clientY));
}

// A finger that lands on a bar beside the game touches nothing, as on a phone
// whose screen is the game's shape; one that began on the game is followed
// wherever it goes.
bool landsOnGame(double clientX, double clientY) {
    const eng::Vec2 p = canvasPixelAt(clientX, clientY);
    const eng::ViewRect v = director()->getViewRect();
    return p.x >= v.x && p.x < v.x + v.width && p.y >= v.y && p.y < v.y + v.height;
}

// ---- touch and mouse ----------------------------------------------------------------

int claimFinger(long browserId) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (!g_host->fingerUsed[i]) {
            g_host->fingerUsed[i] = true;
            g_host->fingerOf[i] = browserId;
            return i;
        }
    return -1;
}

int fingerFor(long browserId) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (g_host->fingerUsed[i] && g_host->fingerOf[i] == browserId) return i;
    return -1;
}

void dispatch(eng::TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& fingers) {
    if (!fingers.empty()) director()->getTouchDispatcher()->handle(phase, fingers);
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    eng::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? eng::TouchPhase::Began
                            : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? eng::TouchPhase::Moved
                            : type == EMSCRIPTEN_EVENT_TOUCHEND  ? eng::TouchPhase::Ended
                                                                 : eng::TouchPhase::Cancelled;
    std::vector<std::pair<int, eng::Vec2>> fingers;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // A move says where every finger on the screen is, as a phone's does:
        // browsers may report two moving fingers an event each, and a pinch
        // needs both in one.
        if (!t.isChanged && phase != eng::TouchPhase::Moved) continue;
        if (phase == eng::TouchPhase::Began && !landsOnGame(t.clientX, t.clientY)) continue;
        int id = phase == eng::TouchPhase::Began ? claimFinger(t.identifier) : fingerFor(t.identifier);
        if (id < 0) continue;  // an eleventh finger, or one that began elsewhere
        fingers.push_back({id, pointAt(t.clientX, t.clientY)});
        if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Cancelled)
            g_host->fingerUsed[id] = false;
    }
    dispatch(phase, fingers);
    return EM_TRUE;  // no emulated mouse events after a touch
}

// The mouse is one finger; Shift + drag two, as in the desktop window (hp::ShiftDrag).
void dispatchMouse(const std::vector<hp::ShiftDrag::Event>& events) {
    hp::ShiftDrag::send(*director()->getTouchDispatcher(), events);
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 || g_host->mouseDown || !landsOnGame(e->clientX, e->clientY)) return EM_FALSE;
    // The mouse takes the first free pair of ids, so a mirrored finger fits too.
    int id = claimFinger(-1);
    if (id < 0) return EM_FALSE;
    int second = e->shiftKey ? claimFinger(-2) : -1;
    g_host->mirrored = second == id + 1;
    if (second >= 0 && !g_host->mirrored) g_host->fingerUsed[second] = false;
    g_host->mouseDown = true;
    g_host->mouseFinger = id;
    dispatchMouse(g_host->mouse.down(pointAt(e->clientX, e->clientY), g_host->mirrored, id));
    return EM_TRUE;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent* e, void*) {
    if (!g_host->mouseDown) return EM_FALSE;
    dispatchMouse(g_host->mouse.move(pointAt(e->clientX, e->clientY)));
    return EM_TRUE;
}

void releaseMouse() {
    g_host->fingerUsed[g_host->mouseFinger] = false;
    if (g_host->mirrored) g_host->fingerUsed[g_host->mouseFinger + 1] = false;
    g_host->mouseDown = g_host->mirrored = false;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0 || !g_host->mouseDown) return EM_FALSE;
    dispatchMouse(g_host->mouse.up(pointAt(e->clientX, e->clientY)));
    releaseMouse();
    return EM_TRUE;
}

void cancelAllTouches() {
    director()->getTouchDispatcher()->cancelAll();
    g_host->fingerUsed.fill(false);
    g_host->mouseDown = g_host->mirrored = false;
}

// ---- keys, tilt, lifecycle ----------------------------------------------------------

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const std::string key = e->key;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    auto hold = [&](bool& held) {
        held = down;
        return EM_TRUE;
    };
    if (key == "ArrowLeft") return hold(g_host->keys.left);
    if (key == "ArrowRight") return hold(g_host->keys.right);
    if (key == "ArrowUp") return hold(g_host->keys.up);
    if (key == "ArrowDown") return hold(g_host->keys.down);
    if (!down || e->repeat) return key == "Escape" || key == "Backspace" || key == " ";
    if (key == "Escape" || key == "Backspace") {
        director()->getInputBroadcaster()->backKey();
        return EM_TRUE;
    }
    if (key == "F1" || key == "m" || key == "M") {
        director()->getInputBroadcaster()->menuKey();
        return EM_TRUE;
    }
    if (key == " ") {
        g_host->tilt.shake();
        return EM_TRUE;
    }
    return EM_FALSE;
}

// Keys released while the page had no focus never send their key-up here.
void releaseKeys() {
    g_host->keys = {};
    g_host->tilt.stopShaking();
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    releaseKeys();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden) releaseKeys();
    if (e->hidden && !g_host->inBackground) {
        g_host->inBackground = true;
        cancelAllTouches();
        GameApplication::shared()->applicationDidEnterBackground();
    } else if (!e->hidden && g_host->inBackground) {
        g_host->inBackground = false;
        g_host->lastFrameMs = -1;  // the time away is not a frame
        GameApplication::shared()->applicationWillEnterForeground();
    }
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    return EM_TRUE;
}

// The drawing surface came back: only the graphics are rebuilt.
EM_BOOL onContextRestored(int, const void*, void*) {
    g_host->renderer->recreateGlObjects();
    eng::TextureCache::shared().reloadAllTextures();
    eng::NotificationCenter::shared().postNotification("event_come_to_foreground");
    return EM_TRUE;
}

// Before each frame: the held arrow keys tilt, only while the device itself says nothing.
void tiltFromKeys(float dt) {
    const double now = g_host->driver->time();
    if (now - g_host->lastMotionAt > 1.0)
        director()->getInputBroadcaster()->accelerate(g_host->tilt.sample(g_host->keys, dt, now));
}

// ---- the canvas's size --------------------------------------------------------------

// The running screen is laid out again for a new visible size as the desktop
// window does it (the menus built again, the level going on where it stands):
// on the real clock once the size has settled, on the virtual clock at once.
constexpr double kRelayoutSettleMs = 250;

void relayoutWhenDue() {
    if (!g_host->relayoutPending) return;
    if (!g_host->virtualClock && emscripten_get_now() - g_host->resizedAtMs < kRelayoutSettleMs) return;
    const eng::Size visible = director()->getVisibleSize();
    if (visible == g_host->screenBuiltFor) {
        g_host->relayoutPending = false;  // only the scale changed
    } else if (hp::desktop::relayoutRunningScreen(g_host->screenBuiltFor)) {
        g_host->screenBuiltFor = visible;
        g_host->relayoutPending = false;
    }  // else a slide runs: tried again next time
}

// The frame follows the canvas's pixel size, and the GL renderer draws the
// director's view (centred, bars beyond the phones' shapes) where it lies.
void followCanvas() {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == g_host->canvasWidth && height == g_host->canvasHeight) return;
    g_host->canvasWidth = width;
    g_host->canvasHeight = height;
    director()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    const eng::ViewRect view = director()->getViewRect();
    g_host->renderer->setViewOrigin(view.x, view.y, width, height);
    g_host->relayoutPending = true;
    g_host->resizedAtMs = emscripten_get_now();
}

// ---- frames -------------------------------------------------------------------------

void noteFrameDrawn() {
    if (g_host->firstFrameDrawn) return;
    g_host->firstFrameDrawn = true;
    hp_page_first_frame();
}

EM_BOOL onAnimationFrame(double nowMs, void*) {
    if (g_host->quit) return EM_FALSE;
    float dt = g_host->lastFrameMs < 0
                   ? static_cast<float>(director()->getAnimationInterval())
                   : static_cast<float>(std::min(0.1, (nowMs - g_host->lastFrameMs) / 1000.0));
    g_host->lastFrameMs = nowMs;
    followCanvas();
    relayoutWhenDue();
    tiltFromKeys(dt);
    g_host->driver->stepBy(dt);
    noteFrameDrawn();
    return EM_TRUE;
}

void listen() {
    auto* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouseDown);
    // Moves and the release are followed outside the canvas too.
    emscripten_set_mousemove_callback(window, nullptr, EM_FALSE, onMouseMove);
    emscripten_set_mouseup_callback(window, nullptr, EM_FALSE, onMouseUp);
    emscripten_set_keydown_callback(window, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(window, nullptr, EM_FALSE, onKey);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, onBlur);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, onContextRestored);
}

bool makeContext(std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context <= 0) {
        *error = "this browser gives no WebGL";
        return false;
    }
    emscripten_webgl_make_context_current(context);
    return true;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// The page has no files to write a shot into: it answers the PNG as a data URL.
std::string shotAnswer() {
    const std::string path = "/tmp/heartpuzzle-shot.png";
    std::string error;
    if (!g_host->driver->saveScreenshot(path, &error))
        return "{\"ok\":false,\"error\":" +
               eng::jsonQuoted("shot: " + (error.empty() ? "could not save" : error)) + "}";
    std::optional<std::vector<uint8_t>> png = eng::FileUtils::shared().readFile(path);
    std::remove(path.c_str());
    if (!png) return "{\"ok\":false,\"error\":\"shot: could not read the picture back\"}";
    return "{\"ok\":true,\"path\":" + eng::jsonQuoted("data:image/png;base64," + base64(*png)) + "}";
}

std::string errorAnswer(const std::string& error) {
    return "{\"ok\":false,\"error\":" + eng::jsonQuoted(error) + "}";
}

// A command's frames run undrawn; the picture they end on is drawn once.
std::string runDrawingLastFrame(const hp::headless::Command& command) {
    const uint64_t before = g_host->driver->frame();
    bool quit = false;  // the page stays; `quit` only answers
    g_host->screen->setSkipping(true);
    std::string answer = hp::headless::runCommand(*g_host->driver, command, quit);
    g_host->screen->setSkipping(false);
    if (g_host->driver->frame() != before) director()->drawScene();
    return answer;
}

}  // namespace

extern "C" {

// How long a protocol line may be, in bytes: the page answers longer ones
// itself, with the answer below, and never copies them into the game's memory.
EMSCRIPTEN_KEEPALIVE int hp_web_max_line_length() {
    return static_cast<int>(hp::headless::kMaxLineLength);
}

EMSCRIPTEN_KEEPALIVE const char* hp_web_long_line_answer() {
    static const std::string answer =
        errorAnswer(hp::headless::parseCommand(std::string(hp::headless::kMaxLineLength + 1, ' ')).error);
    return answer.c_str();
}

// One protocol line of `length` bytes (NUL bytes included, as the native
// driver reads them), one JSON answer (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* hp_web_command(const char* bytes, int length) {
    static std::string answer;
    if (!g_host || !g_host->driver) {
        answer = errorAnswer("the game has not started");
        return answer.c_str();
    }
    followCanvas();
    relayoutWhenDue();
    const std::string_view line =
        bytes && length > 0 ? std::string_view(bytes, static_cast<size_t>(length)) : std::string_view();
    hp::headless::ParseResult parsed = hp::headless::parseCommand(line);
    if (!parsed.ok)
        answer = errorAnswer(parsed.error);
    else if (parsed.command.kind == hp::headless::CommandKind::Shot)
        answer = shotAnswer();
    else
        answer = runDrawingLastFrame(parsed.command);
    if (g_host->virtualClock) noteFrameDrawn();
    return answer.c_str();
}

// The canvas was given a new size (page.js): the frame follows it at once, and
// a page on the virtual clock shows it drawn at the new size straight away.
EMSCRIPTEN_KEEPALIVE void hp_web_canvas_resized() {
    if (!g_host || !g_host->driver || g_host->quit) return;
    followCanvas();
    if (!g_host->virtualClock) return;
    relayoutWhenDue();
    director()->drawScene();
}

// One device motion sample from the page: m/s² along the device's natural
// axes, +z out of a screen lying face up, as the event gives it. The game
// wants gravity units with -1 g face up, along the screen's axes as it is
// turned: a screen turned by +angle (90 on a phone held in landscape, top to
// the left) sees the device's axes turned by +angle.
EMSCRIPTEN_KEEPALIVE void hp_web_motion(double x, double y, double z) {
    if (!g_host || !g_host->driver || g_host->quit) return;
    const double a = hp_page_screen_angle() * M_PI / 180.0;
    const double sx = -(x * std::cos(a) - y * std::sin(a)) / kGravity;
    const double sy = -(x * std::sin(a) + y * std::cos(a)) / kGravity;
    const double sz = -z / kGravity;
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz)) return;
    const double now = g_host->driver->time();
    g_host->lastMotionAt = now;
    director()->getInputBroadcaster()->accelerate({sx, sy, sz, now});
}

// A host callback by name; 0 for an unknown name.
EMSCRIPTEN_KEEPALIVE int hp_web_host_call(const char* name, int value) {
    if (!g_host || !g_host->driver) return 0;
    return g_host->driver->hostCall(name ? name : "", value) ? 1 : 0;
}

// The player's answer to the exit question: leaving stops the game and says so on the page.
EMSCRIPTEN_KEEPALIVE void hp_web_exit_answer(int leave) {
    if (!leave || !g_host || g_host->quit) return;
    g_host->quit = true;
    GameApplication::shared()->applicationDidEnterBackground();
    hp_page_ended();
}

// A short note from the page (stored progress could not be saved), drawn over the running scene.
EMSCRIPTEN_KEEPALIVE void hp_web_notice(const char* text) {
    if (g_host && g_host->driver && text) HostToast::show(text);
}

}  // extern "C"

int main() {
    eng::setMinimumLogLevel(eng::LogLevel::Warning);
    static WebHost host;
    g_host = &host;
    host.virtualClock = hp_page_virtual_clock() != 0;

    std::string error;
    if (!makeContext(&error) || !(host.renderer = eng::GlRenderer::create(&error))) {
        hp_page_fail(("The game cannot draw: " + error).c_str());
        return 1;
    }
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);

    hp::DriverOptions options;
    options.assetDir = "/assets";
    options.dataDir = "/data";
    options.width = std::max(1, width);
    options.height = std::max(1, height);
    // A virtual clock is a scripted run: the headless driver's fixed wall
    // clock. Played by a person, the page has the real one, and keeps only a
    // few events for a look through the protocol.
    options.realClock = !host.virtualClock;
    if (!host.virtualClock) options.eventLimit = 1000;
    options.language = hp_page_english() ? Language::kEnglish : Language::kChinese;
    host.screen = std::make_unique<hp::web::SkippingRenderer>(*host.renderer);
    options.hostRenderer = host.screen.get();
    options.hostAudio = &host.audio;
    options.onHostRequest = [](const std::string& text) { hp_page_host_request(text.c_str()); };
    options.onMessageBox = [](const std::string& message, const std::string& title) {
        hp_page_message_box(title.c_str(), message.c_str());
    };
    // The exit question drawn by the game, in its language, as in the window.
    options.onExitDialog = [](const std::string& title, const std::string& message, bool) {
        ExitDialog::ask(title, message, [] { hp_web_exit_answer(1); });
    };
    options.onSettingsFlushed = [] { hp_page_sync_storage(); };
    // Pictures come from the page, fetched as screens need them; the launch
    // waits for its own (on the real clock without holding the page up).
    options.launch = false;
    options.waitForDecodes = host.virtualClock;
    host.driver = std::make_unique<hp::GameDriver>(options);
    hp::web::usePagePictures(eng::TextureCache::shared().loader(), !host.virtualClock);
    host.driver->launch();
    followCanvas();
    host.relayoutPending = false;  // the first screen is laid out for it
    host.screenBuiltFor = director()->getVisibleSize();

    listen();
    if (host.virtualClock) {
        // Scripted frames take the held keys' tilt too, for the frame after.
        host.driver->setFrameObserver(
            [] { tiltFromKeys(static_cast<float>(director()->getAnimationInterval())); });
        // The launch frame, drawn without advancing the clock.
        director()->drawScene();
        noteFrameDrawn();
    } else {
        emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
    }
    return 0;
}
