/*
 * Puts a share button in the bottom-right corner and flies a fan of share targets out of it and
 * back. Entering the layer builds two menus, the targets below and the button above, and places a
 * reward badge beside them. A tap on the button runs menuOpenShareItem, which moves the targets
 * and flips open_; the share handlers pass it a null sender to put the fan away before calling the
 * host. In mode 2, opening also saves a screenshot, with a publicity picture added just for the
 * capture.
 */
#include "ShareLayer.h"

#include "CommonInterface.h"
#include "GameConfig.h"
#include "LevelControler.h"
#include "VoiceUtil.h"
#include "engine/Engine.h"
#include "engine/render/RenderTexture.h"

using namespace eng;

namespace {
constexpr const char* kClick = "common_click3.mp3";
constexpr float kFlyTime = 0.35f;

// The targets rest under the share button; the button, drawn on top, must get
// the touch first, or a tap on it would fire whichever target lies beneath.
class TargetMenu : public Menu {
public:
    static TargetMenu* create(const std::vector<MenuItem*>& items) {
        auto* m = new TargetMenu();
        if (!m->initWithItems(items)) {
            delete m;
            return nullptr;
        }
        m->autorelease();
        return m;
    }
    // The larger number puts this menu behind the share button in the order in which touches are
    // offered.
    void registerWithTouchDispatcher() override { addTargetedTouchHandler(kHandlerPriority + 1, true); }
};
}  // namespace

ShareLayer* ShareLayer::create() {
    return makeAutoreleased<ShareLayer>();
}

// The fan positions are indexed by tag minus kTagFacebook, so fan_[0] belongs to tag 10 and
// fan_[4] to tag 14. They are measured from the right edge, which keeps the fan in its corner at
// any window width.
bool ShareLayer::init() {
    if (!ElseScene::init()) return false;
    open_ = false;
    const float W = Director::getInstance()->getWinSize().width;
    fan_[0] = Vec2(W - 70, 215);
    fan_[1] = Vec2(W - 146.5f, 185.5f);
    fan_[2] = Vec2(W - 195, 195);
    fan_[3] = Vec2(W - 207.5f, 128.5f);
    fan_[4] = Vec2(W - 235, 50);
    return true;
}

// The menu is built on entering, not in init, because onCreateMenu reads mode_. A layer fresh from
// create() has mode 1, so setMode(2) must come before the layer is entered.
void ShareLayer::onEnter() {
    ElseScene::onEnter();
    onCreateMenu();
}

// Gives null until onCreateMenu has added the target menu, so callers test the result.
Node* ShareLayer::target(int tag) const {
    Node* menu = getChildByTag(kTagTargetMenu);
    return menu ? menu->getChildByTag(tag) : nullptr;
}

void ShareLayer::onCreateMenu() {
    const float W = Director::getInstance()->getWinSize().width;
    const Vec2 home(W - 70, 50);

    struct TargetDef {
        int tag;
        const char* normal;
        const char* selected;
        void (ShareLayer::*handler)(Ref*);
    };
    // The rows must stay in tag order without gaps: menuOpenShareItem finds row j as kTagFacebook
    // + j and sends it to fan_[j].
    const TargetDef defs[kTargetCount] = {
        {kTagFacebook, "facebook-1.png", "facebook-2.png", &ShareLayer::menuFaceBookShareCall},
        {kTagWeixin, "weixin-1.png", "weixin-2.png", &ShareLayer::menuWeixinfriendShareCall},
        {kTagTencentWeibo, "tencent-weibo-1.png", "tencent-weibo-2.png",
         &ShareLayer::menuTencentweiboShareCall},
        {kTagQzone, "qzone-1.png", "qzone-2.png", &ShareLayer::menuQzoneShareCall},
        {kTagWeibo, "weibo-1.png", "weibo-2.png", &ShareLayer::menuWeiboShareCall},
    };
    std::vector<MenuItem*> items;
    for (const auto& d : defs) {
        // The pointer is copied because the lambda outlives defs, which is gone when this function
        // returns.
        auto handler = d.handler;
        auto* item =
            MenuItemImage::create(d.normal, d.selected, [this, handler](Ref* s) { (this->*handler)(s); });
        item->setPosition(home);
        item->setTag(d.tag);
        // This target stays hidden but still exists and flies with the others, so fan_[2] is an
        // empty place in the open fan.
        if (d.tag == kTagTencentWeibo) item->setVisible(false);
        items.push_back(item);
    }
    Menu* targets = TargetMenu::create(items);
    targets->setPosition(0, 0);
    addChild(targets, 1, kTagTargetMenu);

    GameConfig* config = GameConfig::shareConfig();
    Sprite* badge = Sprite::createWithSpriteFrameName("sharePrompt2.png");
    badge->setVisible(false);
    addChild(badge, 60, kTagRewardBadge);
    if (config->getShareAddCoinPic() > 0) {
        badge->setVisible(true);
        // The badge waits half a second, blinks ten times in six seconds and is then removed, 6.5
        // seconds after entering.
        badge->runAction(Sequence::create(DelayTime::create(0.5f), Blink::create(6.0f, 10),
                                          CallFunc::create([this] { remvoeSharePromptAdd2(); })));
    }

    // Any one of the three conditions is enough. It makes the button shake, and in mode 2 it also
    // moves the badge from W - 175 to W - 70, above the button.
    const bool early = config->getIsDownloadFinishNewGame() || !config->getIsCoinPacks() ||
                       LevelControler::shareControler()->getLastLevelTag() < 4;
    if (mode_ == 2) {
        badge->setPosition(early ? Vec2(W - 70, 128) : Vec2(W - 175, 128));
        config->setIsPassAllLevelShareHelp(false);
    } else {
        badge->setPosition(W - 70, 128);
    }

    auto* button =
        MenuItemImage::create("s-share-1.png", "s-share-2.png", [this](Ref* s) { menuOpenShareItem(s); });
    button->setPosition(W - 70, 52);
    if (early) {
        // The four moves add up to zero on both axes, so the button ends each round where it
        // began. One round takes 0.32 seconds and the 14 rounds about 4.5.
        auto* shake =
            Sequence::create(MoveBy::create(0.08f, Vec2(10, 10)), MoveBy::create(0.08f, Vec2(-10, -10)),
                             MoveBy::create(0.08f, Vec2(-10, 10)), MoveBy::create(0.08f, Vec2(10, -10)));
        button->runAction(Repeat::create(shake, 14));
    }
    Menu* buttonMenu = Menu::create(button);
    buttonMenu->setPosition(0, 0);
    addChild(buttonMenu, 2, kTagButtonMenu);
}

// Both loops over the targets run before open_ changes, so open_ still tells the state the fan is
// leaving.
void ShareLayer::menuOpenShareItem(Ref* sender) {
    for (int j = 0; j < kTargetCount; ++j) {
        // A call during a flight is dropped whole, without a sound or a change of open_. The last
        // target starts after 0.4 seconds and flies for 0.35, so the fan is busy for about 0.75
        // seconds.
        Node* t = target(kTagFacebook + j);
        if (t && t->numberOfRunningActions() > 0) return;  // still flying
    }
    VoiceUtil::playEffect(kClick);

    for (int j = 0; j < kTargetCount; ++j) {
        Node* t = target(kTagFacebook + j);
        if (!t) continue;
        if (sender)
            t->setVisible(t->getTag() != kTagTencentWeibo);
        else
            t->setVisible(false);
    }

    const float W = Director::getInstance()->getWinSize().width;
    for (int j = 0; j < kTargetCount; ++j) {
        Node* t = target(kTagFacebook + j);
        if (!t) continue;
        ActionInterval* move =
            open_
                ? static_cast<ActionInterval*>(EaseBackIn::create(MoveTo::create(kFlyTime, Vec2(W - 70, 50))))
                : static_cast<ActionInterval*>(EaseBackOut::create(MoveTo::create(kFlyTime, fan_[j])));
        // Each target starts a tenth of a second after the one before it and makes two full turns
        // on the way.
        t->runAction(Sequence::create(DelayTime::create(j / 10.0f),
                                      Spawn::create(move, RotateBy::create(kFlyTime, 720))));
    }

    // This must come before open_ is flipped: screenShots takes the publicity picture down again
    // only while open_ is still false.
    if (!open_ && mode_ == 2) {
        shareText();
        screenShots();
    }
    open_ = !open_;
}

void ShareLayer::shareText() {
    const float W = Director::getInstance()->getWinSize().width;
    // Removing the old picture first keeps a single one under the tag, even when the method is
    // called twice.
    removeChildByTag(kTagPublicity);
    Sprite* pic = Sprite::createWithSpriteFrameName("sharePublicity.png");
    pic->setPosition(W * 0.85f, 180);
    addChild(pic, 50, kTagPublicity);
}

// Draws the scene once more into a texture of the window's size, centred on the window so that the
// two coincide. A missing scene or texture gives false, like a failed write.
bool ShareLayer::captureRunningScene(const std::string& fileName) {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (!running) return false;
    const Size win = director->getWinSize();
    RenderTexture* rt = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!rt) return false;
    rt->setPosition(win.width / 2, win.height / 2);
    rt->renderScene(running);
    return rt->saveToFile(fileName);
}

void ShareLayer::screenShots() {
    // A failed save is only logged; the fan opens all the same.
    if (!captureRunningScene(kScreenshotFile)) ENG_LOGE("share: the screenshot could not be saved");
    // The publicity picture belongs in the shared image, not on screen.
    if (!open_ && mode_ == 2) removeChildByTag(kTagPublicity);
}

void ShareLayer::remvoeSharePromptAdd2() {
    removeChildByTag(kTagRewardBadge);
}

// The fan is open when a target is tapped, so this call closes it and takes no new screenshot. The
// host is told through help() whether the share comes from a level.
void ShareLayer::menuFaceBookShareCall(Ref*) {
    VoiceUtil::playEffect(kClick);
    menuOpenShareItem(nullptr);
    CommonInterface::faceBookShare(help());
}

void ShareLayer::menuWeixinfriendShareCall(Ref*) {
    CommonInterface::weixinfriendShare(help());
}

void ShareLayer::menuTencentweiboShareCall(Ref*) {
    VoiceUtil::playEffect(kClick);
    menuOpenShareItem(nullptr);
    CommonInterface::tencentweiboShare(help());
}

void ShareLayer::menuQzoneShareCall(Ref*) {
    VoiceUtil::playEffect(kClick);
    menuOpenShareItem(nullptr);
    CommonInterface::qzoneShare(help());
}

void ShareLayer::menuWeiboShareCall(Ref*) {
    VoiceUtil::playEffect(kClick);
    menuOpenShareItem(nullptr);
    CommonInterface::weiboShare(help());
}
