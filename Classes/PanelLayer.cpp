/*
 * Builds the level's control strip on entering and answers its buttons: the walkthrough dialog, a
 * paid tip, a paid skip and the pause menu. The coin and walkthrough totals live in the shared
 * GameConfig; the labels are only copies, rewritten when refreshScore or refreshStrategy is
 * called. Tips are drawn inside one message node, and the tagged frame in it marks a tip as still
 * showing. The tip, skip and pause callbacks reach the level through the parent, so the panel has
 * to be a direct child of the GameScene.
 */
#include "PanelLayer.h"

#include "CommonInterface.h"
#include "GameConfig.h"
#include "GameScene.h"
#include "RaidersLayer.h"
#include "ShareLayer.h"
#include "Utils.h"
#include "VoiceUtil.h"

namespace {
const char* const kClick = "common_click3.mp3";
const char* const kFont = "fzktjt.ttf";
GameConfig* config() {
    return GameConfig::shareConfig();
}

// Shared by the tip and the skip, so one text serves both refusals. Nothing has been charged when
// this is called.
void tooFewCoins() {
    eng::Host::shared()->messageBox(Utils::getString("Common", "skip_coin_msg"),
                                    Utils::getString("Common", "skip_coin_title"));
}
}  // namespace

PanelLayer* PanelLayer::create() {
    return eng::makeAutoreleased<PanelLayer>();
}

// The static casts in this getter and in getRaidersLayer hold because each matching setter accepts
// only that class.
ShareLayer* PanelLayer::getShareLayer() const {
    return static_cast<ShareLayer*>(shareLayer_.get());
}
void PanelLayer::setShareLayer(ShareLayer* v) {
    shareLayer_ = v;
}
RaidersLayer* PanelLayer::getRaidersLayer() const {
    return static_cast<RaidersLayer*>(raidersLayer_.get());
}
void PanelLayer::setRaidersLayer(RaidersLayer* v) {
    raidersLayer_ = v;
}

// The message node is made here, before initLayer places it, because tipShown and showMessage use
// it without a null check. The score label stays null until initLayer, which is why refreshScore
// tests it.
bool PanelLayer::init() {
    if (!ElseScene::init()) return false;
    setScore(nullptr);
    setMessageNode(eng::Node::create());
    return true;
}

void PanelLayer::onEnter() {
    ElseScene::onEnter();
    initLayer();
}

// Null without a parent and also when the parent is some other kind of node, so callers must test
// the result.
GameScene* PanelLayer::levelScene() const {
    return dynamic_cast<GameScene*>(getParent());
}

void PanelLayer::initLayer() {
    eng::Size win = eng::Director::getInstance()->getWinSize();

    // Kept in a field because the walkthrough count further down is placed relative to this
    // button.
    strategyItem_ = eng::MenuItemImage::create("strategy.png", "strategy_0.png",
                                               [this](eng::Ref* s) { raiderCallbakc(s); });
    strategyItem_->setPosition(450, 590);
    eng::Menu* strategyMenu = eng::Menu::create(strategyItem_.get());
    strategyMenu->setPosition(0, 0);
    addChild(strategyMenu, 100);

    getMessageNode()->setContentSize(eng::Size(200, 100));
    getMessageNode()->setPosition(win.width - 200, win.height - 200);
    addChild(getMessageNode(), 0);

    ShareLayer* share = ShareLayer::create();
    share->setMode(2);
    setShareLayer(share);
    addChild(share, 100);

    eng::LabelTTF* coins = eng::LabelTTF::create(std::to_string(config()->getScore()), kFont, 30);
    coins->setColor(eng::Color3B(255, 255, 255));
    coins->setPosition(115, 587);
    setScore(coins);
    addChild(coins, 2);
    addPlate("coin_plate.png", coins->getPosition(), 1);

    auto* tip = eng::MenuItemImage::create("tip_20-money-1.png", "tip_20-money-2.png",
                                           [this](eng::Ref* s) { messageCallback(s); });
    tip->setPosition(230, 590);
    auto* skip = eng::MenuItemImage::create("pass-100-money-1.png", "pass-100-money-2.png",
                                            [this](eng::Ref* s) { skipCallback(s); });
    skip->setPosition(340, 590);
    auto* pause =
        eng::MenuItemImage::create("pause-1.png", "pause-2.png", [this](eng::Ref* s) { menuCallback(s); });
    pause->setPosition(win.width - 70, win.height - 55);
    eng::Menu* buttons = eng::Menu::create(tip, skip, pause);
    buttons->setPosition(0, 0);
    addChild(buttons, 0);

    eng::LabelTTF* walkthroughs =
        eng::LabelTTF::create(std::to_string(config()->getStrategyLeft()), kFont, 30);
    walkthroughs->setColor(eng::Color3B(255, 255, 255));
    // Offset from the button at (450, 590), which puts the count at (477, 620); move the button
    // and the count and its plate follow.
    walkthroughs->setPosition(strategyItem_->getPosition() + eng::Vec2(27, 30));
    setStrategyTTF(walkthroughs);
    // Both depths are taken from the button's menu, added at 100: the plate lands at 150 and the
    // count at 200, so the number is drawn over the plate and the plate over the button.
    addChild(walkthroughs, strategyMenu->getZOrder() + 100);
    addPlate("strategy_badge.png", walkthroughs->getPosition(), strategyMenu->getZOrder() + 50);
}

// A dark plate under a white count, so it reads on every level's background.
void PanelLayer::addPlate(const char* frame, eng::Vec2 at, int depth) {
    eng::Sprite* plate = eng::Sprite::createWithSpriteFrameName(frame);
    plate->setPosition(at);
    addChild(plate, depth);
}

void PanelLayer::refreshScore() {
    if (getScore()) getScore()->setString(std::to_string(config()->getScore()));
}

void PanelLayer::refreshStrategy() {
    if (getStrategyTTF()) getStrategyTTF()->setString(std::to_string(config()->getStrategyLeft()));
}

// The frame keeps its tag until removeMessage clears the node, so this stays true through the
// fades as well, about five seconds for each tip.
bool PanelLayer::tipShown() const {
    return getMessageNode()->getChildByTag(kTipFrameTag) != nullptr;
}

void PanelLayer::showMessage(const std::string& text) {
    if (tipShown()) return;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    // Near the left edge of the screen whatever its aspect ratio.
    float shift = (1.5f - win.width / win.height) * 300;

    eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("tip-1.png");
    frame->setScaleX(1.3f);
    // At 960x640 the shift is 0 and x is -500. At 1136x640 the ratio is 1.775, so the shift is
    // -82.5 and x is about -674, further left within a node that itself hangs from the right edge.
    frame->setPosition(-500 * win.width / 960 + shift, 0);
    getMessageNode()->addChild(frame, 0, kTipFrameTag);
    // Frame and label both start transparent, so neither flashes at full strength before its
    // fade-in begins.
    frame->setOpacity(0);

    eng::LabelTTF* label = eng::LabelTTF::create(text, kFont, 28, eng::Size(215, 0), eng::TextHAlign::Center,
                                                 eng::TextVAlign::Center);
    label->setColor(eng::Color3B(127, 104, 103));
    label->setPosition(-515 * win.width / 960 + shift, 0);
    getMessageNode()->addChild(label);
    label->setOpacity(0);

    frame->runAction(
        eng::Sequence::create(eng::FadeIn::create(1), eng::DelayTime::create(3), eng::FadeOut::create(1)));
    // Runs in step with the frame: 1 + 3 + 1 seconds. Only the label carries the closing call, as
    // removeMessage takes both nodes away at once; change the timings together or the frame is cut
    // off or outlives its text.
    label->runAction(eng::Sequence::create(eng::FadeIn::create(1), eng::DelayTime::create(3),
                                           eng::FadeOut::create(1),
                                           eng::CallFunc::create([this] { removeMessage(); })));
}

void PanelLayer::removeMessage() {
    getMessageNode()->removeAllChildren(true);
}

// Clearing the reference matters as much as removing the child: while it is set, raiderCallbakc
// opens nothing. Calling this with no dialog open does no harm.
void PanelLayer::removeRaider() {
    if (RaidersLayer* dialog = getRaidersLayer()) removeChild(dialog, true);
    setRaidersLayer(nullptr);
}

// The stored reference keeps a second press from stacking another dialog, and such a press makes
// no click either.
void PanelLayer::raiderCallbakc(eng::Ref*) {
    if (getRaidersLayer()) return;
    RaidersLayer* dialog = RaidersLayer::create();
    dialog->setOpenerCode(1);
    setRaidersLayer(dialog);
    addChild(dialog, 100);
    VoiceUtil::playEffect(kClick);
}

// Sells the first text in the level's list and then drops it, so the next press sells the one
// after. With no level or an empty list the player gets the "no_msg" text free of charge.
void PanelLayer::messageCallback(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    // Must come before any payment: showMessage ignores a text while another is up, so the coins
    // would buy nothing.
    if (tipShown()) return;
    GameScene* level = levelScene();
    eng::Array* messages = level ? level->getMessages() : nullptr;
    bool selling = messages && !messages->empty();
    std::string tip;
    if (selling) {
        if (config()->getScore() < kTipPrice) {
            tooFewCoins();
            return;
        }
        auto* text = dynamic_cast<eng::String*>(messages->objectAtIndex(0));
        // Copied into a string of its own, so the text does not depend on the list entry removed
        // at the end.
        tip = text ? text->getString() : std::string();
        config()->addScore(-kTipPrice);
        CommonInterface::statisticalTips();
    } else {
        tip = Utils::getString("Common", "no_msg");
    }
    showMessage(tip);
    if (selling) messages->removeObjectAtIndex(0);
}

void PanelLayer::skipCallback(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    GameScene* level = levelScene();
    // Whatever the level's endings are doing, the coins alone decide; only a
    // level already won is not skipped, which would take the coins for nothing.
    if (!level || level->getPGameWin()) return;
    // A balance equal to the price is enough and leaves 0. Short of it, the level plays on
    // unchanged.
    if (config()->getScore() >= kSkipPrice) {
        config()->addScore(-kSkipPrice);
        level->gameWin(nullptr, "Common,skip");
        config()->setIsPass(true);
        CommonInterface::statisticalSkip();
    } else {
        tooFewCoins();
    }
}

void PanelLayer::menuCallback(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    if (GameScene* level = levelScene()) level->showMenu();
}
