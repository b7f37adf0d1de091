#include "GameApplication.h"

#include "GameConfig.h"
#include "MainScene.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"

GameApplication* GameApplication::shared() {
    static GameApplication application;
    return &application;
}

bool GameApplication::applicationDidFinishLaunching() {
    auto* director = eng::Director::getInstance();
    director->setDesignResolutionSize(1340, 640, eng::ResolutionPolicy::FixedHeight);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    // The shared atlases stay loaded for the whole run.
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile("UIResoure.plist");
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile("level_image.plist");
    director->runWithScene(MainScene::scene());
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
