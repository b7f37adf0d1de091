/*
 * Runs a room taller than the screen as one world layer that holds all the pieces: at y = -kBelow
 * its upper part shows, at y = 0 its lower part. Dragging moves that layer and update() brings it
 * back into range each frame. A shake starts the fall of the box, whose action sequence ends in
 * hadFall(), and only from then on can a touch on the heart win. A touch on the lamp loses, and
 * the mark it sets makes update() hold the upper part in view.
 */
#include "Level_3.h"

#include <cmath>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr int kDarkZ = 2, kLampZ = 3, kDeadLampZ = 4, kShineZ = 7;
constexpr int kShakeMoves = 12;
constexpr float kShakeStep = 0.2f, kShakeDistance = 50;
constexpr float kBoxFrameSeconds = 0.01f;
constexpr float kLampFrameSeconds = 0.09f;
// The mark in a sprite's user-data word.
constexpr intptr_t kMarked = 1;
}  // namespace

bool Level_3::init() {
    if (!GameScene::init()) return false;
    setAccelerometerEnabled(true);
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_3::initScene() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 c = center();
    // The pieces are placed in this layer's coordinates, so the box at +341 above centre shows at
    // +24 while the layer sits at -317.
    pieces_.world = eng::LayerColor::create(eng::Color4B(155, 155, 155, 155), win.width, win.height + kBelow);
    pieces_.world->setPosition(0, -kBelow);
    addChild(pieces_.world);

    auto place = [this](const char* frame, const eng::Vec2& at, int z = 0) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
        s->setPosition(at);
        pieces_.world->addChild(s, z);
        return s;
    };
    place("bg_03.png", c + eng::Vec2(0, 158.5f));
    pieces_.box = place("box_1.png", c + eng::Vec2(18, 341));
    pieces_.hook = place("hook_1.png", c + eng::Vec2(66, 220));
    pieces_.hook2 = place("hook_2.png", c + eng::Vec2(129, 186));

    pieces_.dark = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), win.width, win.height);
    // Cancels the room's own offset of -kBelow, so the dark covers the window while the upper part
    // is in view.
    pieces_.dark->setPosition(0, kBelow);
    pieces_.dark->setOpacity(0);
    pieces_.world->addChild(pieces_.dark, kDarkZ);

    pieces_.lamp = place("light_1.png", c + eng::Vec2(-235, 317), kLampZ);
    pieces_.lamp->setOpacity(0);

    scheduleUpdate();
}

void Level_3::update(float) {
    if (pieces_.world->getPositionY() > 0) pieces_.world->setPositionY(0);
    if (pieces_.world->getPositionY() < -kBelow) pieces_.world->setPositionY(-kBelow);
    // Overrides the clamps and the position set in onTouchBegan(), which keeps the lamp, at +317
    // in the room, level with the screen's centre.
    if (pieces_.lamp->getUserData() == kMarked) pieces_.world->setPosition(0, -kBelow);
}

// ---- the shake --------------------------------------------------------------------

void Level_3::didAccelerate(const eng::Acceleration& a) {
    // A mainly vertical jolt counts in either direction: y = -1.5 with x = 0.3 and z = 0.2 passes,
    // the same y with x = 1.0 does not.
    if (!(std::fabs(a.y) > kShakeY && std::fabs(a.x) < kShakeOther && std::fabs(a.z) < kShakeOther)) return;

    // One shake is enough; another would start a second fall and add a second heart.
    setAccelerometerEnabled(false);
    pieces_.box->setUserData(kMarked);
    VoiceUtil::playEffect("box_fall.mp3");

    std::vector<eng::FiniteTimeAction*> shake;
    for (int i = 0; i < kShakeMoves; ++i)
        shake.push_back(
            eng::MoveBy::create(kShakeStep, eng::Vec2(0, i % 2 == 0 ? -kShakeDistance : kShakeDistance)));
    shake.push_back(eng::MoveBy::create(kShakeStep, eng::Vec2(0, 0)));
    pieces_.world->runAction(eng::Sequence::createWithVector(shake));

    const eng::Vec2 floor = center() + eng::Vec2(197, -3);
    // A second of waiting, then a two-second bouncing fall with the frames changing from 0.2
    // seconds into it. hadFall() comes last, so no heart exists before the box has landed.
    pieces_.box->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.0f),
        eng::Spawn::create(
            eng::EaseBounceOut::create(eng::MoveTo::create(2.0f, floor)),
            eng::Sequence::create(
                eng::DelayTime::create(0.2f),
                Utils::createFramesAnimate({"box_2.png", "box_3.png", "box_4.png"}, kBoxFrameSeconds))),
        Utils::createFramesAnimate({"box_5.png"}, kBoxFrameSeconds),
        eng::CallFunc::create([this] { hadFall(); })));
}

void Level_3::hadFall() {
    pieces_.heart = eng::Sprite::createWithSpriteFrameName("heart.png");
    pieces_.heart->setPosition(center() + eng::Vec2(-30, -168));
    pieces_.world->addChild(pieces_.heart);
    pieces_.heartFallen = true;
}

// ---- touches ----------------------------------------------------------------------

bool Level_3::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    startY_ = pieces_.world->getPositionY();
    const eng::Vec2 p = pieces_.world->convertTouchToNodeSpace(touch);

    // Negative factors widen the rectangle. The lamp takes touches while still invisible, since
    // opacity does not change its bounding box.
    const eng::Rect lampArea = Utils::shrinkRect(pieces_.lamp->boundingBox(), -0.3f, -0.3f);
    if (lampArea.containsPoint(p) && pieces_.lamp->numberOfRunningActions() == 0) {
        lose();
        stopTouchAndCountdown();
        VoiceUtil::playEffect("box_light.mp3");
        pieces_.world->setPosition(0, 0);
        pieces_.lamp->setUserData(kMarked);
        runAction(eng::CallFunc::create([this] { broken(); }));
    }

    if (pieces_.heartFallen && pieces_.heart && pieces_.heart->boundingBox().containsPoint(p) &&
        pieces_.box->numberOfRunningActions() == 0 && win()) {
        stopTouchAndCountdown();
        pieces_.world->setPositionY(0);
        pieces_.box->runAction(eng::CallFunc::create([this] { showHeart(); }));
    }
    return true;
}

// Moves the room at once and leaves the range to update(): from y = -10 a drag of +40 gives 30,
// which the next frame sets back to 0.
void Level_3::onTouchMoved(eng::Touch* touch) {
    const float dy = touch->getDelta().y;
    if (pieces_.world->getPositionY() + dy < 315)
        pieces_.world->setPositionY(pieces_.world->getPositionY() + dy);
}

void Level_3::onTouchEnded(eng::Touch*) {
    if (std::fabs(pieces_.world->getPositionY() - startY_) > kSoundDrag)
        VoiceUtil::playEffect("touchmove.mp3");
}

// ---- endings ----------------------------------------------------------------------

void Level_3::broken() {
    pieces_.lamp->setOpacity(255);
    pieces_.dark->setOpacity(150);
    pieces_.lamp->runAction(eng::RepeatForever::create(
        Utils::createFramesAnimate({"light_1.png", "light_2.png"}, kLampFrameSeconds)));
    // Runs on the dark because turnBack() stops all of the lamp's actions and would cut off a
    // sequence running there. gameOver() comes after 0.5 + 0.7 = 1.2 seconds.
    pieces_.dark->runAction(eng::Sequence::create(
        eng::Blink::create(0.5f, 5), eng::CallFunc::create([this] { turnBack(); }),
        eng::DelayTime::create(0.7f),
        eng::CallFunc::create([this] { gameOver(pieces_.dark, "Level_3,over_Text_1"); })));
}

void Level_3::turnBack() {
    pieces_.lamp->stopAllActions();
    eng::Sprite* dead = eng::Sprite::createWithSpriteFrameName("light_0.png");
    dead->setPosition(center() + eng::Vec2(-235, 317));
    dead->setScale(1.2f);
    pieces_.world->addChild(dead, kDeadLampZ);
}

void Level_3::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    // The room is the parent, so the bar's position is in room coordinates, the same spot where
    // the fallen heart lies.
    pieces_.heartBar = GameScene::showHeart(
        {.frame = "shine.png",
         .position = center() + eng::Vec2(-30, -168),
         .parent = pieces_.world,
         .z = kShineZ,
         .delay = 0.625f,
         .fillSeconds = 5.0f,
         .thenSteps = {eng::ScaleTo::create(0.3f, 1.2f), eng::ScaleTo::create(0.3f, 0.8f),
                       eng::CallFunc::create([this] { moveToCenter(); })},
         .done = [this] { gameWin(pieces_.heartBar, "Level_3,win_Text_1"); }});
}

void Level_3::moveToCenter() {
    setPosition(0, 0);
}
