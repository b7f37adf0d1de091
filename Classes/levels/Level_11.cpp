/*
 * Runs two mirrored sides, each with a horse, a rider and a bubble, and wins when the two bubbles'
 * boxes overlap. A tap leads through blow, the side's showBubble method, floatBubble and the reset
 * that readies the side again, each stage started from the previous action sequence. Meanwhile
 * update compares the boxes every frame. The busy flag spans the whole cycle and blocks further
 * taps, while the popped flag, set when the float ends, keeps a burst bubble from counting.
 */
#include "Level_11.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kBlowFrameSeconds = 0.36f;
constexpr float kPopFrameSeconds = 0.25f;
constexpr float kMergeFrameSeconds = 0.3025f;
constexpr float kFloatSeconds = 1.0f, kBubbleStartScale = 0.4f;
constexpr int kHeartZ = 2;

// The homes are functions because set-up and resetSide both need them: each float has to start
// from the same point.
eng::Vec2 leftHome(const eng::Vec2& c) {
    return c + eng::Vec2(-240, -43);
}
eng::Vec2 rightHome(const eng::Vec2& c) {
    return c + eng::Vec2(130, -8);
}

// Takes four pairs of angle and seconds. The angles are absolute, so repeating them adds up no
// drift.
eng::Action* rockForever(float a, float a1, float b, float b1, float c, float c1, float d, float d1) {
    return eng::RepeatForever::create(
        eng::Sequence::create(eng::RotateTo::create(a1, a), eng::RotateTo::create(b1, b),
                              eng::RotateTo::create(c1, c), eng::RotateTo::create(d1, d)));
}
}  // namespace

// ---- set-up -------------------------------------------------------------------

void Level_11::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_26.png", c);
    Utils::playAnimation(addActor("ferris26_1.png", c + eng::Vec2(-282, 183)),
                         {"ferris26_2.png", "ferris26_1.png"}, 0.25f, -1);
    Utils::playAnimation(addActor("star26_1.png", c + eng::Vec2(0, 254)), {"star26_2.png", "star26_1.png"},
                         0.25f, -1);

    pieces_.leftHorse = addActor("horse26.png", c + eng::Vec2(-280, -120));
    pieces_.leftHorse->setFlipX(true);
    pieces_.leftHorse->runAction(rockForever(9, 0.4f, 0, 0.4f, -7, 0.4f, 0, 0.4f));
    pieces_.boy = eng::Sprite::createWithSpriteFrameName("boy26.png");
    pieces_.boy->setPosition(137, 173);
    // A child of the horse, so he rocks with it; his position is in the horse's coordinates, not
    // the scene's.
    pieces_.leftHorse->addChild(pieces_.boy);

    pieces_.rightHorse = addActor("horse26.png", c + eng::Vec2(280, -120));
    // This cycle lasts 1.9 s against 1.6 s for the left horse, so the two do not rock in step.
    pieces_.rightHorse->runAction(rockForever(-8, 0.5f, 0, 0.4f, 6, 0.5f, 0, 0.5f));
    pieces_.girl = eng::Sprite::createWithSpriteFrameName("girl26.png");
    pieces_.girl->setPosition(170, 174);
    pieces_.rightHorse->addChild(pieces_.girl);

    pieces_.leftBubble = addActor("bubble26.png", leftHome(c));
    pieces_.leftBubble->setScale(kBubbleStartScale);
    pieces_.leftBubble->setVisible(false);
    pieces_.rightBubble = addActor("bubble26.png", rightHome(c));
    pieces_.rightBubble->setScale(kBubbleStartScale);
    pieces_.rightBubble->setVisible(false);

    scheduleUpdate();
}

// ---- blowing ------------------------------------------------------------------------

Level_11::Side Level_11::leftSide() {
    // The flags are passed as pointers into pieces_, so writing through a Side changes the level's
    // own state even though the Side itself is a short-lived copy.
    return {pieces_.boy,         pieces_.leftBubble, &pieces_.leftBusy,
            &pieces_.leftPopped, "boy26.png",        {"boy26_1.png", "boy26_2.png"}};
}

Level_11::Side Level_11::rightSide() {
    return {pieces_.girl,         pieces_.rightBubble, &pieces_.rightBusy,
            &pieces_.rightPopped, "girl26.png",        {"girl26_1.png", "girl26_2.png"}};
}

void Level_11::onTouchEnded(eng::Touch* touch) {
    // Two separate tests, not an else, so one side being busy never blocks the other.
    if (checkTouch(touch, pieces_.leftHorse, 0, 0) && !pieces_.leftBusy)
        blow(leftSide(), &Level_11::showBubbleLeft);
    if (checkTouch(touch, pieces_.rightHorse, 0, 0) && !pieces_.rightBusy)
        blow(rightSide(), &Level_11::showBubbleRight);
}

// The callback captures the method pointer but not the side, which is a temporary of the caller
// and is gone long before the frames end.
void Level_11::blow(const Side& side, void (Level_11::*then)()) {
    *side.busy = true;
    *side.popped = false;
    VoiceUtil::playEffect("common_click6.mp3");
    // The last float ended in a FadeOut to 0, and resetSide does not restore the opacity.
    side.bubble->setOpacity(255);
    side.rider->runAction(eng::Sequence::create(
        Utils::createFramesAnimate({side.blowFrames[0], side.blowFrames[1]}, kBlowFrameSeconds),
        eng::CallFunc::create([this, then] { (this->*then)(); })));
}

void Level_11::floatBubble(eng::Sprite* bubble, const eng::Vec2& end, const eng::Vec2& control2, int side,
                           void (Level_11::*reset)()) {
    bubble->setVisible(true);
    // The first control point is the start itself, so the second alone bends the path. It lies at
    // the home's height below the end point: the left bubble leaves (-240, -43) sideways towards
    // (-20, -43), then rises to (-20, 50).
    eng::BezierConfig path{end, bubble->getPosition(), control2};
    // The popped mark is set before the bursting frames, so a bubble can meet the other during its
    // one second of floating but not while it breaks or fades.
    bubble->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::BezierTo::create(kFloatSeconds, path),
                           eng::ScaleTo::create(kFloatSeconds, 1.0f)),
        eng::CallFuncN::create([this, side](eng::Node* n) { playBrokenEffect(n, side); }),
        Utils::createFramesAnimate({"bubble26_broken_1.png", "bubble26_broken_2.png"}, kPopFrameSeconds),
        eng::FadeOut::create(0.2f), eng::CallFunc::create([this, reset] { (this->*reset)(); })));
}

void Level_11::showBubbleLeft() {
    const eng::Vec2 c = center();
    floatBubble(pieces_.leftBubble, c + eng::Vec2(-20, 50), c + eng::Vec2(-20, -43), kLeftSide,
                &Level_11::bubbleLeftCallBack);
}

void Level_11::showBubbleRight() {
    const eng::Vec2 c = center();
    floatBubble(pieces_.rightBubble, c + eng::Vec2(20, 58), c + eng::Vec2(20, -8), kRightSide,
                &Level_11::bubbleRightCallBack);
}

void Level_11::playBrokenEffect(eng::Node*, int side) {
    VoiceUtil::playEffect("common_click2.mp3");
    (side == kLeftSide ? pieces_.leftPopped : pieces_.rightPopped) = true;
}

// Makes a side ready for another tap. The popped flag stays set until the next blow. After a win
// busy stays true as well, so the horse no longer answers.
void Level_11::resetSide(const Side& side, const eng::Vec2& home) {
    showFrame(side.rider, side.restFrame);
    // "Unless won": the bubbles that met stay as they merged.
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
    // A single popped bubble rules out the meeting, so the taps must be close enough in time for
    // both floats to overlap.
    if (pieces_.leftPopped || pieces_.rightPopped) return;
    if (!pieces_.leftBubble->boundingBox().intersectsRect(pieces_.rightBubble->boundingBox())) return;

    if (!win()) return;
    stopTouchAndCountdown();
    // The floats are not stopped here and the boxes may go on overlapping, so the check itself has
    // to end.
    unscheduleUpdate();
    VoiceUtil::playEffect("pao_peng.mp3");
    // Hiding is enough: the float sequences still run to their end, but they show the bubble just
    // once, at their start.
    pieces_.leftBubble->setVisible(false);
    pieces_.rightBubble->setVisible(false);
    showFrame(pieces_.boy, "boy26.png");
    showFrame(pieces_.girl, "girl26.png");

    eng::Sprite* merged = addActor("bubble26_1.png", center() + eng::Vec2(0, 50));
    merged->runAction(eng::Sequence::create(
        Utils::createFramesAnimate(
            {"bubble26_2.png", "bubble26_3.png", "bubble26_2.png", "bubble26_3.png", "bubble26_4.png"},
            kMergeFrameSeconds),
        eng::CallFunc::create([this] { showHeart(); })));
}

void Level_11::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    // The class name is required, since this class's own showHeart hides the inherited one that
    // takes options.
    GameScene::showHeart({.frame = "bubble26_5.png",
                          .position = center() + eng::Vec2(5, 50),
                          .z = kHeartZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}
