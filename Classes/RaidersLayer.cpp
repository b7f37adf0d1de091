/*
 * Runs a walkthrough dialog with two pages, an offer and the text, both built at once and switched
 * by visibility. menuUse shows the text at once for a level already paid for, otherwise takes one
 * walkthrough and records the level. Those records are bits of one stored integer, so they outlast
 * the dialog. The director, the sound and the pause flag are held from onEnter to onExit.
 */
#include "RaidersLayer.h"

#include "GameConfig.h"
#include "GameScene.h"
#include "LevelControler.h"
#include "PanelLayer.h"
#include "SurfaceLayer.h"
#include "Utils.h"
#include "VoiceUtil.h"

namespace {
const char* const kClick = "common_click3.mp3";
const char* const kFont = "fzktjt.ttf";
const eng::Color3B kTextColour(251, 247, 191);

int bitOf(int tag) {
    // Tag 3 gives 8. A tag outside 0 to 31 gives 0, which stands for no level, and the unsigned 1
    // keeps the shift for tag 31 defined.
    return (tag >= 0 && tag < 32) ? static_cast<int>(1u << tag) : 0;
}
int lookedBits() {
    // The default of 1 has bit 0 set, so with nothing stored the level with tag 0 counts as
    // already paid for.
    return eng::UserDefault::shared().getIntegerForKey(RaidersLayer::kLookedKey, 1);
}
}  // namespace

RaidersLayer* RaidersLayer::create() {
    return eng::makeAutoreleased<RaidersLayer>();
}

bool RaidersLayer::init() {
    if (!ModalLayer::init()) return false;
    setShow_strategy_left(nullptr);
    return true;
}

void RaidersLayer::lookStrategy(int tag) {
    eng::UserDefault& store = eng::UserDefault::shared();
    // From a stored 1, tag 3 makes 1 | 8 = 9. Recording a level twice changes nothing, nor does a
    // tag without a bit.
    store.setIntegerForKey(kLookedKey, lookedBits() | bitOf(tag));
    store.flush();
}

bool RaidersLayer::isLookStrategy(int tag) {
    int bit = bitOf(tag);
    // With 9 stored, tag 3 matches bit 8 and tag 2 with bit 4 does not. The test for 0 makes a tag
    // without a bit count as not looked at.
    return bit != 0 && (lookedBits() & bit) != 0;
}

void RaidersLayer::onEnter() {
    // The level stands still behind the dialog; touches still arrive.
    eng::Director::getInstance()->pause();
    GameConfig::shareConfig()->setIsPause(true);
    VoiceUtil::pauseBackgroundMusic();
    VoiceUtil::pauseAllEffect();
    ModalLayer::onEnter();
}

void RaidersLayer::onExit() {
    // Undoes each step of onEnter, so the level runs on however the dialog leaves the scene.
    eng::Director::getInstance()->resume();
    GameConfig::shareConfig()->setIsPause(false);
    VoiceUtil::resumeBackgroundMusic();
    VoiceUtil::resumeAllEffect();
    ModalLayer::onExit();
}

void RaidersLayer::onCreateMenu() {
    const eng::Vec2 c = center();
    addChild(SurfaceLayer::create(), 1000);

    offerBackground_ = addPicture("winloss_bg.png", {0, 0}, 1);
    if (getEveryactors()) reorderChild(getEveryactors(), 2);

    eng::LabelTTF* count =
        eng::LabelTTF::create(std::to_string(GameConfig::shareConfig()->getStrategyLeft()), kFont, 40);
    count->setColor(kTextColour);
    count->setScale(1.2f);
    count->setPosition(c + eng::Vec2(-10, -49));
    setShow_strategy_left(count);
    addChild(count, getMenu()->getZOrder());

    useItem_ = addButton("strategy_use_1.png", "strategy_use_2.png", {-126, -122},
                         [this](eng::Ref* s) { menuUse(s); });
    backItem_ = addButton("back-1.png", "back-2.png", {215, 155}, [this](eng::Ref* s) { menuReject(s); });
    const int above = backItem_->getZOrder() + 1;

    textBackground_ = eng::Sprite::createWithSpriteFrameName("winloss_bg.png");
    textBackground_->setPosition(c);
    // The dialog opens on the offer, so the text page's background and close button start hidden.
    textBackground_->setVisible(false);
    addChild(textBackground_, above);

    // The text of the level that owns the panel that opened this dialog.
    std::string text;
    // The parent is the panel and its parent the level. If either is absent, or the level has no
    // text, the page is built with an empty string.
    if (auto* level = getParent() ? dynamic_cast<GameScene*>(getParent()->getParent()) : nullptr)
        if (eng::String* s = level->getStrategyText()) text = s->getString();
    eng::LabelTTF* label = eng::LabelTTF::create(text, kFont, 32, eng::Size(320, 220),
                                                 eng::TextHAlign::Center, eng::TextVAlign::Center);
    label->setColor(kTextColour);
    label->setScale(1.3f);
    label->setPosition(c + eng::Vec2(0, 2));
    setShow_Strategy_Text(label);
    // showText and showOffer do not switch this label. With the back item at depth 0 it lies at 1,
    // behind the batch at 2 and its offer background, and comes into view once that is hidden. It
    // is added after the text background of equal depth so that it draws over it.
    addChild(label, above);

    closeItem_ = addButton("back-1.png", "back-2.png", {215, 155}, [this](eng::Ref* s) { menuClose(s); });
    closeItem_->setVisible(false);
    // The close item shares its place with the back item; the two are shown in turn, one for each
    // page.
    getMenu()->reorderChild(closeItem_, backItem_->getZOrder() + 2);

    prompt_ = eng::Sprite::createWithSpriteFrameName("word_000.png");
    prompt_->setPosition(c + eng::Vec2(22, -53));
    addChild(prompt_, 2);

    character_ = eng::Sprite::createWithSpriteFrameName("people_1.png");
    character_->setPosition(c + eng::Vec2(0, 78));
    addChild(character_, 2);
    character_->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"people_2.png", "people_1.png"}, 0.09f)));
    showingText_ = false;
}

void RaidersLayer::showText() {
    textBackground_->setVisible(true);
    closeItem_->setVisible(true);
    getShow_strategy_left()->setVisible(false);
    offerBackground_->setVisible(false);
    useItem_->setVisible(false);
    backItem_->setVisible(false);
    character_->setVisible(false);
    prompt_->setVisible(false);
    showingText_ = true;
}

void RaidersLayer::showOffer() {
    closeItem_->setVisible(false);
    textBackground_->setVisible(false);
    getShow_strategy_left()->setVisible(true);
    offerBackground_->setVisible(true);
    useItem_->setVisible(true);
    backItem_->setVisible(true);
    character_->setVisible(true);
    prompt_->setVisible(true);
    // The count was written when the dialog was built, and a use since then may have lowered it,
    // so it is read again on the way back.
    getShow_strategy_left()->setString(std::to_string(GameConfig::shareConfig()->getStrategyLeft()));
    showingText_ = false;
}

void RaidersLayer::menuUse(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    int tag = LevelControler::shareControler()->getCurrentLevelTag();
    // A level paid for once opens again without taking another walkthrough, even when none are
    // left.
    if (isLookStrategy(tag)) {
        showText();
        return;
    }
    GameConfig* config = GameConfig::shareConfig();
    if (config->getStrategyLeft() < 1) {
        eng::Host::shared()->messageBox(Utils::getString("Common", "no_strategy_msg"),
                                        Utils::getString("Common", "no_strategy_title"));
        return;
    }
    config->addStrategy(-1);
    // The level is recorded along with the payment, before the text appears. With 1 left the count
    // drops to 0, this level stays open, and the next new one gets the message.
    lookStrategy(tag);
    showText();
}

void RaidersLayer::menuClose(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    showOffer();
}

void RaidersLayer::menuReject(eng::Ref*) {
    VoiceUtil::playEffect(kClick);
    if (openerCode_ != 1) return;
    auto* panel = dynamic_cast<PanelLayer*>(getParent());
    // Removal goes through the panel so that its reference is cleared as well. It comes last
    // because the dialog may be destroyed by it.
    if (panel && panel->getRaidersLayer()) panel->removeRaider();
}
