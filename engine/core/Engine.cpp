#include "engine/core/Engine.h"

#include <atomic>
#include <cassert>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextRasterizer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {
std::atomic<Engine*> gCurrent{nullptr};
}  // namespace

Engine::Engine()
    : previous_(gCurrent.load()),
      thread_(std::this_thread::get_id()),
      files_(new FileUtils()),
      settings_(new UserDefault()),
      notifications_(std::make_unique<NotificationCenter>()),
      pool_(std::make_unique<AutoreleasePool>()),
      text_(std::make_unique<TextRasterizer>()),
      textures_(std::make_unique<TextureCache>()),
      frames_(std::make_unique<SpriteFrameCache>()),
      director_(new Director()) {
    gCurrent.store(this);
}

Engine::~Engine() {
    // Whatever the scenes' destructors reach must be this engine's, even when
    // a later engine was left current by mistake.
    Engine* wasCurrent = gCurrent.exchange(this);
    if (wasCurrent != this) ENG_LOGE("engine: destroyed while a later engine is still current");
    director_->shutDown();
    pool_->drain();
    frames_->removeAll();
    textures_->removeAllTextures();
    pool_->drain();
    // The textures are gone; what drew them goes, then what it drew into.
    renderer_.reset();
    context_.reset();
    director_.reset();
    frames_.reset();
    textures_.reset();  // joins the loader thread
    text_.reset();
    pool_->drain();
    pool_.reset();
    notifications_.reset();
    // Stored properties flush as they are set: nothing is written here.
    settings_.reset();
    files_.reset();
    gCurrent.store(wasCurrent == this ? previous_ : wasCurrent);
}

Engine* Engine::current() {
    return gCurrent.load();
}

Engine& Engine::get(bool anyThread) {
    Engine* engine = gCurrent.load();
    assert(engine && "no engine: make an eng::Engine (hp::startGame does) before using the engine");
    assert((anyThread || !engine || engine->isEngineThread()) &&
           "the engine is used on a thread other than the one that made it");
    (void)anyThread;
    if (engine) return *engine;
    // Never current: a release build's stray call lands here rather than crash.
    static Engine* const stray = [] {
        Engine* e = new Engine();
        gCurrent.store(nullptr);
        return e;
    }();
    return *stray;
}

void Engine::adoptRenderer(std::unique_ptr<Renderer> renderer, std::unique_ptr<Resource> context) {
    director_->setRenderer(renderer.get());
    renderer_ = std::move(renderer);
    context_ = std::move(context);
}

}  // namespace eng
