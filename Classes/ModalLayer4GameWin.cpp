/*
 * Fills the won dialog with its cheering picture and three buttons. Each button runs beforeLeaving
 * first, then asks the parent level scene to open the selector, restart or go on, and does nothing
 * more when there is no such parent.
 */
#include "ModalLayer4GameWin.h"

#include "GameConfig.h"
#include "GameScene.h"
#include "Utils.h"
#include "VoiceUtil.h"

ModalLayer4GameWin* ModalLayer4GameWin::create() {
    return eng::makeAutoreleased<ModalLayer4GameWin>();
}

void ModalLayer4GameWin::onCreateMenu() {
    // The level's effects are paused before the win sound starts; in the other order the pause
    // would catch the win sound too.
    VoiceUtil::pauseAllEffect();
    VoiceUtil::playEffect("common_win.mp3");
    if (getEveryactors()) reorderChild(getEveryactors(), 1);
    addPicture("winloss_bg.png", {0, 0}, 2);
    addPicture("font.png", {0, -42}, 2);
    eng::Sprite* cheer = addPicture("win-1.png", {0, 79}, 2);
    cheer->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"win-2.png", "win-1.png"}, 0.11f)));

    addButton("pause-list-1.png", "pause-list-2.png", {-138, -108},
              [this](eng::Ref* s) { gotoLevelSelectSceneCallback(s); });
    addButton("restart-1.png", "restart-2.png", {0, -108}, [this](eng::Ref* s) { restart(s); });
    addButton("next-1.png", "next-2.png", {138, -108}, [this](eng::Ref* s) { toNext(s); });
}

void ModalLayer4GameWin::beforeLeaving() {
    // Clears the flag that PanelLayer::skipCallback sets for a skipped level, before the level
    // scene is asked to move on.
    GameConfig::shareConfig()->setIsPass(false);
    VoiceUtil::stopAllEffect();
    VoiceUtil::playEffect("common_click3.mp3");
}

void ModalLayer4GameWin::gotoLevelSelectSceneCallback(eng::Ref*) {
    beforeLeaving();
    if (GameScene* level = levelScene()) level->gotoLevelSelectScene();
}

void ModalLayer4GameWin::restart(eng::Ref*) {
    beforeLeaving();
    if (GameScene* level = levelScene()) level->restart();
}

void ModalLayer4GameWin::toNext(eng::Ref*) {
    beforeLeaving();
    if (GameScene* level = levelScene()) level->gotoNextLevelScene();
}
