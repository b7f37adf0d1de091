#include "GameDriver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "Game.h"
#include "GameApplication.h"
#include "GameConfig.h"
#include "HostCallbacks.h"
#include "Inspection.h"
#include "JniUtil.h"
#include "Language.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/JsonText.h"
#include "engine/render/ImageIO.h"
#if HP_WITH_PIXMAN
#include "engine/render/PixmanRenderer.h"
#endif
#if HP_WITH_EGL
#include "engine/render/GlRenderer.h"
#include "engine/render/HeadlessGlContext.h"
#endif

#ifndef HP_ASSET_DIR
#define HP_ASSET_DIR "assets"
#endif

namespace hp {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Stands in for the host application: records every request.
class RecordingBridge : public HostBridge {
public:
    std::function<void(const std::string&)> onRequest;
    std::function<void(const std::string&, const std::string&, bool)> onExitDialog;
    void callJni(const std::string& text) override {
        if (onRequest) onRequest(text);
    }
    void showTipDialog(const std::string& title, const std::string& message, bool flag) override {
        if (onExitDialog) onExitDialog(title, message, flag);
    }
};

class RecordingMessageHost : public eng::Host {
public:
    std::function<void(const std::string&, const std::string&)> onMessage;
    void messageBox(const std::string& message, const std::string& title) override {
        if (onMessage) onMessage(message, title);
    }
};

#if HP_WITH_EGL
// The context the driver's GL renderer draws into, torn down by the engine right after it.
struct HeadlessContextResource : eng::Engine::Resource {
    std::unique_ptr<eng::HeadlessGlContext> context;
};
#endif

}  // namespace

struct GameDriver::Impl {
#if HP_WITH_EGL
    eng::HeadlessGlContext* gl = nullptr;
    eng::GlRenderer* glRenderer = nullptr;
#endif
    eng::Renderer* renderer = nullptr;  // the host's, or the game's own
    eng::RecordingAudioEngine ownAudio;
    eng::RecordingAudioEngine* audio = &ownAudio;  // passes each call on to the host's, if any
    RecordingMessageHost host;
    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>();
    std::vector<DriverEvent> events;
    std::vector<std::string> requests;
    std::string tempDir;
    std::string lastContentClass;
    double time = 0;
    uint64_t frames = 0;
    std::function<void()> frameObserver;
    // Last, so that it goes first: it uses everything above.
    std::unique_ptr<Game> game;

    std::size_t eventLimit = 0;
    bool saidFull = false;

    // Keeps at most eventLimit: the oldest go.
    template <class T>
    void keepBounded(std::vector<T>& log, T entry) {
        if (eventLimit == 0) return;
        if (log.size() >= eventLimit) {
            if (!saidFull) ENG_LOGW("driver: more than %zu events untaken; the oldest go", eventLimit);
            saidFull = true;
            log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() - eventLimit + 1));
        }
        log.push_back(std::move(entry));
    }
    void record(std::string json) {
        if (json.empty()) return;  // a call that is not reported
        keepBounded(events, DriverEvent{time, std::move(json)});
    }
};

GameDriver::GameDriver(DriverOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    if (options_.assetDir.empty()) options_.assetDir = HP_ASSET_DIR;
    if (options_.dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "heartpuzzle-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            impl_->tempDir = made;
            options_.dataDir = made;
        } else {
            options_.dataDir = std::filesystem::temp_directory_path().string();
        }
    }

    Impl* impl = impl_.get();
    impl->eventLimit = options_.eventLimit;
    impl->ownAudio.forwardTo(options_.hostAudio);
    eng::RecordingAudioEngine& audio = *impl->audio;
    audio.setEventLimit(options_.eventLimit);
    audio.setListener([impl](const eng::AudioEvent& e) {
        // A pause, resume or stop acts on the music last played.
        eng::AudioEvent named = e;
        if (e.op == eng::AudioOp::PauseMusic || e.op == eng::AudioOp::ResumeMusic ||
            e.op == eng::AudioOp::StopMusic)
            named.name = impl->audio->musicFile();
        impl->record(inspect::audioEventJson(named));
    });

    impl->host.onMessage = [this, impl](const std::string& message, const std::string& title) {
        impl->record(inspect::messageBoxJson(title, message));
        if (options_.onMessageBox) options_.onMessageBox(message, title);
    };
    impl->bridge->onRequest = [this, impl](const std::string& text) {
        impl->keepBounded(impl->requests, text);
        impl->record(inspect::hostRequestJson(text));
        if (options_.onHostRequest) options_.onHostRequest(text);
    };
    impl->bridge->onExitDialog = [this, impl](const std::string& title, const std::string& message,
                                              bool flag) {
        impl->record(inspect::exitDialogJson(title, message, flag));
        if (options_.onExitDialog) options_.onExitDialog(title, message, flag);
    };

    HostConfig config;
    config.assetDir = options_.assetDir;
    config.dataDir = options_.dataDir;
    config.onSettingsFlushed = options_.onSettingsFlushed;
    config.language = options_.language;
    config.width = options_.width;
    config.height = options_.height;
    config.aspects = options_.aspects;
    config.audio = impl->audio;
    config.messageHost = &impl->host;
    config.bridge = impl->bridge;
    config.clock = options_.realClock ? HostConfig::Clock::Real : HostConfig::Clock::Virtual;
    config.epochSeconds = options_.epochSeconds;
    config.waitForDecodes = options_.waitForDecodes;
    config.launch = false;
    if (options_.hostRenderer) {
        config.rendererOwnedByHost = options_.hostRenderer;
    } else if (options_.render) {
        if (options_.renderer == DriverOptions::Renderer::Gl) makeGlRenderer(config);
#if HP_WITH_PIXMAN
        if (!config.renderer) config.renderer = std::make_unique<eng::PixmanRenderer>();
#endif
    }
    impl->renderer = config.renderer ? config.renderer.get() : config.rendererOwnedByHost;
    impl->game = startGame(std::move(config));
    impl->game->director().setSceneChangeListener([this](eng::Scene*) { noteContentClass(); });
    if (options_.launch) launch();
    noteContentClass();
}

void GameDriver::launch() {
    impl_->game->launch();
    noteContentClass();
}

void GameDriver::makeGlRenderer(HostConfig& config) {
#if HP_WITH_EGL
    std::string error;
    auto context = std::make_unique<HeadlessContextResource>();
    context->context = eng::HeadlessGlContext::create(options_.width, options_.height, &error);
    std::unique_ptr<eng::GlRenderer> gl = context->context ? eng::GlRenderer::create(&error) : nullptr;
    if (!gl) {
        ENG_LOGW("driver: drawing with the CPU renderer, GL is not available: %s", error.c_str());
        return;
    }
    gl->setTargetFramebuffer(context->context->framebufferObject());
    impl_->gl = context->context.get();
    impl_->glRenderer = gl.get();
    config.renderer = std::move(gl);
    config.context = std::move(context);
#else
    (void)config;
    ENG_LOGW("driver: drawing with the CPU renderer, this build has no GL");
#endif
}

eng::FileUtils::Claim GameDriver::folderClaim() const {
    return impl_->game->folderClaim();
}

eng::Renderer* GameDriver::renderer() const {
    return impl_->renderer;
}

bool GameDriver::drawsWithGl() const {
#if HP_WITH_EGL
    return impl_->glRenderer != nullptr;
#else
    return false;
#endif
}

bool GameDriver::loseGlContext() {
#if HP_WITH_EGL
    if (!impl_->glRenderer) return false;
    std::string error;
    if (!impl_->gl->loseAndRecreate(&error)) {
        ENG_LOGE("driver: no new GL context: %s", error.c_str());
        return false;
    }
    if (!impl_->glRenderer->recreateGlObjects()) return false;
    impl_->glRenderer->setTargetFramebuffer(impl_->gl->framebufferObject());
    return true;
#else
    return false;
#endif
}

GameDriver::~GameDriver() {
    // Scenes, textures, renderer, context: the game's teardown.
    impl_->game.reset();
    impl_->audio->setListener(nullptr);
    if (!impl_->tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(impl_->tempDir, ec);
    }
}

void GameDriver::noteContentClass() {
    std::string cls = contentClass();
    if (cls != impl_->lastContentClass) {
        impl_->lastContentClass = cls;
        impl_->record(inspect::sceneJson(cls));
    }
}

// ---- time -----------------------------------------------------------------------

void GameDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) stepBy(kFrame);
}

void GameDriver::stepBy(float seconds) {
    impl_->game->director().step(seconds);
    impl_->time += seconds;
    ++impl_->frames;
    impl_->audio->finishOneShotEffects();
    noteContentClass();
    if (impl_->frameObserver) impl_->frameObserver();
}

void GameDriver::setFrameObserver(std::function<void()> observer) {
    impl_->frameObserver = std::move(observer);
}

void GameDriver::wait(double seconds) {
    if (seconds <= 0) return;
    step(static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)));
}

double GameDriver::time() const {
    return impl_->time;
}
uint64_t GameDriver::frame() const {
    return impl_->frames;
}

// ---- input ----------------------------------------------------------------------

void GameDriver::touch(eng::TouchPhase phase, const std::vector<std::pair<int, eng::Vec2>>& fingers) {
    impl_->game->director().getTouchDispatcher()->handle(phase, fingers);
    noteContentClass();
}

void GameDriver::tap(eng::Vec2 p) {
    touch(eng::TouchPhase::Began, {{0, p}});
    step();
    touch(eng::TouchPhase::Ended, {{0, p}});
    step();
}

void GameDriver::drag(eng::Vec2 from, eng::Vec2 to, int moves) {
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

void GameDriver::accel(double x, double y, double z) {
    impl_->game->director().getInputBroadcaster()->accelerate({x, y, z, impl_->time});
}

void GameDriver::keyBack() {
    impl_->game->director().getInputBroadcaster()->backKey();
}
void GameDriver::keyMenu() {
    impl_->game->director().getInputBroadcaster()->menuKey();
}
void GameDriver::background() {
    impl_->game->application().applicationDidEnterBackground();
}
void GameDriver::foreground() {
    impl_->game->application().applicationWillEnterForeground();
}

bool GameDriver::hostCall(const std::string& name, long value) {
    using Callback = void (*)(void*, void*, int);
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
            impl_->game->director().drainEngineThreadQueue();
            return true;
        }
    }
    return false;
}

void GameDriver::gotoTag(int tag) {
    impl_->game->director().replaceScene(LevelControler::shareControler()->getSceneByTag(tag));
    step();
}

// ---- observation ---------------------------------------------------------------

eng::Scene* GameDriver::runningScene() const {
    return impl_->game->director().getRunningScene();
}

eng::Node* GameDriver::content() const {
    return inspect::content();
}

std::string GameDriver::contentClass() const {
    return inspect::contentClass();
}

std::vector<eng::Node*> GameDriver::findNodesShowingFrame(const std::string& frame) const {
    return inspect::nodesShowingFrame(frame);
}

std::vector<DriverEvent> GameDriver::takeEvents() {
    std::vector<DriverEvent> out;
    out.swap(impl_->events);
    return out;
}

std::vector<std::string> GameDriver::hostRequests() const {
    return impl_->requests;
}

bool GameDriver::saveScreenshot(const std::string& path, std::string* error) {
    if (!impl_->renderer) {
        if (error) *error = "rendering is off";
        return false;
    }
    impl_->game->director().drawScene();
    if (!eng::savePngAtomically(impl_->renderer->snapshot(), path, error)) return false;
    impl_->record("{\"type\":\"screenshot\",\"path\":" + eng::jsonQuoted(path) + "}");
    return true;
}

std::string GameDriver::treeJson() const {
    return inspect::treeJson();
}

std::string GameDriver::findJson(const std::string& frame) const {
    return inspect::findJson(frame);
}

std::string GameDriver::eventsJson() {
    std::string out = "{\"ok\":true,\"events\":[";
    bool first = true;
    for (auto& e : takeEvents()) {
        if (!first) out += ",";
        first = false;
        out += inspect::timedEvent(e.t, e.json);
    }
    return out + "]}";
}

std::string GameDriver::stateJson() const {
    return inspect::stateJson();
}

}  // namespace hp
