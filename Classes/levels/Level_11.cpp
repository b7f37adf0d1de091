#include "Level_11.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kBlowFrameSeconds = 0.36f;
constexpr float kPopFrameSeconds = 0.25f;
constexpr float kMergeFrameSeconds = 0.3025f;
constexpr float kFloatSeconds = 1.0f, kBubbleStartScale = 0.4f;
constexpr int kHeartZ = 2;

eng::Vec2 leftHome(const eng::Vec2& c) {
    return c + eng::Vec2(-240, -43);
}
eng::Vec2 rightHome(const eng::Vec2& c) {
    return c + eng::Vec2(130, -8);
}

eng::Action* rockForever(float a, float a1, float b, float b1, float c, float c1, float d, float d1) {
    return eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateTo::create(a1, a), eng::RotateTo::create(b1, b),
                              eng::RotateTo::create(c1, c), eng::RotateTo::create(d1, d)));
}
}  // namespace

bool Level_11::init() {
    if (!GameScene::init()) return false;
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_11::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_26.png", c);
    Utils::playAnimation(addActor("ferris26_1.png", c + eng::Vec2(-282, 183)),
                         {"ferris26_2.png", "ferris26_1.png"}, 0.25f, -1);
    Utils::playAnimation(addActor("star26_1.png", c + eng::Vec2(0, 254)), {"star26_2.png", "star26_1.png"},
                         0.25f, -1);

    leftHorse_ = addActor("horse26.png", c + eng::Vec2(-280, -120));
    leftHorse_->setFlipX(true);
    leftHorse_->runAction(rockForever(9, 0.4f, 0, 0.4f, -7, 0.4f, 0, 0.4f));
    boy_ = eng::Sprite::createWithSpriteFrameName("boy26.png");
    boy_->setPosition(137, 173);
    leftHorse_->addChild(boy_);

    rightHorse_ = addActor("horse26.png", c + eng::Vec2(280, -120));
    rightHorse_->runAction(rockForever(-8, 0.5f, 0, 0.4f, 6, 0.5f, 0, 0.5f));
    girl_ = eng::Sprite::createWithSpriteFrameName("girl26.png");
    girl_->setPosition(170, 174);
    rightHorse_->addChild(girl_);

    leftBubble_ = addActor("bubble26.png", leftHome(c));
    leftBubble_->setScale(kBubbleStartScale);
    leftBubble_->setVisible(false);
    rightBubble_ = addActor("bubble26.png", rightHome(c));
    rightBubble_->setScale(kBubbleStartScale);
    rightBubble_->setVisible(false);

    scheduleUpdate();
}

// ---- blowing ------------------------------------------------------------------------

Level_11::Side Level_11::leftSide() {
    return {boy_, leftBubble_, &leftBusy_, &leftPopped_, "boy26.png", {"boy26_1.png", "boy26_2.png"}};
}

Level_11::Side Level_11::rightSide() {
    return {girl_, rightBubble_, &rightBusy_, &rightPopped_, "girl26.png", {"girl26_1.png", "girl26_2.png"}};
}

bool Level_11::onTouchBegan(eng::Touch* touch) {
    return GameScene::onTouchBegan(touch);
}

void Level_11::onTouchEnded(eng::Touch* touch) {
    if (checkTouch(touch, leftHorse_, 0, 0) && !leftBusy_) blow(leftSide(), &Level_11::showBubbleLeft);
    if (checkTouch(touch, rightHorse_, 0, 0) && !rightBusy_) blow(rightSide(), &Level_11::showBubbleRight);
}

void Level_11::blow(const Side& side, void (Level_11::*then)()) {
    *side.busy = true;
    *side.popped = false;
    VoiceUtil::playEffect("common_click6.mp3");
    side.bubble->setOpacity(255);
    side.rider->runAction(eng::Sequence::create(
        Utils::createFramesAnimate({side.blowFrames[0], side.blowFrames[1]}, kBlowFrameSeconds),
        eng::CallFunc::create([this, then] { (this->*then)(); })));
}

void Level_11::floatBubble(eng::Sprite* bubble, const eng::Vec2& end, const eng::Vec2& control2, int side,
                           void (Level_11::*reset)()) {
    bubble->setVisible(true);
    eng::BezierConfig path{end, bubble->getPosition(), control2};
    bubble->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::BezierTo::create(kFloatSeconds, path),
                           eng::ScaleTo::create(kFloatSeconds, 1.0f)),
        eng::CallFuncN::create([this, side](eng::Node* n) { playBrokenEffect(n, side); }),
        Utils::createFramesAnimate({"bubble26_broken_1.png", "bubble26_broken_2.png"}, kPopFrameSeconds),
        eng::FadeOut::create(0.2f), eng::CallFunc::create([this, reset] { (this->*reset)(); })));
}

void Level_11::showBubbleLeft() {
    const eng::Vec2 c = center();
    floatBubble(leftBubble_, c + eng::Vec2(-20, 50), c + eng::Vec2(-20, -43), kLeftSide,
                &Level_11::bubbleLeftCallBack);
}

void Level_11::showBubbleRight() {
    const eng::Vec2 c = center();
    floatBubble(rightBubble_, c + eng::Vec2(20, 58), c + eng::Vec2(20, -8), kRightSide,
                &Level_11::bubbleRightCallBack);
}

void Level_11::playBrokenEffect(eng::Node*, int side) {
    VoiceUtil::playEffect("common_click2.mp3");
    (side == kLeftSide ? leftPopped_ : rightPopped_) = true;
}

void Level_11::resetSide(const Side& side, const eng::Vec2& home) {
    showFrame(side.rider, side.restFrame);
    if (getOutcome() == Outcome::Won) return;
    *side.busy = false;
    side.bubble->setVisible(false);
    side.bubble->setScale(kBubbleStartScale);
    side.bubble->setPosition(home);
    showFrame(side.bubble, "bubble26.png");
}

void Level_11::bubbleLeftCallBack() {
    resetSide(leftSide(), leftHome(center()));
}

void Level_11::bubbleRightCallBack() {
    resetSide(rightSide(), rightHome(center()));
}

// ---- the meeting ----------------------------------------------------------------------

void Level_11::update(float) {
    if (leftPopped_ || rightPopped_) return;
    if (!leftBubble_->boundingBox().intersectsRect(rightBubble_->boundingBox())) return;

    if (!win()) return;
    unscheduleUpdate();
    VoiceUtil::playEffect("pao_peng.mp3");
    leftBubble_->setVisible(false);
    rightBubble_->setVisible(false);
    showFrame(boy_, "boy26.png");
    showFrame(girl_, "girl26.png");

    eng::Sprite* merged = addActor("bubble26_1.png", center() + eng::Vec2(0, 50));
    merged->runAction(eng::Sequence::create(
        Utils::createFramesAnimate(
            {"bubble26_2.png", "bubble26_3.png", "bubble26_2.png", "bubble26_3.png", "bubble26_4.png"},
            kMergeFrameSeconds),
        eng::CallFunc::create([this] { showHeart(); })));
}

void Level_11::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    GameScene::showHeart({.frame = "bubble26_5.png",
                          .position = center() + eng::Vec2(5, 50),
                          .z = kHeartZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}
