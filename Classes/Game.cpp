/*
 * Builds a game from the host's config and takes it down again in the destructor. The
 * constructor's order matters: the save folder is claimed before the settings get their path, and
 * shared objects are set aside before anything of this game can use them. Games can stack: each
 * remembers the one that was current, holds that game's GameConfig and LevelControler, and gives
 * both back when it ends. As previous_ is a plain pointer, the game above has to end before the
 * one beneath.
 */
#include "Game.h"

#include <atomic>

#include "GameConfig.h"
#include "Language.h"
#include "LevelControler.h"
#include "engine/Engine.h"
#include "engine/audio/NullAudioEngine.h"
#include "engine/render/Renderer.h"

namespace hp {
namespace {
std::atomic<Game*> g_current{nullptr};
}  // namespace

Game::Game(HostConfig config)
    : config_(std::move(config)),
      previous_(g_current.load()),
      engine_(std::make_unique<eng::Engine>()),
      application_(std::make_unique<GameApplication>()) {
    // previous_ was read in the initialiser list, before this line replaces the current game.
    g_current.store(this);
    const bool virtualClock = config_.clock == HostConfig::Clock::Virtual;
    eng::FileUtils& files = engine_->files();
    if (!config_.assetDir.empty()) files.setSearchPaths({config_.assetDir});
    if (!Language::set(config_.language)) {
        ENG_LOGW("game: unknown language '%s'; Chinese", config_.language.c_str());
        config_.language = Language::kChinese;
    }
    // Without a folder of its own the game saves nothing rather than use another one.
    using Claim = eng::FileUtils::Claim;
    if (config_.dataDir)
        claim_ = files.claimWritablePath(*config_.dataDir);
    else
        claim_ = files.getWritablePath().empty() ? Claim::Unusable : Claim::Ready;
    if (claim_ != Claim::Ready)
        ENG_LOGE("game: %s data folder ('%s'); this run saves nothing",
                 claim_ == Claim::InUse ? "another running game holds the" : "no usable",
                 config_.dataDir.value_or("").c_str());
    // saves() looks at claim_, so the claim has to be settled by now.
    engine_->settings().setFilePath(saves() ? files.getWritablePath() + "UserDefault.xml" : std::string());
    engine_->settings().setFlushListener(config_.onSettingsFlushed);
    // Left unset by the host, this follows the clock: true on a virtual one, false on the real
    // one.
    engine_->textures().setWaitsForDecodes(config_.waitForDecodes.value_or(virtualClock));

    if (!config_.audio) silence_ = std::make_unique<eng::NullAudioEngine>();
    engine_->setAudio(config_.audio ? config_.audio : silence_.get());
    engine_->setHost(config_.messageHost);
    // The game's singletons over the settings are made anew from this game's;
    // those of a game beneath wait for it to end.
    beneathConfig_ = GameConfig::exchangeShared(nullptr);
    beneathControler_ = LevelControler::exchangeShared(nullptr);
    applyProcessWide();

    eng::Director& director = engine_->director();
    if (config_.renderer)
        engine_->adoptRenderer(std::move(config_.renderer), std::move(config_.context));
    else
        director.setRenderer(config_.rendererOwnedByHost);
    director.setAspectRange(config_.aspects);
    director.setFrameSize(static_cast<float>(config_.width), static_cast<float>(config_.height));
}

Game::~Game() {
    // The settings belong to the engine, so they are written while it still exists.
    engine_->settings().flush();
    // The application's pictures go with the scenes, then the engine.
    application_.reset();
    engine_.reset();
    // Goes after the engine, which holds only a plain pointer to it.
    silence_.reset();
    // This game's own object is released first; the exchange then puts back the held one together
    // with its reference.
    GameConfig::purgeForRestart();
    GameConfig::exchangeShared(beneathConfig_);
    LevelControler::purgeForRestart();
    LevelControler::exchangeShared(beneathControler_);
    Game* self = this;
    g_current.compare_exchange_strong(self, previous_);
    // A game that ran beneath this one goes on as it was.
    if (previous_) {
        previous_->applyProcessWide();
    } else {
        JniUtil::setBridge(nullptr);
        eng::Clock::setFixedSeconds(std::nullopt);
    }
}

void Game::applyProcessWide() {
    Language::set(config_.language);
    eng::Clock::setFixedSeconds(config_.clock == HostConfig::Clock::Virtual
                                    ? std::optional<double>(config_.epochSeconds)
                                    : std::nullopt);
    JniUtil::setBridge(config_.bridge);
}

Game* Game::current() {
    return g_current.load();
}

eng::Director& Game::director() {
    return engine_->director();
}

void Game::launch() {
    if (launched_) return;
    // Set before the call, so that a launch leading back here does not start a second one.
    launched_ = true;
    application_->applicationDidFinishLaunching();
}

std::unique_ptr<Game> startGame(HostConfig config) {
    // Read before config is moved from on the next line.
    const bool launch = config.launch;
    auto game = std::make_unique<Game>(std::move(config));
    if (launch) game->launch();
    return game;
}

}  // namespace hp
