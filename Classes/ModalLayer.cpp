/*
 * Base for dialogs that lie over a scene: each has its own menu and a dark backdrop, and claims
 * touches while it is on stage. Dialogs enter a shared list in onEnter and leave it in onExit, and
 * the one drawn last in a scene counts as the top. Touches and the back and confirm keys go to
 * that one alone, so stacked dialogs do not answer together. A flag records whether a press is on
 * the menu; it routes moves and lifts and holds off the confirm key.
 */
#include "ModalLayer.h"

#include <algorithm>
#include <vector>

#include "GameScene.h"

namespace {
constexpr int kMenuDepth = 900;

// Dialogs between entering and leaving the stage, in the order they entered.
std::vector<ModalLayer*>& openDialogs() {
    // The list holds plain pointers and owns nothing, so it relies on each onEnter being matched
    // by an onExit.
    static std::vector<ModalLayer*> open;
    return open;
}

}  // namespace

bool ModalLayer::init() {
    if (!ElseScene::init()) return false;
    setTouchMenu(false);
    eng::Menu* menu = eng::Menu::create();
    // With anchor and position at the origin, menu coordinates equal the layer's, so addButton can
    // place items by window position.
    menu->setAnchorPoint(eng::Vec2(0, 0));
    menu->setPosition(0, 0);
    setMenu(menu);
    addChild(menu, kMenuDepth);
    return true;
}

void ModalLayer::onEnter() {
    ElseScene::onEnter();
    addTargetedTouchHandler(kTouchPriority, true);
    openDialogs().push_back(this);
    // Runs on every entry, after init has made the menu that the buttons are added to.
    onCreateMenu();
    createBackground();
}

void ModalLayer::onExit() {
    // Must happen before the dialog can be destroyed, since topmostIn follows every pointer in the
    // list.
    std::erase(openDialogs(), this);
    removeTouchHandler();
    ElseScene::onExit();
}

void ModalLayer::createBackground() {
    eng::Size win = eng::Director::getInstance()->getWinSize();
    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 200), win.width, win.height), 0);
}

ModalLayer* ModalLayer::topmostIn(const eng::Node* scene) {
    ModalLayer* top = nullptr;
    std::vector<size_t> topPath;
    for (ModalLayer* dialog : openDialogs()) {
        if (eng::rootOf(dialog) != scene) continue;
        std::vector<size_t> path = eng::drawOrderPath(dialog);
        // Paths compare element by element from the root, so {0,3} beats {0,2,9}, and a dialog
        // nested in another beats its parent because the longer path is greater. Entry order
        // therefore does not decide which is on top.
        if (!top || path > topPath) {
            top = dialog;
            topPath = std::move(path);
        }
    }
    return top;
}

// Only the top dialog is asked. False means that there was none or that it did not take the key,
// which leaves the key to the caller.
bool ModalLayer::offerBackKey(const eng::Node* scene) {
    ModalLayer* top = scene ? topmostIn(scene) : nullptr;
    return top && top->answerBackKey();
}

bool ModalLayer::offerConfirmKey(const eng::Node* scene) {
    ModalLayer* top = scene ? topmostIn(scene) : nullptr;
    // Not while a finger is on the dialog's menu: that press is the player's.
    if (!top || top->getTouchMenu()) return false;
    eng::MenuItem* button = top->confirmButton();
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    eng::RefPtr<ModalLayer> keep(top);  // the button may close it
    button->activate();
    return true;
}

bool ModalLayer::isCovered() const {
    ModalLayer* top = topmostIn(eng::rootOf(this));
    return top && top != this;
}

bool ModalLayer::onTouchBegan(eng::Touch* touch) {
    // Left to the dialog on top, which claims it; claimed here, it would
    // reach a menu the player cannot see and leave the one on top dead.
    if (isCovered()) return false;
    // A press that misses the buttons is still claimed, with the flag left false. While one press
    // is on the menu, another does not start there.
    if (!getTouchMenu()) setTouchMenu(getMenu()->onTouchBegan(touch));
    return true;
}

void ModalLayer::onTouchMoved(eng::Touch* touch) {
    if (getTouchMenu()) getMenu()->onTouchMoved(touch);
}

void ModalLayer::onTouchEnded(eng::Touch* touch) {
    if (!getTouchMenu()) return;
    // Lifting the finger may run a button that closes this dialog, so the menu is held by a
    // reference, the flag is cleared first, and no member is used after the call.
    eng::RefPtr<eng::Menu> menu(getMenu());
    setTouchMenu(false);
    menu->onTouchEnded(touch);
}

void ModalLayer::onTouchCancelled(eng::Touch* touch) {
    onTouchEnded(touch);
}

// Null when the dialog's direct parent is not a level, so callers must check.
GameScene* ModalLayer::levelScene() const {
    return dynamic_cast<GameScene*>(getParent());
}

eng::Vec2 ModalLayer::center() const {
    eng::Size win = eng::Director::getInstance()->getWinSize();
    return {win.width / 2, win.height / 2};
}

eng::MenuItemImage* ModalLayer::addButton(const char* normal, const char* pressed, const eng::Vec2& offset,
                                          eng::MenuCallback callback) {
    eng::MenuItemImage* item = eng::MenuItemImage::create(normal, pressed, std::move(callback));
    item->setPosition(center() + offset);
    getMenu()->addChild(item);
    return item;
}

eng::Sprite* ModalLayer::addPicture(const char* frame, const eng::Vec2& offset, int z) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    sprite->setPosition(center() + offset);
    // The depth counts among the children of whichever node takes the picture, so the same z can
    // layer differently with and without the shared node.
    if (getEveryactors())
        getEveryactors()->addChild(sprite, z);
    else
        addChild(sprite, z);
    return sprite;
}
