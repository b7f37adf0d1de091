// heartpuzzle: the game in a desktop window (SDL2), with sound (SDL2_mixer),
// the mouse as touch, keys for the device's keys and tilt, and the game's own
// exit question.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExitDialog.h"
#include "Game.h"
#include "GameApplication.h"
#include "HostToast.h"
#include "JniUtil.h"
#include "Language.h"
#include "NoticeDialog.h"
#include "Utils.h"
#include "engine/Engine.h"
#include "engine/render/ImageIO.h"
#include "engine/render/TextRasterizer.h"
#include "hosts/desktop/InputMapping.h"
#include "hosts/desktop/Relayout.h"
#include "hosts/desktop/SdlAudioEngine.h"
#include "hosts/desktop/WindowPresenter.h"
#include "hosts/options/CommandLine.h"

namespace {

// Printed at every start as well as at the end of the help text, so it has to be kept in step with
// the key handling in main.
const char* kControls =
    "Controls:\n"
    "  mouse              one finger\n"
    "  Shift + drag       two fingers, mirrored about where the drag began: outwards spreads, inwards "
    "pinches\n"
    "  Esc, Backspace     back key (on the main menu: the exit question; Esc again answers no)\n"
    "  F1, M              menu key\n"
    "  Enter              OK on a notice (the one answer of a message)\n"
    "  arrow keys         tilt the device (hold Up or Down long enough to turn it over)\n"
    "  Space              shake the device\n"
    "  F11                fullscreen on and off\n"
    "  F12                save a screenshot into the data directory\n"
    "  The game keeps running when the window loses focus; minimising it pauses the game.\n";

// The stream is the caller's choice. The default asset directory is passed in because it is found
// at run time.
void usage(std::FILE* to, const std::string& assets) {
    std::fprintf(
        to,
        "usage: heartpuzzle [--data DIR] [--assets DIR] [--size WxH] [--fullscreen] [--mute]\n"
        "                   [--renderer gl|cpu] [--show-requests] [--screenshot-after SECONDS PATH] "
        "[--quit]\n"
        "                   [--lang zh|en]\n"
        "  --data DIR        saved progress (default $XDG_DATA_HOME/heartpuzzle or "
        "~/.local/share/heartpuzzle)\n"
        "  --assets DIR      game assets (default %s)\n"
        "  --size WxH        window size in pixels (default 1340x640); 640 points fill the height and\n"
        "                    the width follows from 16:9 to 21:9, with bars beyond\n"
        "  --fullscreen      fill the screen\n"
        "  --mute            no sound device\n"
        "  --renderer gl|cpu draw with OpenGL or on the CPU (default: OpenGL, but the CPU when GL cannot\n"
        "                    or is itself drawn on the CPU, as llvmpipe, softpipe and SwiftShader are)\n"
        "  --show-requests   print the game's requests to the host app and show them over the game\n"
        "  --screenshot-after SECONDS PATH   save the window after SECONDS (0 to 86400) of play\n"
        "  --quit            quit after that screenshot\n"
        "  --lang zh|en      language (default: the locale's, LC_ALL, LC_MESSAGES or LANG; C or unset: zh)\n"
        "  -h, --help        this text\n\n%s",
        assets.c_str(), kControls);
}

// An empty variable counts as unset. With HOME=/home/u and no XDG_DATA_HOME the result is
// /home/u/.local/share/heartpuzzle; with neither, the path is relative to the working directory.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/heartpuzzle";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/heartpuzzle";
}

// Installed, the assets lie in ../share/heartpuzzle beside bin/; a build runs
// from its own asset directory.
std::string defaultAssetDir() {
    // SDL allocates this string, so it is released with SDL_free once copied into the path. It can
    // be null, and then the build's directory is used.
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path installed = std::filesystem::path(base) / ".." / "share" / "heartpuzzle";
        SDL_free(base);
        std::error_code ec;
        // One known asset stands for the whole set, so an empty or unrelated directory is not
        // taken. The error_code form reports trouble as false where the other form would throw.
        // Canonicalising turns /usr/bin/../share/heartpuzzle into /usr/share/heartpuzzle.
        if (std::filesystem::exists(installed / "zh_Language.plist", ec))
            return std::filesystem::weakly_canonical(installed, ec).string();
    }
    return HP_ASSET_DIR;
}

// The latest host request, drawn over the frame for developers.
struct Caption {
    std::string text;
    // The SDL tick count, in milliseconds, after which the caption is no longer drawn.
    Uint32 until = 0;
};

// The command line as main uses it. An empty assetDir or dataDir means that main fills in the
// default.
struct Options {
    std::string dataDir, assetDir, shotPath, language;
    int width = 1340, height = 640;
    bool fullscreen = false, mute = false, quitAfterShot = false, showRequests = false;
    // Seconds of play before the screenshot. Negative means none is due, and main sets it back to
    // -1 once the picture is taken.
    double shotAfter = -1;
    hp::desktop::RendererChoice renderer = hp::desktop::RendererChoice::Default;
};

// Ends the main loop. It is global because the exit question's callback sets it from inside the
// game, where main's variables are out of reach.
bool g_quit = false;
Caption g_caption;

// The host app's side of the game's requests: a note in the game for what a
// phone would open, the game's own question before leaving.
class DesktopBridge : public HostBridge {
public:
    explicit DesktopBridge(bool showRequests) : showRequests_(showRequests) {}
    // The toast is shown in either mode. With requests shown, the raw text also goes to stdout,
    // flushed at once so that a reader of a pipe sees it in time, and stays on screen as a caption
    // for 2.5 seconds. A newer request replaces the older caption.
    void callJni(const std::string& text) override {
        if (showRequests_) {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            g_caption = {text, SDL_GetTicks() + 2500};
        }
        HostToast::show(HostToast::textForRequest(text));
    }
    void showTipDialog(const std::string& title, const std::string& message, bool) override {
        // The callback only raises the flag. The game is taken down by main after the loop, not
        // from within its own call.
        ExitDialog::ask(title, message, [] { g_quit = true; });
    }

private:
    bool showRequests_;
};

// The game's messages (too few coins, ...) on its own board: a system message
// box cannot be trusted with the game's language.
class DesktopHost : public eng::Host {
public:
    // The arguments arrive with the message first, while the notice takes the title first.
    void messageBox(const std::string& message, const std::string& title) override {
        NoticeDialog::show(title, message);
    }
};

// The caption as a picture over the bottom of the frame: white text on a
// band that darkens the frame to half.
bool captionOverlay(int w, int h, const std::string& font, eng::Image& band) {
    // On false the band keeps whatever it held, so callers have to go by the result and not by the
    // image.
    if (g_caption.text.empty() || SDL_GetTicks() > g_caption.until) return false;
    eng::TextStyle style;
    style.fontPath = font;
    // A fortieth of the frame's height, with a floor for legibility: 640 gives 16 pixels, while
    // 400 would give 10 and is raised to 12.
    style.pixelSize = std::max(12.0f, h / 40.0f);
    // Leaves a margin of 10 pixels at each side, matching the offset of 10 used when the text is
    // copied in.
    style.boxWidth = w - 20;
    eng::RenderedText t = eng::TextRasterizer::shared().render(g_caption.text, style);
    if (t.image.empty()) return false;
    band.width = w;
    // Five pixels above and below the text. A text taller than the frame is cut, and the loop
    // below stops at the same edge.
    band.height = std::min(h, t.image.height + 10);
    // Half-transparent black, which is the same whether premultiplied or not. Every pixel is
    // reset, so nothing of an older caption remains.
    band.pixels.assign(static_cast<size_t>(band.width) * band.height, 0x80000000u);
    for (int y = 0; y < t.image.height && 5 + y < band.height; ++y)
        for (int x = 0; x < t.image.width && 10 + x < w; ++x) {
            // Only the coverage of the rendered text is used; its colour is replaced by white.
            uint32_t a = t.image.pixels[static_cast<size_t>(y) * t.image.width + x] >> 24;
            if (!a) continue;
            // White at coverage a over the half-black band, premultiplied.
            uint32_t alpha = a + 0x80 * (255 - a) / 255, c = a;
            band.pixels[static_cast<size_t>(5 + y) * w + 10 + x] = alpha << 24 | c << 16 | c << 8 | c;
        }
    return true;
}

// The longest wait --screenshot-after takes: a day of play.
constexpr double kMaxShotDelaySeconds = 86400;

// Returns the exit status for a command line that ends the program (help, a
// refusal), or -1 to run.
int parseOptions(int argc, char** argv, Options& o) {
    hp::cli::CommonOptions common;
    hp::cli::Parser parser("heartpuzzle");
    parser.addCommon(common);
    parser.flag("--fullscreen", [&] { o.fullscreen = true; });
    parser.flag("--mute", [&] { o.mute = true; });
    parser.flag("--show-requests", [&] { o.showRequests = true; });
    parser.flag("--quit", [&] { o.quitAfterShot = true; });
    // Takes two values. The handler returns true only for a number in the range together with a
    // path that is not empty.
    parser.option("--screenshot-after", 2, "seconds from 0 to 86400 and a file",
                  [&](const std::vector<std::string>& v) {
                      o.shotPath = v[1];
                      return hp::cli::parseFinite(v[0], 0, kMaxShotDelaySeconds, o.shotAfter) &&
                             !v[1].empty();
                  });
    const hp::cli::Parser::Outcome outcome = parser.parse(argc, argv, stderr);
    // Help names the asset directory given on the same command line, if there is one, and then
    // leaves through the exit status below.
    if (outcome == hp::cli::Parser::Outcome::Help)
        usage(stdout, common.assetDir.empty() ? defaultAssetDir() : common.assetDir);
    if (outcome != hp::cli::Parser::Outcome::Run) return hp::cli::Parser::exitStatus(outcome);
    o.dataDir = common.dataDir;
    o.assetDir = common.assetDir;
    o.language = common.language;
    o.width = common.width;
    o.height = common.height;
    // The command line has its own enum, so the values are matched by name. What is neither Cpu
    // nor Gl becomes Default.
    o.renderer = common.renderer == hp::cli::RendererChoice::Cpu  ? hp::desktop::RendererChoice::Cpu
                 : common.renderer == hp::cli::RendererChoice::Gl ? hp::desktop::RendererChoice::Gl
                                                                  : hp::desktop::RendererChoice::Default;
    return -1;
}

// Translates SDL's window events for the input mapping. Callers have to test known first: for
// other events the returned FocusGained is a mere filler. Size changes are among those others, and
// main handles them itself.
hp::desktop::WindowChange windowChangeOf(Uint8 event, bool& known) {
    using hp::desktop::WindowChange;
    known = true;
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowChange::FocusLost;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowChange::FocusGained;
        case SDL_WINDOWEVENT_MINIMIZED:
            return WindowChange::Minimized;
        case SDL_WINDOWEVENT_HIDDEN:
            return WindowChange::Hidden;
        case SDL_WINDOWEVENT_RESTORED:
            return WindowChange::Restored;
        case SDL_WINDOWEVENT_SHOWN:
            return WindowChange::Shown;
        default:
            known = false;
            return WindowChange::FocusGained;
    }
}

hp::desktop::HeldKeys heldKeys() {
    // The array belongs to SDL and is refreshed as events are pumped, so this is read after the
    // event loop. Scancodes name positions on the keyboard, whatever its layout.
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    hp::desktop::HeldKeys held;
    held.left = k[SDL_SCANCODE_LEFT];
    held.right = k[SDL_SCANCODE_RIGHT];
    held.up = k[SDL_SCANCODE_UP];
    held.down = k[SDL_SCANCODE_DOWN];
    return held;
}

}  // namespace

// Sets up in the order the parts depend on each other: window, presenter, sound, then the game,
// which is started without launching so that the presenter can fit the view before the first
// screen is built. The loop then handles events, steps the game, presents and flips. The parts are
// taken down in reverse.
int main(int argc, char** argv) {
    Options options;
    // Status 0 or more ends the program here, before any window appears; -1 means play.
    if (int status = parseOptions(argc, argv, options); status >= 0) return status;
    if (options.assetDir.empty()) options.assetDir = defaultAssetDir();

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "heartpuzzle: no display to open a window on (%s).\n"
                     "To play or script the game without a display, use the headless driver\n"
                     "(heartpuzzle-headless in a build), or run under a virtual display:\n"
                     "  xvfb-run -a heartpuzzle\n",
                     SDL_GetError());
        return 1;
    }

    // High-density drawing is allowed, so the output may have more pixels than the window has
    // units. fit measures both.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Has to come before SDL_CreateWindow, because SDL picks the window's pixel format from the GL
    // attributes at that moment.
    flags |= hp::desktop::WindowPresenter::prepareWindow(options.renderer);
    SDL_Window* window = SDL_CreateWindow("Heart Puzzle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
    if (!window) {
        std::fprintf(stderr, "heartpuzzle: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    std::string presenterError;
    // Vsync is always requested. The delay at the end of the loop covers the case where it is not
    // granted.
    auto presenter = hp::desktop::WindowPresenter::create(window, options.renderer, true, &presenterError);
    if (!presenter) {
        std::fprintf(stderr, "heartpuzzle: %s\n", presenterError.c_str());
        return 1;
    }
    std::printf("heartpuzzle: drawing with %s\n", presenter->description().c_str());

    // No audio engine: the game plays silently.
    auto audio = std::make_unique<hp::desktop::SdlAudioEngine>();
    std::string audioError;
    // With --mute the device is never opened. A device that fails to open is treated like --mute
    // from here on, so the game is given no audio engine at all.
    if (!options.mute && !audio->open(&audioError)) {
        std::fprintf(stderr, "heartpuzzle: no sound (%s); playing silently\n", audioError.c_str());
        options.mute = true;
    }
    DesktopHost host;

    hp::HostConfig config;
    config.assetDir = options.assetDir;
    config.dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
    config.language = Language::chooseFromEnvironment(options.language);
    config.aspects = eng::kPhoneAspects;
    // The game borrows the renderer, the audio engine and the message host by pointer, so all
    // three have to outlive it. The explicit resets at the end of main see to that.
    config.rendererOwnedByHost = presenter->renderer();
    config.audio = options.mute ? nullptr : audio.get();
    config.messageHost = &host;
    config.bridge = std::make_shared<DesktopBridge>(options.showRequests);
    config.launch = false;  // once the view fits the window
    std::unique_ptr<hp::Game> game = hp::startGame(std::move(config));
    // Without its data folder the game still plays, saving nothing: never into
    // another folder. A folder another window plays on is not ours to write
    // either: this window plays without saving and says so in the game.
    const std::string& dataDir = *game->config().dataDir;
    if (game->folderClaim() == eng::FileUtils::Claim::InUse)
        std::fprintf(stderr,
                     "heartpuzzle: the data directory %s is in use by another running game; this run saves "
                     "nothing\n",
                     dataDir.c_str());
    else if (!game->saves())
        std::fprintf(stderr, "heartpuzzle: cannot create the data directory %s; this run saves nothing\n",
                     dataDir.c_str());
    // Remembered for the loop, since a notice needs a running screen to appear on.
    bool tellFolderInUse = game->folderClaim() == eng::FileUtils::Claim::InUse;
    eng::Director* director = &game->director();
    presenter->fit();
    game->launch();
    const std::string font = eng::FileUtils::shared().fullPathForFilename("fzktjt.ttf");

    std::printf("%s", kControls);
    std::fflush(stdout);

    hp::desktop::InputMapping input;
    // A window being dragged to a new shape shows the old layout until it
    // rests; then the screen is built again for its shape.
    Uint32 rebuildAt = 0;
    bool rebuildPending = false;
    // A key press comes before the frame is drawn, and a picture can be read only between present
    // and flip, so the path waits here.
    std::string keyShot;                                                 // F12's, saved after the next frame
    int windowedWidth = options.width, windowedHeight = options.height;  // F11 comes back to it
    eng::Image caption;

    const double interval = director->getAnimationInterval();
    // last starts now, so the time spent loading is not charged to the first frame.
    Uint64 freq = SDL_GetPerformanceFrequency(), last = SDL_GetPerformanceCounter();
    // Seconds of play: the sum of the capped steps, without the time in the background.
    double played = 0;
    while (!g_quit) {
        SDL_Event e;
        // Minimised: nothing to draw, so wait for the window to come back.
        if (input.inBackground() && SDL_WaitEventTimeout(nullptr, 100) == 0) continue;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    g_quit = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // Mouse events are in window units, and the input mapping works in design
                    // points. Shift is looked at only at the press, so it settles at the start
                    // whether the drag is one finger or two.
                    if (e.button.button == SDL_BUTTON_LEFT)
                        input.pointerDown(presenter->toPoints(e.button.x, e.button.y),
                                          (SDL_GetModState() & KMOD_SHIFT) != 0);
                    break;
                case SDL_MOUSEMOTION:
                    // Moves are passed on with or without a button held.
                    input.pointerMove(presenter->toPoints(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT)
                        input.pointerUp(presenter->toPoints(e.button.x, e.button.y));
                    break;
                case SDL_KEYDOWN:
                    // A key held down repeats its event. Without this, holding Esc would open the
                    // exit question and answer it at once.
                    if (e.key.repeat) break;
                    switch (e.key.keysym.sym) {
                        case SDLK_ESCAPE:
                        case SDLK_BACKSPACE:
                            input.backKey();
                            break;
                        case SDLK_F1:
                        case SDLK_m:
                            input.menuKey();
                            break;
                        case SDLK_RETURN:
                        case SDLK_KP_ENTER:
                            input.confirmKey();
                            break;
                        case SDLK_SPACE:
                            input.shake();
                            break;
                        case SDLK_F11: {
                            // The desktop fullscreen flag includes this bit, so the test covers
                            // it.
                            const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
                            // The size is noted only on the way into fullscreen, when it is still
                            // the windowed one.
                            if (!full) SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
                            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                            // Without a window manager nothing gives the window its size back,
                            // and no size event may come: set it, and fit to it.
                            if (full) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
                            // No size event is certain to come, so the rebuild is scheduled here
                            // as well.
                            rebuildPending = true;
                            rebuildAt = SDL_GetTicks() + 250;
                            break;
                        }
                        case SDLK_F12: {
                            // Only into the data folder: without one (or with one another
                            // window holds) there is nowhere of ours to put it.
                            const std::string folder = eng::FileUtils::shared().getWritablePath();
                            if (folder.empty()) {
                                std::fprintf(stderr,
                                             "heartpuzzle: no data folder to save a screenshot into\n");
                                HostToast::show(Utils::getString("Common", "screenshot_no_folder"));
                                break;
                            }
                            char name[64];
                            std::snprintf(name, sizeof name, "screenshot-%ld.png",
                                          static_cast<long>(std::time(nullptr)));
                            // The name is appended without a separator, so the folder string has
                            // to end in one.
                            keyShot = folder + name;
                            break;
                        }
                        default:
                            break;
                    }
                    break;
                case SDL_WINDOWEVENT: {
                    bool known = false;
                    hp::desktop::WindowChange change = windowChangeOf(e.window.event, known);
                    if (known) input.windowChanged(change);
                    // SDL sends this for sizes set by the program as well as by the user. Each one
                    // starts the wait again: changes at 1000 and 1200 ms lead to a single rebuild
                    // at 1450.
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        rebuildPending = true;
                        rebuildAt = SDL_GetTicks() + 250;
                    }
                    break;
                }
                default:
                    break;
            }
        }
        // Leaves before another frame is stepped for a game that is about to end.
        if (g_quit) break;
        if (input.inBackground()) {
            // Moving the clock along keeps the time spent minimised out of the next step.
            last = SDL_GetPerformanceCounter();
            continue;
        }
        // The macro compares by difference, so it still holds when the 32-bit tick count wraps
        // around.
        if (rebuildPending && SDL_TICKS_PASSED(SDL_GetTicks(), rebuildAt)) {
            // The fit comes first, because the screen is rebuilt for the shape it sets. When the
            // rebuild has to wait, both are done again 100 ms later.
            presenter->fit();
            if (hp::desktop::relayoutRunningScreen())
                rebuildPending = false;
            else
                rebuildAt = SDL_GetTicks() + 100;  // a slide runs, or a screen is on its way in
        }

        Uint64 now = SDL_GetPerformanceCounter();
        // A step is capped at a tenth of a second: after a stall of 2 seconds the game moves on by
        // 0.1, so nothing leaps ahead.
        float dt = static_cast<float>(std::min(0.1, double(now - last) / double(freq)));
        last = now;
        played += dt;
        // Input is fed in before the step, so the game sees this round's keys and tilt in the same
        // frame.
        input.tick(heldKeys(), dt, played);
        // The frame counter tells whether step drew anything, since step itself returns nothing
        // here.
        const uint64_t framesBefore = director->getTotalFrames();
        director->step(dt);
        // Until the menu's pictures are in nothing is drawn, and the window shows nothing yet.
        const bool drawn = director->getTotalFrames() != framesBefore;
        // Over the main menu once it is in.
        if (tellFolderInUse && !director->isWaitingForPictures() && !director->getNextScene() &&
            director->getRunningScene()) {
            NoticeDialog::show(Utils::getString("Common", "data_in_use_title"),
                               Utils::getString("Common", "data_in_use_msg"));
            tellFolderInUse = false;
        }

        const int viewWidth = presenter->renderer()->pixelWidth(),
                  viewHeight = presenter->renderer()->pixelHeight();
        const bool captioned = options.showRequests && captionOverlay(viewWidth, viewHeight, font, caption);
        // Built after captionOverlay, whose height it uses: in a view 640 high a band of 26 starts
        // at y = 614. Without a caption it is not passed on.
        const hp::desktop::Overlay overlay{&caption, 0, viewHeight - caption.height};
        if (drawn) presenter->present(captioned ? &overlay : nullptr);
        auto save = [&](const std::string& path) {
            std::string error;
            if (presenter->saveWindow(path, &error))
                std::printf("screenshot: %s\n", path.c_str());
            else
                std::fprintf(stderr, "heartpuzzle: screenshot failed: %s\n", error.c_str());
            std::fflush(stdout);
        };
        // The path is emptied as it is taken, so one press gives one file even when saving fails.
        if (!keyShot.empty()) save(std::exchange(keyShot, {}));
        // Falls between present and flip, where saveWindow can read the window. Measured in play
        // time, so a slow start or a stall delays the picture.
        if (options.shotAfter >= 0 && played >= options.shotAfter) {
            save(options.shotPath);
            options.shotAfter = -1;
            // The current round still runs to its end, so the frame that was saved is also shown.
            if (options.quitAfterShot) g_quit = true;
        }
        // Goes with present: a flip without one would show an undefined back buffer.
        if (drawn) presenter->flip();
        // Hold the frame rate when vsync does not.
        double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
        // At 60 frames a second the interval is 16.7 ms; a frame that took 5 ms waits 11, the
        // fraction being dropped. When vsync already held the loop that long, there is no wait.
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
    }

    // The game goes first because it uses the renderer and the sound. The presenter follows while
    // its window still exists, as its context or SDL renderer is bound to it, and SDL itself is
    // shut down last.
    game.reset();
    audio.reset();
    presenter.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
