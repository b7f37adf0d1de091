// heartpuzzle in a web page: the page's host (hosts/web/WebHost.h) started on
// the canvas, and what page.js calls into it. See docs/web.md.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "hosts/headless/CommandParser.h"
#include "hosts/web/WebHost.h"

// ---- the page's side (page.js) ----------------------------------------------------
// JavaScript bodies: clang-format would break their operators apart.
// clang-format off
EM_JS(int, hp_page_virtual_clock, (), { return HP.virtualClock ? 1 : 0; });
EM_JS(int, hp_page_event_log, (), { return HP.eventLog ? 1 : 0; });
EM_JS(int, hp_page_english, (), { return HP.language == 'en' ? 1 : 0; });
EM_JS(void, hp_page_fail, (const char* message), { HP.fail(UTF8ToString(message)); });
// How far the screen is turned from the device's natural orientation, in
// degrees (90 on a phone held in landscape).
EM_JS(int, hp_page_screen_angle, (), {
    var o = screen.orientation;
    return o ? (o.angle | 0) : ((window.orientation | 0) || 0);
});
// clang-format on

namespace {

using hp::web::WebHost;

std::string errorAnswer(const std::string& error) {
    return "{\"ok\":false,\"error\":" + eng::jsonQuoted(error) + "}";
}

// The host, once it runs and until the player has left.
WebHost* playing() {
    WebHost* host = WebHost::current();
    return host && !host->ended() ? host : nullptr;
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
    WebHost* host = WebHost::current();
    if (!host) {
        answer = errorAnswer("the game has not started");
        return answer.c_str();
    }
    answer = host->command(bytes && length > 0 ? std::string_view(bytes, static_cast<size_t>(length))
                                               : std::string_view());
    return answer.c_str();
}

// The canvas was given a new size (page.js): the frame follows it at once, and
// a page on the virtual clock shows it drawn at the new size straight away.
EMSCRIPTEN_KEEPALIVE void hp_web_canvas_resized() {
    if (WebHost* host = playing()) host->canvasResized();
}

// One device motion sample from the page: m/s² along the device's natural
// axes, +z out of a screen lying face up, as the event gives it.
EMSCRIPTEN_KEEPALIVE void hp_web_motion(double x, double y, double z) {
    if (WebHost* host = playing()) host->motion(x, y, z, hp_page_screen_angle());
}

// A host callback by name; 0 for an unknown name.
EMSCRIPTEN_KEEPALIVE int hp_web_host_call(const char* name, int value) {
    WebHost* host = WebHost::current();
    return host && host->hostCall(name ? name : "", value) ? 1 : 0;
}

// The player's answer to the exit question: leaving stops the game and says so on the page.
EMSCRIPTEN_KEEPALIVE void hp_web_exit_answer(int leave) {
    if (WebHost* host = playing(); host && leave) host->leave();
}

// A short note from the page (stored progress could not be saved), drawn over the running scene.
EMSCRIPTEN_KEEPALIVE void hp_web_notice(const char* text) {
    if (WebHost* host = WebHost::current()) host->notice(text);
}

}  // extern "C"

int main() {
    eng::setMinimumLogLevel(eng::LogLevel::Warning);
    hp::web::PageSettings settings;
    settings.virtualClock = hp_page_virtual_clock() != 0;
    settings.eventLog = hp_page_event_log() != 0;
    settings.english = hp_page_english() != 0;
    static WebHost host;
    std::string error;
    if (!host.start(settings, &error)) {
        hp_page_fail(("The game cannot draw: " + error).c_str());
        return 1;
    }
    return 0;
}
