#pragma once
// One game in a process and the one way every host starts it: the desktop
// window, the Java bridge, the web page and the in-process driver each fill
// in a HostConfig and hand it to startGame. The game owns its engine (and
// through it every cache, the settings and the files), the application
// object, and whatever the host gave it to own; destroying it tears all of
// that down and leaves the process as if the game had never run, its saves
// in its own folder.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "GameApplication.h"
#include "JniUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/ViewFit.h"
#include "engine/platform/FileUtils.h"

class GameConfig;
class LevelControler;

namespace eng {
class AudioEngine;
class Director;
class Host;
class Renderer;
}  // namespace eng

namespace hp {

struct HostConfig {
    std::string assetDir;  // where every file is searched
    // The saves' folder, made when missing and held for this game alone. "",
    // a folder that cannot be made, or one another running game holds: the
    // game plays and saves nothing (never into another folder).
    // Unset: the engine's default folder (eng::FileUtils::getWritablePath).
    std::optional<std::string> dataDir;
    // Called after every flush that wrote the settings (a host whose files
    // live in memory copies them to lasting storage); null for none.
    std::function<void()> onSettingsFlushed;
    std::string language = "zh";  // "zh" or "en"; anything else: Chinese, with a log line

    int width = 1340, height = 640;  // the surface in pixels
    eng::AspectRange aspects;        // outside it, bars (the window and the driver: eng::kPhoneAspects)

    // What draws: one the game owns, with the context it draws into (torn
    // down right after it), or one the host owns (rendererOwnedByHost). None:
    // nothing is drawn.
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::Engine::Resource> context;
    eng::Renderer* rendererOwnedByHost = nullptr;

    // Not owned, and they must outlive the game. No audio engine: nothing
    // plays (eng::NullAudioEngine). No message host: the messages are logged. No bridge: requests
    // to the host are dropped (with a debug line).
    eng::AudioEngine* audio = nullptr;
    eng::Host* messageHost = nullptr;
    std::shared_ptr<HostBridge> bridge;

    // The wall clock random choices are seeded from: the real one, or a
    // virtual one standing at epochSeconds (scripted, repeatable runs).
    enum class Clock { Real, Virtual };
    Clock clock = Clock::Real;
    double epochSeconds = 1.7e9;
    // Whether a wait for decoded pictures ends at once (frames then never
    // depend on how long decoding takes). Unset: on a virtual clock only.
    std::optional<bool> waitForDecodes;

    bool launch = true;  // run the launch (main menu) in startGame
};

class Game {
public:
    explicit Game(HostConfig config);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The game made last and not yet destroyed; null when none.
    static Game* current();

    eng::Engine& engine() { return *engine_; }
    eng::Director& director();
    GameApplication& application() { return *application_; }
    const HostConfig& config() const { return config_; }
    // Whether the saves have a folder of their own, and if not, why.
    bool saves() const { return claim_ == eng::FileUtils::Claim::Ready; }
    eng::FileUtils::Claim folderClaim() const { return claim_; }

    // The launch hook, once (startGame calls it unless told not to).
    void launch();
    bool launched() const { return launched_; }

private:
    // What lives outside the engine, once per process: the language, the
    // clock and the bridge to the host. Applied at the start, and again when
    // a game made above this one ends.
    void applyProcessWide();

    HostConfig config_;
    Game* previous_ = nullptr;
    std::unique_ptr<eng::AudioEngine> silence_;  // where the host gave no audio engine
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<GameApplication> application_;
    GameConfig* beneathConfig_ = nullptr;  // held for the game beneath (or whoever made them before)
    LevelControler* beneathControler_ = nullptr;
    eng::FileUtils::Claim claim_ = eng::FileUtils::Claim::Unusable;
    bool launched_ = false;
};

// Makes the game's engine current, configures it from the host's config and
// (unless config.launch is off) launches the game.
std::unique_ptr<Game> startGame(HostConfig config);

}  // namespace hp
