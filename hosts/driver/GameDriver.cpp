/*
 * Sets up a game session that needs no device: it fills in missing folders, picks a renderer and
 * hands the session a configuration with a virtual clock and a recording audio engine. The
 * constructor calls start() last, once the configuration is complete. The GL context and renderer
 * move into that configuration, while impl_ keeps plain pointers to them so that loseGlContext()
 * can reach them later. Teardown begins with end(), then detaches the audio listener and removes
 * the temporary folder.
 */
#include "GameDriver.h"

#include <cstdlib>
#include <filesystem>

#include "Game.h"
#include "engine/Engine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Log.h"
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

#if HP_WITH_EGL
// The context the driver's GL renderer draws into, torn down by the engine right after it.
struct HeadlessContextResource : eng::Engine::Resource {
    std::unique_ptr<eng::HeadlessGlContext> context;
};
#endif

}  // namespace

struct GameDriver::Impl {
    explicit Impl(std::size_t limit) : requests(limit) {}
#if HP_WITH_EGL
    eng::HeadlessGlContext* gl = nullptr;
    eng::GlRenderer* glRenderer = nullptr;
#endif
    eng::RecordingAudioEngine audio;
    BoundedLog<std::string> requests;
    std::string tempDir;
};

// The hooks capture this before options_ and impl_ exist, so none may run until both are built.
// The base class reads the limit from the parameter, which is still intact at that point; impl_
// reads it from options_, because the parameter has been moved from by then.
GameDriver::GameDriver(DriverOptions options)
    : GameSession(options.eventLimit,
                  SessionHooks{
                      .onHostRequest = [this](const std::string& text) { impl_->requests.add(text); },
                      .onExitDialog = {},
                      .onMessageBox =
                          [this](const std::string& message, const std::string& title) {
                              if (options_.onMessageBox) options_.onMessageBox(message, title);
                          },
                  }),
      options_(std::move(options)),
      impl_(std::make_unique<Impl>(options_.eventLimit)) {
    if (options_.assetDir.empty()) options_.assetDir = HP_ASSET_DIR;
    if (options_.dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "heartpuzzle-XXXXXX").string();
        // mkdtemp fills in the X's in place and returns null on failure.
        if (char* made = mkdtemp(pattern.data())) {
            impl_->tempDir = made;
            options_.dataDir = made;
        } else {
            // tempDir stays empty here, so the destructor does not delete a shared folder the
            // driver did not create.
            options_.dataDir = std::filesystem::temp_directory_path().string();
        }
    }

    impl_->audio.setEventLimit(options_.eventLimit);
    impl_->audio.setListener([this](const eng::AudioEvent& e) { recordAudio(e); });

    HostConfig config;
    config.assetDir = options_.assetDir;
    config.dataDir = options_.dataDir;
    config.language = options_.language;
    config.width = options_.width;
    config.height = options_.height;
    config.aspects = options_.aspects;
    config.audio = &impl_->audio;
    config.clock = HostConfig::Clock::Virtual;
    config.epochSeconds = options_.epochSeconds;
    config.waitForDecodes = options_.waitForDecodes;
    config.launch = options_.launch;
    if (options_.render) {
        // When GL cannot be set up, config.renderer stays null, and that is what lets the CPU
        // renderer step in below.
        if (options_.renderer == DriverOptions::Renderer::Gl) makeGlRenderer(config);
#if HP_WITH_PIXMAN
        if (!config.renderer) config.renderer = std::make_unique<eng::PixmanRenderer>();
#endif
    }
    start(std::move(config));
}

GameDriver::~GameDriver() {
    // Scenes, textures, renderer, context: the game's teardown, before the
    // recorder it plays through goes.
    end();
    impl_->audio.setListener(nullptr);
    // Removal waits until end() has finished with the data folder. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    if (!impl_->tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(impl_->tempDir, ec);
    }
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
    // Taken before the owners move into config; moving a unique_ptr leaves the object at its
    // address, so these pointers hold for as long as the new owner keeps it.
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
    return game().folderClaim();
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
    // The order matters: GL objects belong to a context, so the new context comes first, then the
    // renderer's objects, then the new context's framebuffer as the target.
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

void GameDriver::afterFrame() {
    impl_->audio.finishOneShotEffects();
}

std::vector<std::string> GameDriver::hostRequests() const {
    return impl_->requests.entries();
}

}  // namespace hp
