/*
 * Loads the "shutdown" atlas, shows one centred picture if the atlas has it, and wins when a touch
 * is lifted; onEnter() has to register for touches before a tap can arrive.
 */
#include "GameSceneTemplate.h"

GameSceneTemplate* GameSceneTemplate::create() {
    return eng::makeAutoreleased<GameSceneTemplate>();
}

eng::Scene* GameSceneTemplate::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (GameSceneTemplate* level = create()) scene->addChild(level);
    return scene;
}

bool GameSceneTemplate::init() {
    if (!initWithTextureName("shutdown")) return false;
    setLevelTag(0);
    setIsTouchAvailable(true);
    return true;
}

void GameSceneTemplate::initScene() {
    if (eng::SpriteFrameCache::shared().findFrame("background.png")) addActor("background.png", center());
}

void GameSceneTemplate::onEnter() {
    GameScene::onEnter();
    listenForTouches();
}

bool GameSceneTemplate::onTouchBegan(eng::Touch* touch) {
    return GameScene::onTouchBegan(touch);
}

void GameSceneTemplate::onTouchEnded(eng::Touch* touch) {
    // Asks the gate again, since touch may have been closed between press and release.
    if (GameScene::onTouchBegan(touch)) gameWin(nullptr, kWinText);
}
