/*
 * Runs the beach couple as two pose numbers that taps change and update() watches. onTouchBegan()
 * tests its targets in a fixed order, coconut, hands, bodies, props, and the first hit takes the
 * touch. When both poses reach kHeartPose, update() claims the win and raises the heart; a tap on
 * the coconut loses, and its fall leads through touchGirl() to the game over. Either ending stops
 * touches and countdown before its animation starts.
 */
#include "Level_7.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
// The pose number is the index here, so entry 2 has to stay the picture for kHeartPose.
const std::array<const char*, 3> kBoyFrames{"boy_1.png", "boy_2.png", "boy_3.png"};
const std::array<const char*, 3> kGirlFrames{"girl_1.png", "girl_2.png", "girl_3.png"};
constexpr int kHeartZ = 7;
constexpr float kCoconutBoxGrowth = -0.4f;

void show(eng::Sprite* sprite, const char* frame) {
    sprite->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName(frame));
}
}  // namespace

// ---- set-up -------------------------------------------------------------------

void Level_7::initScene() {
    const eng::Vec2 c = center();
    addActor("seabeach_bg.png", c);
    pieces_.boy = addActor(kBoyFrames[pieces_.boyPose], c + eng::Vec2(-5, -101));
    pieces_.girl = addActor(kGirlFrames[pieces_.girlPose], c + eng::Vec2(124, -121));
    pieces_.boat = addActor("ship_1.png", c + eng::Vec2(-150, -10));
    pieces_.swimRing = addActor("swim_ring.png", c + eng::Vec2(258, -152));
    pieces_.starfish = addActor("starfish_1.png", c + eng::Vec2(297, -238));
    pieces_.starfish2 = addActor("starfish_2.png", c + eng::Vec2(510, -211));
    pieces_.coconut = addActor("coconut.png", c + eng::Vec2(294, 141));
    scheduleUpdate();
}

// ---- taps -----------------------------------------------------------------------

bool Level_7::isInside(eng::Touch* touch, const eng::Vec2& point, float dx, float dy) const {
    // The edges don't count: kBoyHand at x -49 with a reach of 30 takes x offsets between -79 and
    // -19 from the centre, but neither of those two.
    const eng::Vec2& p = touch->getLocation();
    return point.x - dx < p.x && p.x < point.x + dx && point.y - dy < p.y && p.y < point.y + dy;
}

bool Level_7::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 c = center();

    eng::Rect coconutBox =
        Utils::shrinkRect(pieces_.coconut->boundingBox(), kCoconutBoxGrowth, kCoconutBoxGrowth);
    // The touch ends here even when the coconut is already moving or down, so it can't also turn a
    // figure or start a prop behind it.
    if (coconutBox.containsPoint(touch->getLocation())) {
        if (pieces_.coconut->numberOfRunningActions() == 0 &&
            pieces_.coconut->getUserData() != kCoconutFallen)
            dropCoconut();
        return true;
    }
    // Only pose 0 turns into the half heart. In pose 1 or 2 a tap on the hand goes on to the body
    // test below, which can bring the figure back to 0 for another try.
    if (isInside(touch, c + kBoyHand, kHandReach, kHandReach) && pieces_.boyPose == 0) {
        VoiceUtil::playEffect("beach_change.mp3");
        pieces_.boyPose = kHeartPose;
        show(pieces_.boy, kBoyFrames[pieces_.boyPose]);
        return true;
    }
    if (isInside(touch, c + kGirlHand, kHandReach, kHandReach) && pieces_.girlPose == 0) {
        VoiceUtil::playEffect("beach_change.mp3");
        pieces_.girlPose = kHeartPose;
        show(pieces_.girl, kGirlFrames[pieces_.girlPose]);
        return true;
    }
    if (checkTouch(touch, pieces_.boy, 0, 0) && pieces_.boy->numberOfRunningActions() == 0) {
        cyclePose(pieces_.boy, pieces_.boyPose, kBoyFrames);
        return true;
    }
    if (checkTouch(touch, pieces_.girl, 0, 0) && pieces_.girl->numberOfRunningActions() == 0) {
        cyclePose(pieces_.girl, pieces_.girlPose, kGirlFrames);
        return true;
    }
    for (eng::Sprite* prop : {pieces_.swimRing.get(), pieces_.starfish.get(), pieces_.boat.get()}) {
        if (checkTouch(touch, prop, 0, 0) && prop->numberOfRunningActions() == 0) {
            jump(prop);
            return true;
        }
    }
    return true;
}

void Level_7::cyclePose(eng::Sprite* figure, int& pose, const std::array<const char*, 3>& frames) {
    // 0 goes to 1, 1 to 0, and kHeartPose also to 0, since 2 + 1 exceeds 1. A body tap can
    // therefore undo a half heart but never make one.
    pose = pose + 1 > 1 ? 0 : pose + 1;
    VoiceUtil::playEffect("beach_change.mp3");
    show(figure, frames[pose]);
}

void Level_7::jump(eng::Sprite* prop) {
    VoiceUtil::playEffect("beach_up.mp3");
    // The zero offset brings the prop back to where it started.
    prop->runAction(eng::JumpBy::create(0.5f, eng::Vec2(0, 0), 30, 1));
}

// ---- the coconut ------------------------------------------------------------------

void Level_7::dropCoconut() {
    lose();
    stopTouchAndCountdown();
    VoiceUtil::playEffect("box_fall.mp3");
    pieces_.coconut->setUserData(kCoconutFallen);

    // The landing level: for a girl 200 high, 80 below her position. The coconut first drops to it
    // in its own column, then takes two turning hops across to her x, and only then does
    // touchGirl() run.
    const float below = 0.4f * pieces_.girl->getContentSize().height;
    const eng::Vec2 girlAt = pieces_.girl->getPosition();
    pieces_.coconut->runAction(eng::Sequence::create(
        eng::EaseOut::create(
            eng::MoveTo::create(1.0f, eng::Vec2(pieces_.coconut->getPosition().x, girlAt.y - below)), 0.2f),
        eng::Spawn::create(eng::JumpTo::create(0.8f, girlAt + eng::Vec2(0, -below), 50, 2),
                           eng::RotateTo::create(0.8f, 400)),
        eng::CallFunc::create([this] { touchGirl(); })));
}

void Level_7::touchGirl() {
    VoiceUtil::playEffect("beach_screem.mp3");
    pieces_.girl->stopAllActions();
    pieces_.girl->runAction(eng::Sequence::create(
        Utils::createFramesAnimate({"girl_4.png"}, 0.01f), eng::DelayTime::create(0.2f),
        Utils::createFramesAnimate({"girl_5.png"}, 0.09f), eng::DelayTime::create(1.0f),
        eng::CallFunc::create([this] { gameOver(pieces_.girl, "Level_7,over_Text_1"); })));
}

// ---- the heart ----------------------------------------------------------------------

void Level_7::update(float) {
    // win() stands last, so it is asked only once both halves are up; if it refuses, the next
    // frame asks again.
    if (pieces_.boyPose != kHeartPose || pieces_.girlPose != kHeartPose || !win()) return;
    stopTouchAndCountdown();
    unscheduleUpdate();
    showHeart();
}

void Level_7::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    GameScene::showHeart({.frame = "love.png",
                          .position = center() + eng::Vec2(72, 0),
                          .z = kHeartZ,
                          .delay = 0.1f,
                          .fillSeconds = 3.0f,
                          .thenSteps = heartbeat(3),
                          .done = [this] { gameWin(this, "Level_7,win_Text_1"); }});
}
