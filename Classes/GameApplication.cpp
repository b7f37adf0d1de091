#include "GameApplication.h"

#include "Game.h"
#include "GameConfig.h"
#include "MainScene.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"

namespace {
constexpr const char* kSharedAtlases[] = {"UIResoure.plist", "level_image.plist"};
constexpr const char* kKeptPictures[] = {"num.png", "time_font.png"};
}  // namespace

GameApplication* GameApplication::shared() {
    if (hp::Game* game = hp::Game::current()) return &game->application();
    static GameApplication stray;  // no game: nothing to launch or pause, but no crash
    return &stray;
}

bool GameApplication::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    director->setDesignResolutionSize(1340, 640, eng::ResolutionPolicy::FixedHeight);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    // The shared atlases decode off the engine thread; the menu is the first
    // frame drawn, once they are in. They stay loaded for the whole run.
    auto& frames = eng::SpriteFrameCache::shared();
    std::vector<std::string> pictures;
    for (const char* atlas : kSharedAtlases) pictures.push_back(frames.imageOfAtlas(atlas));
    pictures.insert(pictures.end(), std::begin(kKeptPictures), std::end(kKeptPictures));
    director->runWithSceneWhenLoaded(std::move(pictures), [this] {
        for (const char* atlas : kSharedAtlases)
            eng::SpriteFrameCache::shared().addSpriteFramesWithFile(atlas);
        kept_.clear();
        for (const char* picture : kKeptPictures)
            if (eng::Texture2D* texture = eng::TextureCache::shared().textureForKey(picture))
                kept_.push_back(texture);
        return MainScene::scene();
    });
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    eng::AudioEngine* audio = eng::AudioEngine::shared();
    if (audio->isBackgroundMusicPlaying()) audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
}

void GameApplication::applicationWillEnterForeground() {
    auto* director = eng::Director::getInstance();
    director->startAnimation();
    GameConfig* config = GameConfig::shareConfig();
    if (config->getIsPause()) {
        // Paused behind the pause dialog: stay paused and silent.
        director->pause();
        config->setIsPause(true);
        VoiceUtil::pauseBackgroundMusic();
        VoiceUtil::pauseAllEffect();
    } else if (config->getIsMute4Effect() || config->getIsMute4BackgroundMusic()) {
        // Sound is one switch: either stored flag means it is off.
        config->setIsMute4BackgroundMusic(true);
        config->setIsMute4Effect(true);
        VoiceUtil::pauseBackgroundMusic();
        VoiceUtil::pauseAllEffect();
    } else {
        config->setIsMute4BackgroundMusic(false);
        config->setIsMute4Effect(false);
        director->resume();
        config->setIsPause(false);
        VoiceUtil::resumeBackgroundMusic();
        VoiceUtil::resumeAllEffect();
    }
}
