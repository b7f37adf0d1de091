/*
 * Makes a new batch at each entry, so a subclass must run this onEnter() before it draws into
 * getEveryactors().
 */
#include "ElseScene.h"

bool ElseScene::init() {
    return eng::Layer::init();
}

void ElseScene::onEnter() {
    eng::Layer::onEnter();
    auto* batch = eng::SpriteBatchNode::create("UIResoure.png", 29);
    setEveryactors(batch);
    addChild(batch);
}
