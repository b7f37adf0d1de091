#include "hosts/web/WebHost.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ExitDialog.h"
#include "Game.h"
#include "HostToast.h"
#include "Language.h"
#include "Utils.h"
#include "engine/Engine.h"
#include "engine/base/JsonText.h"
#include "engine/render/GlRenderer.h"
#include "hosts/desktop/Relayout.h"
#include "hosts/headless/CommandParser.h"
#include "hosts/headless/CommandRunner.h"
#include "hosts/web/WebPictures.h"

// ---- the page's side (page.js) ----------------------------------------------------
// JavaScript bodies: clang-format would break their operators apart.
// clang-format off
// True when the page has no host of its own to carry the request out.
EM_JS(int, hp_page_host_request, (const char* text), { return HP.hostRequest(UTF8ToString(text)) ? 1 : 0; });
EM_JS(void, hp_page_message_box, (const char* title, const char* message, const char* answer),
      { HP.messageBox(UTF8ToString(title), UTF8ToString(message), UTF8ToString(answer)); });
EM_JS(void, hp_page_sync_storage, (), { HP.syncStorage(); });
EM_JS(void, hp_page_first_frame, (), { HP.firstFrame(); });
EM_JS(void, hp_page_ended, (), { HP.ended(); });
EM_JS(void, hp_page_waiting_for_pictures, (int waiting), { HP.waitingForPictures(!!waiting); });
// The canvas's box on the page, in CSS pixels: left, top, width, height.
EM_JS(void, hp_page_canvas_box, (double* box), {
    var r = Module.canvas.getBoundingClientRect();
    HEAPF64[box >> 3] = r.left;
    HEAPF64[(box >> 3) + 1] = r.top;
    HEAPF64[(box >> 3) + 2] = r.width;
    HEAPF64[(box >> 3) + 3] = r.height;
});
// clang-format on

namespace hp::web {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kGravity = 9.80665;

WebHost* g_host = nullptr;

eng::Director* director() {
    return eng::Director::getInstance();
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
    // The renderer needs no WebGL extension; turning them all on took a
    // fifth of the page's start-up on a software GPU.
    attrs.enableExtensionsByDefault = EM_FALSE;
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

std::string errorAnswer(const std::string& error) {
    return "{\"ok\":false,\"error\":" + eng::jsonQuoted(error) + "}";
}

}  // namespace

WebHost::WebHost() = default;

WebHost::~WebHost() {
    if (g_host == this) g_host = nullptr;
    session_.reset();  // the game first: it draws with the renderers and plays through the audio engine
}

WebHost* WebHost::current() {
    return g_host;
}

bool WebHost::start(const PageSettings& settings, std::string* error) {
    if (!makeContext(error) || !(renderer_ = eng::GlRenderer::create(error))) return false;
    screen_ = std::make_unique<SkippingRenderer>(*renderer_);
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    g_host = this;
    startGame(settings, std::max(1, width), std::max(1, height));
    followCanvas();
    relayoutPending_ = false;  // the first screen is laid out for it

    listen();
    if (virtualClock_) {
        // Scripted frames take the held keys' tilt too, for the frame after.
        session_->setFrameObserver(
            [this] { tiltFromKeys(static_cast<float>(director()->getAnimationInterval())); });
        // The launch frame, drawn without advancing the clock.
        director()->drawScene();
        noteFrameDrawn();
    } else {
        emscripten_request_animation_frame_loop(animationFrameCallback, nullptr);
    }
    return true;
}

void WebHost::startGame(const PageSettings& settings, int width, int height) {
    virtualClock_ = settings.virtualClock;
    SessionHooks hooks;
    // The page alone notes what a phone would open (feedback, a share), as the window does.
    hooks.onHostRequest = [](const std::string& text) {
        if (hp_page_host_request(text.c_str())) HostToast::show(HostToast::textForRequest(text));
    };
    hooks.onMessageBox = [](const std::string& message, const std::string& title) {
        hp_page_message_box(title.c_str(), message.c_str(), Utils::getString("Common", "notice_ok").c_str());
    };
    // The exit question drawn by the game, in its language, as in the window.
    hooks.onExitDialog = [this](const std::string& title, const std::string& message, bool) {
        ExitDialog::ask(title, message, [this] { leave(); });
    };
    session_ = std::make_unique<GameSession>(settings.eventLog ? kEventLimit : 0, std::move(hooks));
    if (settings.eventLog) audio_.setListener([this](const eng::AudioEvent& e) { session_->recordAudio(e); });

    HostConfig config;
    config.assetDir = "/assets";
    config.dataDir = "/data";
    config.onSettingsFlushed = [] { hp_page_sync_storage(); };
    config.language = settings.english ? Language::kEnglish : Language::kChinese;
    config.width = width;
    config.height = height;
    config.aspects = eng::kPhoneAspects;
    config.rendererOwnedByHost = screen_.get();
    config.audio = &audio_;
    // A virtual clock is a scripted run: the headless driver's fixed wall
    // clock. Played by a person, the page has the real one.
    config.clock = virtualClock_ ? HostConfig::Clock::Virtual : HostConfig::Clock::Real;
    // Pictures come from the page, fetched as screens need them, from the launch on.
    config.launch = false;
    session_->start(std::move(config));
    usePagePictures(session_->game().engine().textures().loader(), !virtualClock_);
    // The menu is drawn once its last picture is in, not at the animation
    // frame after (up to a frame later).
    setPictureArrivedListener([this] {
        if (!firstFrameDrawn_ && !quit_ && !inBackground_ && director()->isWaitingForPictures())
            frame(emscripten_get_now());
    });
    session_->launch();
}

void WebHost::listen() {
    auto* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, touchCallback);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, touchCallback);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, touchCallback);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, touchCallback);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, mouseDownCallback);
    // Moves and the release are followed outside the canvas too.
    emscripten_set_mousemove_callback(window, nullptr, EM_FALSE, mouseMoveCallback);
    emscripten_set_mouseup_callback(window, nullptr, EM_FALSE, mouseUpCallback);
    emscripten_set_keydown_callback(window, nullptr, EM_FALSE, keyCallback);
    emscripten_set_keyup_callback(window, nullptr, EM_FALSE, keyCallback);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, blurCallback);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityCallback);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, contextLostCallback);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, contextRestoredCallback);
}

// ---- the browser's callbacks ----------------------------------------------------------

int WebHost::touchCallback(int type, const EmscriptenTouchEvent* e, void*) {
    if (g_host && !g_host->quit_) g_host->onTouch(type, *e);
    return EM_TRUE;  // no emulated mouse events after a touch
}
int WebHost::mouseDownCallback(int, const EmscriptenMouseEvent* e, void*) {
    return g_host && !g_host->quit_ && g_host->onMouseDown(*e);
}
int WebHost::mouseMoveCallback(int, const EmscriptenMouseEvent* e, void*) {
    return g_host && !g_host->quit_ && g_host->onMouseMove(*e);
}
int WebHost::mouseUpCallback(int, const EmscriptenMouseEvent* e, void*) {
    return g_host && !g_host->quit_ && g_host->onMouseUp(*e);
}
int WebHost::keyCallback(int type, const EmscriptenKeyboardEvent* e, void*) {
    return g_host && !g_host->quit_ && g_host->onKey(type, *e);
}
// Keys released while the page had no focus never send their key-up here.
int WebHost::blurCallback(int, const EmscriptenFocusEvent*, void*) {
    if (g_host) g_host->releaseKeys();
    return EM_FALSE;
}
int WebHost::visibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (g_host && !g_host->quit_) g_host->onVisibility(e->hidden);
    return EM_FALSE;
}
int WebHost::contextLostCallback(int, const void*, void*) {
    return EM_TRUE;
}
int WebHost::contextRestoredCallback(int, const void*, void*) {
    if (g_host) g_host->onContextRestored();
    return EM_TRUE;
}
int WebHost::animationFrameCallback(double nowMs, void*) {
    if (!g_host || g_host->quit_) return EM_FALSE;
    g_host->frame(nowMs);
    return EM_TRUE;
}

// ---- where the browser's points land --------------------------------------------------

// Page coordinates (CSS pixels) to the canvas's device pixels: the canvas's
// pixels fill its box (page.js keeps them at its size times the pixel ratio).
eng::Vec2 WebHost::canvasPixelAt(double clientX, double clientY) const {
    double box[4];
    hp_page_canvas_box(box);
    eng::Size frame = director()->getFrameSize();
    double sx = box[2] > 0 ? frame.width / box[2] : 1, sy = box[3] > 0 ? frame.height / box[3] : 1;
    return {static_cast<float>((clientX - box[0]) * sx), static_cast<float>((clientY - box[1]) * sy)};
}

eng::Vec2 WebHost::pointAt(double clientX, double clientY) const {
    return director()->convertToGL(canvasPixelAt(clientX, clientY));
}

// A finger that lands on a bar beside the game touches nothing, as on a phone
// whose screen is the game's shape; one that began on the game is followed
// wherever it goes.
bool WebHost::landsOnGame(double clientX, double clientY) const {
    const eng::Vec2 p = canvasPixelAt(clientX, clientY);
    const eng::ViewRect v = director()->getViewRect();
    return p.x >= v.x && p.x < v.x + v.width && p.y >= v.y && p.y < v.y + v.height;
}

// ---- touch and mouse ----------------------------------------------------------------

int WebHost::claimFinger(long browserId) {
    for (int i = 0; i < kMaxFingers; ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingerOf_[i] = browserId;
            return i;
        }
    return -1;
}

int WebHost::fingerFor(long browserId) const {
    for (int i = 0; i < kMaxFingers; ++i)
        if (fingerUsed_[i] && fingerOf_[i] == browserId) return i;
    return -1;
}

void WebHost::onTouch(int type, const EmscriptenTouchEvent& e) {
    eng::TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? eng::TouchPhase::Began
                            : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? eng::TouchPhase::Moved
                            : type == EMSCRIPTEN_EVENT_TOUCHEND  ? eng::TouchPhase::Ended
                                                                 : eng::TouchPhase::Cancelled;
    std::vector<std::pair<int, eng::Vec2>> fingers;
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        // A move says where every finger on the screen is, as a phone's does:
        // browsers may report two moving fingers an event each, and a pinch
        // needs both in one.
        if (!t.isChanged && phase != eng::TouchPhase::Moved) continue;
        if (phase == eng::TouchPhase::Began && !landsOnGame(t.clientX, t.clientY)) continue;
        int id = phase == eng::TouchPhase::Began ? claimFinger(t.identifier) : fingerFor(t.identifier);
        if (id < 0) continue;  // an eleventh finger, or one that began elsewhere
        fingers.push_back({id, pointAt(t.clientX, t.clientY)});
        if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Cancelled) fingerUsed_[id] = false;
    }
    if (!fingers.empty()) director()->getTouchDispatcher()->handle(phase, fingers);
}

// The mouse is one finger; Shift + drag two, as in the desktop window (hp::ShiftDrag).
bool WebHost::onMouseDown(const EmscriptenMouseEvent& e) {
    if (e.button != 0 || mouseDown_ || !landsOnGame(e.clientX, e.clientY)) return false;
    // The mouse takes the first free pair of ids, so a mirrored finger fits too.
    int id = claimFinger(-1);
    if (id < 0) return false;
    int second = e.shiftKey ? claimFinger(-2) : -1;
    mirrored_ = second == id + 1;
    if (second >= 0 && !mirrored_) fingerUsed_[second] = false;
    mouseDown_ = true;
    mouseFinger_ = id;
    ShiftDrag::send(*director()->getTouchDispatcher(),
                    mouse_.down(pointAt(e.clientX, e.clientY), mirrored_, id));
    return true;
}

bool WebHost::onMouseMove(const EmscriptenMouseEvent& e) {
    if (!mouseDown_) return false;
    ShiftDrag::send(*director()->getTouchDispatcher(), mouse_.move(pointAt(e.clientX, e.clientY)));
    return true;
}

bool WebHost::onMouseUp(const EmscriptenMouseEvent& e) {
    if (e.button != 0 || !mouseDown_) return false;
    ShiftDrag::send(*director()->getTouchDispatcher(), mouse_.up(pointAt(e.clientX, e.clientY)));
    releaseMouse();
    return true;
}

void WebHost::releaseMouse() {
    fingerUsed_[mouseFinger_] = false;
    if (mirrored_) fingerUsed_[mouseFinger_ + 1] = false;
    mouseDown_ = mirrored_ = false;
}

void WebHost::cancelAllTouches() {
    director()->getTouchDispatcher()->cancelAll();
    fingerUsed_.fill(false);
    mouseDown_ = mirrored_ = false;
}

// ---- keys, tilt, lifecycle ----------------------------------------------------------

bool WebHost::onKey(int type, const EmscriptenKeyboardEvent& e) {
    const std::string key = e.key;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    auto hold = [&](bool& held) {
        held = down;
        return true;
    };
    if (key == "ArrowLeft") return hold(keys_.left);
    if (key == "ArrowRight") return hold(keys_.right);
    if (key == "ArrowUp") return hold(keys_.up);
    if (key == "ArrowDown") return hold(keys_.down);
    if (!down || e.repeat) return key == "Escape" || key == "Backspace" || key == " ";
    if (key == "Escape" || key == "Backspace") {
        director()->getInputBroadcaster()->backKey();
        return true;
    }
    if (key == "F1" || key == "m" || key == "M") {
        director()->getInputBroadcaster()->menuKey();
        return true;
    }
    if (key == " ") {
        tilt_.shake();
        return true;
    }
    return false;
}

void WebHost::releaseKeys() {
    keys_ = {};
    tilt_.stopShaking();
}

void WebHost::onVisibility(bool hidden) {
    if (hidden) releaseKeys();
    if (hidden && !inBackground_) {
        inBackground_ = true;
        cancelAllTouches();
        session_->background();
    } else if (!hidden && inBackground_) {
        inBackground_ = false;
        lastFrameMs_ = -1;  // the time away is not a frame
        session_->foreground();
    }
}

// The drawing surface came back: only the graphics are rebuilt. Every texture
// keeps its pixels, so the renderer uploads them again as they are drawn; no
// picture is fetched again.
void WebHost::onContextRestored() {
    renderer_->recreateGlObjects();
    eng::NotificationCenter::shared().postNotification("event_come_to_foreground");
}

// Before each frame: the held arrow keys tilt, only while the device itself says nothing.
void WebHost::tiltFromKeys(float dt) {
    const double now = session_->time();
    if (now - lastMotionAt_ > 1.0)
        director()->getInputBroadcaster()->accelerate(tilt_.sample(keys_, dt, now));
}

// The game wants gravity units with -1 g face up, along the screen's axes as
// it is turned: a screen turned by +angle (90 on a phone held in landscape,
// top to the left) sees the device's axes turned by +angle.
void WebHost::motion(double x, double y, double z, int screenAngle) {
    if (quit_) return;
    const double a = screenAngle * M_PI / 180.0;
    const double sx = -(x * std::cos(a) - y * std::sin(a)) / kGravity;
    const double sy = -(x * std::sin(a) + y * std::cos(a)) / kGravity;
    const double sz = -z / kGravity;
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz)) return;
    const double now = session_->time();
    lastMotionAt_ = now;
    director()->getInputBroadcaster()->accelerate({sx, sy, sz, now});
}

bool WebHost::hostCall(const std::string& name, int value) {
    return session_->hostCall(name, value);
}

void WebHost::leave() {
    if (quit_) return;
    quit_ = true;
    session_->background();
    hp_page_ended();
}

void WebHost::notice(const char* text) {
    if (text) HostToast::show(text);
}

// ---- the canvas's size --------------------------------------------------------------

// The running screen is laid out again for a new visible size as the desktop
// window does it (the menus built again, the level going on where it stands):
// on the real clock once the size has settled, on the virtual clock at once.
constexpr double kRelayoutSettleMs = 250;

void WebHost::relayoutWhenDue() {
    if (!relayoutPending_) return;
    if (!virtualClock_ && emscripten_get_now() - resizedAtMs_ < kRelayoutSettleMs) return;
    // Else a slide runs or a screen is on its way in: tried again next time.
    if (desktop::relayoutRunningScreen()) relayoutPending_ = false;
}

// The frame follows the canvas's pixel size, and the GL renderer draws the
// director's view (centred, bars beyond the phones' shapes) where it lies.
void WebHost::followCanvas() {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == canvasWidth_ && height == canvasHeight_) return;
    canvasWidth_ = width;
    canvasHeight_ = height;
    director()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    const eng::ViewRect view = director()->getViewRect();
    renderer_->setViewOrigin(view.x, view.y, width, height);
    relayoutPending_ = true;
    resizedAtMs_ = emscripten_get_now();
}

// A page on the virtual clock shows a new size drawn straight away.
void WebHost::canvasResized() {
    if (quit_) return;
    followCanvas();
    if (!virtualClock_) return;
    relayoutWhenDue();
    director()->drawScene();
}

// ---- frames -------------------------------------------------------------------------

void WebHost::noteFrameDrawn() {
    if (firstFrameDrawn_) return;
    firstFrameDrawn_ = true;
    hp_page_first_frame();
}

void WebHost::frame(double nowMs) {
    float dt = lastFrameMs_ < 0 ? static_cast<float>(director()->getAnimationInterval())
                                : static_cast<float>(std::min(0.1, (nowMs - lastFrameMs_) / 1000.0));
    lastFrameMs_ = nowMs;
    followCanvas();
    relayoutWhenDue();
    tiltFromKeys(dt);
    const uint64_t before = director()->getTotalFrames();
    session_->stepBy(dt);
    // The first frame drawn is the menu's: nothing is drawn while its pictures come in.
    if (director()->getTotalFrames() != before) noteFrameDrawn();
    tellWaitingForPictures();
}

// The page marks a long wait for the next screen's pictures (a tap seems to
// do nothing meanwhile); it is told only when the wait starts or ends.
void WebHost::tellWaitingForPictures() {
    const bool waiting = director()->isWaitingForPictures();
    if (waiting == toldWaiting_) return;
    toldWaiting_ = waiting;
    hp_page_waiting_for_pictures(waiting);
}

// ---- the protocol -------------------------------------------------------------------

// The page has no files to write a shot into: it answers the PNG as a data URL.
std::string WebHost::shotAnswer() {
    const std::string path = "/tmp/heartpuzzle-shot.png";
    std::string error;
    if (!session_->saveScreenshot(path, &error))
        return errorAnswer("shot: " + (error.empty() ? "could not save" : error));
    std::optional<std::vector<uint8_t>> png = eng::FileUtils::shared().readFile(path);
    std::remove(path.c_str());
    if (!png) return errorAnswer("shot: could not read the picture back");
    return "{\"ok\":true,\"path\":" + eng::jsonQuoted("data:image/png;base64," + base64(*png)) + "}";
}

// A command's frames run undrawn; the picture they end on is drawn once.
std::string WebHost::runDrawingLastFrame(const headless::Command& command) {
    const uint64_t before = session_->frame();
    bool quit = false;  // the page stays; `quit` only answers
    screen_->setSkipping(true);
    std::string answer = headless::runCommand(*session_, command, quit);
    screen_->setSkipping(false);
    if (session_->frame() != before) director()->drawScene();
    return answer;
}

std::string WebHost::command(std::string_view line) {
    followCanvas();
    relayoutWhenDue();
    headless::ParseResult parsed = headless::parseCommand(line);
    std::string answer;
    if (!parsed.ok)
        answer = errorAnswer(parsed.error);
    else if (parsed.command.kind == headless::CommandKind::Shot)
        answer = shotAnswer();
    else
        answer = runDrawingLastFrame(parsed.command);
    if (virtualClock_) noteFrameDrawn();
    return answer;
}

}  // namespace hp::web
