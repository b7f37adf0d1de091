// heartpuzzle: the game in a desktop window (SDL2), with sound (SDL2_mixer),
// mouse as touch, keys for the device's keys and tilt, and real dialogs.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "GameApplication.h"
#include "JniUtil.h"
#include "Language.h"
#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/render/ImageIO.h"
#include "engine/render/TextRasterizer.h"
#include "hosts/desktop/SdlAudioEngine.h"
#include "hosts/desktop/WindowPresenter.h"

namespace {

const char* kControls =
    "Controls:\n"
    "  mouse              one finger\n"
    "  Shift + drag       a second finger mirrored about where the drag began (pinch, spread)\n"
    "  Esc, Backspace     back key\n"
    "  F1, M              menu key\n"
    "  arrow keys         tilt the device (hold Up or Down long enough to turn it over)\n"
    "  Space              shake it\n"
    "  F12                save a screenshot into the data directory\n"
    "  leaving the window pauses the game (background); coming back resumes it\n";

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: heartpuzzle [--data DIR] [--assets DIR] [--size WxH] [--fullscreen] [--mute]\n"
                 "                   [--renderer gl|cpu] [--screenshot-after SECONDS PATH] [--quit] [--lang zh|en]\n"
                 "  --data DIR        saved progress (default $XDG_DATA_HOME/heartpuzzle or ~/.local/share/heartpuzzle)\n"
                 "  --assets DIR      game assets (default %s)\n"
                 "  --size WxH        window size in pixels (default 1340x640)\n"
                 "  --fullscreen      fill the screen\n"
                 "  --mute            no sound device\n"
                 "  --renderer gl|cpu draw with OpenGL (default; the CPU when GL cannot) or on the CPU\n"
                 "  --screenshot-after SECONDS PATH   save the frame after SECONDS of play\n"
                 "  --quit            quit after that screenshot\n"
                 "  --lang zh|en      language (default: the locale's, LC_ALL, LC_MESSAGES or LANG; C or unset: zh)\n\n%s",
                 HP_ASSET_DIR, kControls);
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/heartpuzzle";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/heartpuzzle";
}

// A short caption with the latest host request, drawn over the frame.
struct Caption {
    std::string text;
    Uint32 until = 0;
};
Caption g_caption;
bool g_quit = false;

class DesktopBridge : public HostBridge {
public:
    explicit DesktopBridge(SDL_Window* w) : window_(w) {}
    void callJni(const std::string& text) override {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        g_caption = {text, SDL_GetTicks() + 2500};
    }
    void showTipDialog(const std::string& title, const std::string& message, bool) override {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        };
        SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, window_, title.c_str(), message.c_str(), 2, buttons, nullptr};
        int answer = 0;
        if (SDL_ShowMessageBox(&box, &answer) != 0) {
            std::fprintf(stderr, "heartpuzzle: cannot show the exit question: %s\n", SDL_GetError());
            return;
        }
        if (answer == 1) g_quit = true;
    }

private:
    SDL_Window* window_;
};

class DesktopHost : public eng::Host {
public:
    explicit DesktopHost(SDL_Window* w) : window_(w) {}
    void messageBox(const std::string& message, const std::string& title) override {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_) != 0)
            std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
    }

private:
    SDL_Window* window_;
};

// Arrow keys tilt the device, lying flat face up (z = -1 g) at rest; the
// sample approaches the held direction at ~1.5 g/s, so holding a key for a
// second turns that axis past 0.96 g. Space shakes hard for a moment.
class Tilt {
public:
    eng::Acceleration sample(const Uint8* keys, float dt, double now) {
        double tx = (keys[SDL_SCANCODE_RIGHT] ? 1.0 : 0.0) - (keys[SDL_SCANCODE_LEFT] ? 1.0 : 0.0);
        double ty = (keys[SDL_SCANCODE_UP] ? 1.0 : 0.0) - (keys[SDL_SCANCODE_DOWN] ? 1.0 : 0.0);
        approach(x_, tx, dt);
        approach(y_, ty, dt);
        double z = -std::sqrt(std::max(0.0, 1.0 - std::min(1.0, x_ * x_ + y_ * y_)));
        double y = y_;
        if (shake_ > 0) {
            shake_ -= dt;
            y = (++shakeFlip_ % 2 ? 1.6 : -1.6);
        }
        return {x_, y, z, now};
    }
    void shake() { shake_ = 0.4f; }

private:
    static void approach(double& v, double target, float dt) {
        double step = 1.5 * dt;
        v = v < target ? std::min(target, v + step) : std::max(target, v - step);
    }
    double x_ = 0, y_ = 0;
    float shake_ = 0;
    unsigned shakeFlip_ = 0;
};

// The caption as a picture over the bottom of the frame: white text on a
// band that darkens the frame to half.
bool captionOverlay(int w, int h, const std::string& font, eng::Image& band) {
    if (g_caption.text.empty() || SDL_GetTicks() > g_caption.until) return false;
    eng::TextStyle style;
    style.fontPath = font;
    style.pixelSize = std::max(12.0f, h / 40.0f);
    style.boxWidth = w - 20;
    eng::RenderedText t = eng::TextRasterizer::shared().render(g_caption.text, style);
    if (t.image.empty()) return false;
    band.width = w;
    band.height = std::min(h, t.image.height + 10);
    band.pixels.assign(static_cast<size_t>(band.width) * band.height, 0x80000000u);
    for (int y = 0; y < t.image.height && 5 + y < band.height; ++y)
        for (int x = 0; x < t.image.width && 10 + x < w; ++x) {
            uint32_t a = t.image.pixels[static_cast<size_t>(y) * t.image.width + x] >> 24;
            if (!a) continue;
            // White at coverage a over the half-black band, premultiplied.
            uint32_t alpha = a + 0x80 * (255 - a) / 255, c = a;
            band.pixels[static_cast<size_t>(5 + y) * w + 10 + x] = alpha << 24 | c << 16 | c << 8 | c;
        }
    return true;
}

bool parseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir, assetDir = HP_ASSET_DIR, shotPath, language;
    int width = 1340, height = 640;
    bool fullscreen = false, mute = false, quitAfterShot = false;
    double shotAfter = -1;
    hp::desktop::RendererChoice rendererChoice = hp::desktop::RendererChoice::Gl;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto need = [&](int n) {
            if (i + n >= argc) {
                std::fprintf(stderr, "heartpuzzle: %s needs %d value(s)\n", a.c_str(), n);
                std::exit(2);
            }
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--data") {
            need(1);
            dataDir = argv[++i];
        } else if (a == "--assets") {
            need(1);
            assetDir = argv[++i];
        } else if (a == "--size") {
            need(1);
            if (!parseSize(argv[++i], width, height)) {
                std::fprintf(stderr, "heartpuzzle: --size wants WxH, got %s\n", argv[i]);
                return 2;
            }
        } else if (a == "--fullscreen") {
            fullscreen = true;
        } else if (a == "--mute") {
            mute = true;
        } else if (a == "--renderer") {
            need(1);
            std::string r = argv[++i];
            if (r != "gl" && r != "cpu") {
                std::fprintf(stderr, "heartpuzzle: --renderer wants gl or cpu, got %s\n", r.c_str());
                return 2;
            }
            rendererChoice = r == "gl" ? hp::desktop::RendererChoice::Gl : hp::desktop::RendererChoice::Cpu;
        } else if (a == "--screenshot-after") {
            need(2);
            shotAfter = std::atof(argv[++i]);
            shotPath = argv[++i];
        } else if (a == "--lang") {
            need(1);
            language = argv[++i];
            if (language != Language::kChinese && language != Language::kEnglish) {
                std::fprintf(stderr, "heartpuzzle: --lang wants zh or en, got %s\n", language.c_str());
                return 2;
            }
        } else if (a == "--quit") {
            quitAfterShot = true;
        } else {
            std::fprintf(stderr, "heartpuzzle: unknown option %s\n", a.c_str());
            usage(stderr);
            return 2;
        }
    }

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "heartpuzzle: no display to open a window on (%s).\n"
                     "To play or script the game without a display, use the headless driver:\n"
                     "  build/hosts/heartpuzzle-headless   (see docs/headless.md)\n"
                     "or run under a virtual display: xvfb-run -a build/hosts/heartpuzzle\n",
                     SDL_GetError());
        return 1;
    }

    // Files: assets to read, a directory of our own to write progress into.
    eng::FileUtils::shared().setSearchPaths({assetDir});
    Language::set(Language::chooseFromEnvironment(language));
    if (dataDir.empty()) dataDir = defaultDataDir();
    // Without its data folder the game still plays, saving nothing: never into another folder.
    if (eng::FileUtils::shared().setWritablePath(dataDir)) {
        eng::UserDefault::shared().setFilePath(eng::FileUtils::shared().getWritablePath() +
                                               "UserDefault.xml");
    } else {
        std::fprintf(stderr, "heartpuzzle: cannot create the data directory %s; this run saves nothing\n",
                     dataDir.c_str());
        eng::UserDefault::shared().setFilePath("");
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    flags |= hp::desktop::WindowPresenter::prepareWindow(rendererChoice);
    SDL_Window* window = SDL_CreateWindow("Heart Puzzle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        std::fprintf(stderr, "heartpuzzle: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    // The frame keeps the size the window had at launch (the fixed-height
    // policy fixes the width in points then); later resizes only scale it.
    SDL_GetWindowSize(window, &width, &height);
    std::string presenterError;
    auto presenter = hp::desktop::WindowPresenter::create(window, rendererChoice, true, &presenterError);
    if (!presenter) {
        std::fprintf(stderr, "heartpuzzle: %s\n", presenterError.c_str());
        return 1;
    }
    std::printf("heartpuzzle: drawing with %s\n", presenter->description().c_str());

    eng::RecordingAudioEngine silent;
    auto audio = std::make_unique<hp::desktop::SdlAudioEngine>();
    std::string audioError;
    if (mute) {
        eng::AudioEngine::setShared(&silent);
    } else if (audio->open(&audioError)) {
        eng::AudioEngine::setShared(audio.get());
    } else {
        std::fprintf(stderr, "heartpuzzle: no sound (%s); playing silently\n", audioError.c_str());
        eng::AudioEngine::setShared(&silent);
    }

    DesktopHost host(window);
    eng::Host::setShared(&host);
    JniUtil::setBridge(std::make_shared<DesktopBridge>(window));

    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(presenter->renderer());
    presenter->fit();
    // A real clock: scenes enter when their pictures are decoded, never waiting for them.
    eng::TextureCache::shared().setWaitsForDecodes(false);
    GameApplication::shared()->applicationDidFinishLaunching();
    std::string font = eng::FileUtils::shared().fullPathForFilename("fzktjt.ttf");

    std::printf("%s", kControls);
    std::fflush(stdout);

    Tilt tilt;
    bool mouseDown = false, mirrored = false, inBackground = false;
    eng::Vec2 dragStart;
    auto touchPoint = [&](int x, int y) { return presenter->toPoints(x, y); };
    auto fingers = [&](eng::Vec2 p) {
        std::vector<std::pair<int, eng::Vec2>> f{{0, p}};
        if (mirrored) f.push_back({1, dragStart * 2.0f - p});
        return f;
    };
    auto screenshot = [&](const std::string& path) {
        std::string error;
        if (eng::savePngAtomically(presenter->renderer()->snapshot(), path, &error))
            std::printf("screenshot: %s\n", path.c_str());
        else std::fprintf(stderr, "heartpuzzle: screenshot failed: %s\n", error.c_str());
        std::fflush(stdout);
    };

    eng::Image caption;
    const double interval = director->getAnimationInterval();
    Uint64 freq = SDL_GetPerformanceFrequency(), last = SDL_GetPerformanceCounter();
    double played = 0;
    while (!g_quit) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: g_quit = true; break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && !mouseDown) {
                        mouseDown = true;
                        dragStart = touchPoint(e.button.x, e.button.y);
                        mirrored = (SDL_GetModState() & KMOD_SHIFT) != 0;
                        director->getTouchDispatcher()->handle(eng::TouchPhase::Began, fingers(dragStart));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown)
                        director->getTouchDispatcher()->handle(eng::TouchPhase::Moved, fingers(touchPoint(e.motion.x, e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                        mouseDown = false;
                        director->getTouchDispatcher()->handle(eng::TouchPhase::Ended, fingers(touchPoint(e.button.x, e.button.y)));
                        mirrored = false;
                    }
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    switch (e.key.keysym.sym) {
                        case SDLK_ESCAPE: case SDLK_BACKSPACE: director->getInputBroadcaster()->backKey(); break;
                        case SDLK_F1: case SDLK_m: director->getInputBroadcaster()->menuKey(); break;
                        case SDLK_SPACE: tilt.shake(); break;
                        case SDLK_F12: {
                            char name[64];
                            std::snprintf(name, sizeof name, "screenshot-%ld.png", static_cast<long>(std::time(nullptr)));
                            screenshot(eng::FileUtils::shared().getWritablePath() + name);
                            break;
                        }
                        default: break;
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !inBackground) {
                        inBackground = true;
                        if (mouseDown) director->getTouchDispatcher()->cancelAll();
                        mouseDown = mirrored = false;
                        GameApplication::shared()->applicationDidEnterBackground();
                    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && inBackground) {
                        inBackground = false;
                        GameApplication::shared()->applicationWillEnterForeground();
                    }
                    break;
                default: break;
            }
        }
        if (g_quit) break;

        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(std::min(0.1, double(now - last) / double(freq)));
        last = now;
        played += dt;
        director->getInputBroadcaster()->accelerate(tilt.sample(SDL_GetKeyboardState(nullptr), dt, played));
        director->step(dt);

        const int viewWidth = presenter->renderer()->pixelWidth(), viewHeight = presenter->renderer()->pixelHeight();
        const bool captioned = captionOverlay(viewWidth, viewHeight, font, caption);
        const hp::desktop::Overlay overlay{&caption, 0, viewHeight - caption.height};
        presenter->present(captioned ? &overlay : nullptr);

        if (shotAfter >= 0 && played >= shotAfter) {
            screenshot(shotPath);
            shotAfter = -1;
            if (quitAfterShot) g_quit = true;
        }
        presenter->flip();
        // Hold the frame rate when vsync does not.
        double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
    }

    director->setRenderer(nullptr);
    JniUtil::setBridge(nullptr);
    eng::Host::setShared(nullptr);
    eng::AudioEngine::setShared(nullptr);
    audio.reset();
    presenter.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
