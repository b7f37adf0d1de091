#include "Level_13.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr const char* kSection = "Level_13";
constexpr int kHeartZ = 2;
}  // namespace

bool Level_13::init() {
    if (!GameScene::init()) return false;
    appleHome_ = center() + eng::Vec2(-8, -101);
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_13::initScene() {
    const eng::Vec2 c = center();
    addActor("NO.13_apple.png", c);
    boy_ = addActor("boy.png", c + eng::Vec2(-56, 129));
    person_ = addActor("person_0.png", c + eng::Vec2(126, 73));
    apple_ = addActor("apple_1.png", appleHome_);
    apple_->setUserData(kIdle);
    bear_ = addActor("bear.png", c + eng::Vec2(-246, 271));
    blush_ = addActor("blush_1.png", c + eng::Vec2(-39, 168));
    blush_->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"blush_2.png", "blush_1.png"}, 0.25f)));
    fruit_ = addActor("fruit.png", c + eng::Vec2(-129, -105));
    hamburger_ = addActor("hamburger.png", c + eng::Vec2(314, -121));
    bottle_ = addActor("bottle.png", c + eng::Vec2(-24, -189));
    cake_ = addActor("cake.png", c + eng::Vec2(89, -53));
    tool_ = addActor("tool.png", c + eng::Vec2(147, -141));
}

// ---- touches --------------------------------------------------------------------

bool Level_13::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    if (checkTouch(touch, apple_, 0, 0) && apple_->getUserData() == kIdle) {
        apple_->setUserData(kPressed);
        return true;
    }
    // Where two items overlap, the one earlier in this list vanishes.
    for (eng::Sprite* item : {hamburger_.get(), cake_.get(), bottle_.get(), tool_.get(), fruit_.get()}) {
        if (!checkTouch(touch, item, 0, 0)) continue;
        VoiceUtil::playEffect("apple_disappear.mp3");
        item->setVisible(false);
        item->runAction(eng::CallFuncN::create([this](eng::Node* n) { cry(n); }));
        break;
    }
    return true;
}

void Level_13::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    // Only a release of the apple hands it over: a tap elsewhere on the right
    // must not win the level.
    if (apple_->getUserData() != kPressed) return;
    apple_->setUserData(kIdle);
    if (convertTouchToNodeSpace(touch).x - appleHome_.x > kHandOver && win()) {
        VoiceUtil::playEffect("apple_change.mp3");
        showFrame(apple_, "apple_2.png");
        unscheduleAllSelectors();
        apple_->runAction(eng::CallFunc::create([this] { showHeart(); }));
    }
}

// ---- endings ----------------------------------------------------------------------

void Level_13::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    heartFill_ = GameScene::showHeart({.frame = "heart_1.png",
                                       .position = appleHome_ + eng::Vec2(0, -21),
                                       .z = kHeartZ,
                                       .fillSeconds = 3.0f,
                                       .thenSteps = shrinkAndGrow(0.8f, 1.0f, 1.7f),
                                       .done = [this] { gameWin(heartFill_, "Level_13,win_text_1"); }});
    heart_ = heartFill_->getSprite();
}

void Level_13::cry(eng::Node*) {
    if (!lose()) return;
    VoiceUtil::playEffect("heart_cry.mp3");
    unscheduleAllSelectors();
    blush_->setVisible(false);

    boy_->runAction(eng::Sequence::create(eng::DelayTime::create(0.9f),
                                          Utils::createFramesAnimate({"boy_0.png"}, 0.09f)));

    std::vector<std::string> sobbing;
    for (int i = 0; i < 21; ++i) {
        sobbing.push_back("person_1.png");
        sobbing.push_back("person_2.png");
    }
    person_->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f),
        eng::Spawn::create(Utils::createFramesAnimate(sobbing, 0.09f),
                           eng::Place::create(person_->getPosition() + eng::Vec2(50, 0)),
                           eng::CallFunc::create([this] { labelAppear(); })),
        eng::CallFunc::create([this] { gameOver(person_, "Level_13,over_Text_1"); })));
}

void Level_13::labelAppear() {
    eng::LabelTTF* line = eng::LabelTTF::create(Utils::getString(kSection, "text_1"), "fzktjt.ttf", 40);
    line->setColor(eng::Color3B(0, 0, 0));
    line->setPosition(center() + eng::Vec2(245, 210));
    line->setOpacity(0);
    addChild(line, 0, kLineTag);
    line->runAction(eng::FadeIn::create(0.3f));
}
