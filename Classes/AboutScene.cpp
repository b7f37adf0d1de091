/*
 * Builds the about screen in two steps: init() only turns on touch and key input, and the pictures
 * are made when the layer enters the stage. onEnter() runs the base's version first, because
 * onCreate() puts its sprites into the batch made there. The back button and the back key both end
 * in backItemCall(), which replaces the scene with the main one.
 */
#include "AboutScene.h"

#include "MainScene.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"

using namespace eng;

Scene* AboutScene::scene() {
    Scene* s = Scene::create();
    if (auto* layer = create()) s->addChild(layer);
    return s;
}

AboutScene* AboutScene::create() {
    return makeAutoreleased<AboutScene>();
}

bool AboutScene::init() {
    if (!ElseScene::init()) return false;
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void AboutScene::onEnter() {
    ElseScene::onEnter();
    onCreate();
}

void AboutScene::onCreate() {
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 centre(win.width / 2, win.height / 2);
    SpriteBatchNode* batch = getEveryactors();

    Sprite* bg = Sprite::createWithSpriteFrameName("start_bg.png");
    bg->setPosition(centre);
    batch->addChild(bg);

    Sprite* board = Sprite::createWithSpriteFrameName("shop_bg.png");
    board->setPosition(centre);
    board->setScale(1.1f);
    batch->addChild(board, 0);

    Sprite* words = Sprite::createWithSpriteFrameName("word-about.png");
    words->setPosition(centre + Vec2(0, -35));
    batch->addChild(words, 0);

    auto* back = MenuItemImage::create("back-1.png", "back-2.png", [this](Ref* s) { backItemCall(s); });
    back->setPosition(centre + Vec2(228, 145));
    Menu* menu = Menu::create(back);
    // With the menu at the origin, the offset worked out for the item from the window's centre is
    // also its place on the screen.
    menu->setPosition(0, 0);
    addChild(menu, 2);
}

void AboutScene::backItemCall(Ref*) {
    VoiceUtil::playEffect("common_click3.mp3");
    Director::getInstance()->replaceScene(MainScene::scene());
}
