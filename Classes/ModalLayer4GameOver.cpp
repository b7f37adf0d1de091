/*
 * Fills the lost dialog and counts each one initialised, asking the configuration with the new
 * count whether an ad is due. Both buttons silence the effects, play a click and pass the request
 * to the level scene above the dialog; without such a parent, only the sound happens. The counter
 * is shared by all instances.
 */
#include "ModalLayer4GameOver.h"

#include "CommonInterface.h"
#include "GameConfig.h"
#include "GameScene.h"
#include "Utils.h"
#include "VoiceUtil.h"

namespace {
// Lost dialogs of this run; every ADFrequency-th may ask for an ad.
int g_lostDialogs = 0;
}  // namespace

int ModalLayer4GameOver::lostDialogCount() {
    return g_lostDialogs;
}
void ModalLayer4GameOver::resetLostDialogCount() {
    g_lostDialogs = 0;
}

ModalLayer4GameOver* ModalLayer4GameOver::create() {
    return eng::makeAutoreleased<ModalLayer4GameOver>();
}

bool ModalLayer4GameOver::init() {
    if (!ModalLayer::init()) return false;
    // Counted after the base init has succeeded and before the question, so the first dialog asks
    // with 1, not 0.
    ++g_lostDialogs;
    if (GameConfig::shareConfig()->shouldShowAdForLostDialog(g_lostDialogs)) CommonInterface::adScreenShow();
    return true;
}

void ModalLayer4GameOver::onCreateMenu() {
    VoiceUtil::playEffect("common_ failure.mp3");
    // The batch goes to depth 1, over the dimming sheet at 0. The words added to the dialog itself
    // at 3 stay in front of the batch.
    if (getEveryactors()) reorderChild(getEveryactors(), 1);
    addPicture("winloss_bg.png", {0, 0}, 2);
    eng::Sprite* cry = addPicture("lose-cry-1.png", {0, 79}, 2);
    cry->runAction(eng::RepeatForever::create(Utils::createFramesAnimate(
        {"lose-cry-2.png", "lose-cry-1.png", "lose-cry-2.png", "lose-cry-1.png"}, 0.11f)));
    eng::Sprite* words = eng::Sprite::createWithSpriteFrameName("font_lose.png");
    words->setPosition(center() + eng::Vec2(0, -42));
    addChild(words, 3);

    addButton("pause-list-1.png", "pause-list-2.png", {-83, -108},
              [this](eng::Ref* s) { gotoLevelSelectSceneCallback(s); });
    addButton("restart-1.png", "restart-2.png", {83, -108}, [this](eng::Ref* s) { restart(s); });
}

void ModalLayer4GameOver::gotoLevelSelectSceneCallback(eng::Ref*) {
    VoiceUtil::stopAllEffect();
    VoiceUtil::playEffect("common_click3.mp3");
    if (GameScene* level = levelScene()) level->gotoLevelSelectScene();
}

void ModalLayer4GameOver::restart(eng::Ref*) {
    VoiceUtil::stopAllEffect();
    VoiceUtil::playEffect("common_click3.mp3");
    if (GameScene* level = levelScene()) level->restart();
}
