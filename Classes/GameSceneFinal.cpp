/*
 * Skips the usual level set-up and, once initScene() is called, plays a click sound and replaces
 * the running scene with the level selector.
 */
#include "GameSceneFinal.h"

#include "LevelSelectorScene.h"
#include "VoiceUtil.h"

GameSceneFinal* GameSceneFinal::create() {
    return eng::makeAutoreleased<GameSceneFinal>();
}

bool GameSceneFinal::init() {
    if (!eng::Layer::init()) return false;
    setIsTouchAvailable(true);
    setIsGameOver(false);
    setMessages(eng::Array::create());
    eng::seedRandom48(static_cast<long>(eng::Clock::nowSeconds()));
    return true;
}

void GameSceneFinal::initScene() {
    VoiceUtil::playEffect("common_click3.mp3");
    eng::Director::getInstance()->replaceScene(LevelSelectorScene::scene());
}
