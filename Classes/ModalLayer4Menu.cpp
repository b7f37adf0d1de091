/*
 * Fills the pause dialog and turns its buttons into calls on the parent level scene. The dialog
 * never removes itself: closing goes through hideMenu, and the other exits through the scene's own
 * navigation. Only the sound switch works without the level, by changing the shared configuration.
 */
#include "ModalLayer4Menu.h"

#include "GameConfig.h"
#include "GameScene.h"
#include "Utils.h"
#include "VoiceUtil.h"

ModalLayer4Menu* ModalLayer4Menu::create() {
    return eng::makeAutoreleased<ModalLayer4Menu>();
}

void ModalLayer4Menu::onCreateMenu() {
    addPicture("winloss_bg.png", {0, 0}, 1);
    eng::Sprite* shop = addPicture("taobaoshop_store_bg1.png", {0, 50}, 2);
    shop->runAction(eng::RepeatForever::create(
        Utils::createFramesAnimate({"taobaoshop_store_bg2.png", "taobaoshop_store_bg1.png"}, 0.6f)));
    // Depths 1 and 2 above order the pictures inside the batch; this one places the whole batch in
    // the dialog, over the dimming sheet at 0.
    if (getEveryactors()) reorderChild(getEveryactors(), 3);

    addButton("pause-list-1.png", "pause-list-2.png", {0, -133},
              [this](eng::Ref* s) { gotoLevelSelectSceneCallback(s); });
    addButton("back-1.png", "back-2.png", {195, 145}, [this](eng::Ref* s) { cancelCallback(s); });

    // The two pictures have no callback of their own, since the toggle around them reports the
    // tap.
    auto* on = eng::MenuItemImage::create("b-music_open.png", "b-music_open.png", nullptr);
    auto* off = eng::MenuItemImage::create("b-music_close.png", "b-music_close.png", nullptr);
    auto* sound = eng::MenuItemToggle::create([this](eng::Ref* s) { closeTheSoundCallback(s); }, {on, off});
    // Index 0 shows the open picture and 1 the closed one. Starting from the stored setting keeps
    // the picture in step with the flags that later taps flip.
    sound->setSelectedIndex(GameConfig::shareConfig()->getIsMute4Effect() ? 1 : 0);
    sound->setPosition(center() + eng::Vec2(147, -133));
    getMenu()->addChild(sound);

    addButton("b-all-apss-home-1.png", "b-all-apss-home-2.png", {-147, -133},
              [this](eng::Ref* s) { gotoHomeSceneCallback(s); });
}

void ModalLayer4Menu::gotoLevelSelectSceneCallback(eng::Ref*) {
    VoiceUtil::playEffect("common_click3.mp3");
    if (GameScene* level = levelScene()) level->gotoLevelSelectScene();
}

void ModalLayer4Menu::cancelCallback(eng::Ref*) {
    VoiceUtil::playEffect("common_click3.mp3");
    if (GameScene* level = levelScene()) level->hideMenu();
}

void ModalLayer4Menu::closeTheSoundCallback(eng::Ref*) {
    GameConfig* config = GameConfig::shareConfig();
    // The effect flag alone decides the direction and both flags are then set alike, so a state
    // with only the effects muted ends with both unmuted.
    if (config->getIsMute4Effect()) {
        config->setIsMute4BackgroundMusic(false);
        config->setIsMute4Effect(false);
    } else {
        config->setIsMute4BackgroundMusic(true);
        config->setIsMute4Effect(true);
        VoiceUtil::pauseBackgroundMusic();
        VoiceUtil::pauseAllEffect();
    }
    VoiceUtil::playEffect("common_click3.mp3");
}

void ModalLayer4Menu::gotoHomeSceneCallback(eng::Ref*) {
    VoiceUtil::playEffect("common_click3.mp3");
    if (GameScene* level = levelScene()) level->gotoHomeScene();
}
