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
    heartFallen_ = false;
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_3::initScene() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 c = center();
    world_ = eng::LayerColor::create(eng::Color4B(155, 155, 155, 155), win.width, win.height + kBelow);
    world_->setPosition(0, -kBelow);
    addChild(world_);

    auto place = [this](const char* frame, const eng::Vec2& at, int z = 0) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
        s->setPosition(at);
        world_->addChild(s, z);
        return s;
    };
    place("bg_03.png", c + eng::Vec2(0, 158.5f));
    box_ = place("box_1.png", c + eng::Vec2(18, 341));
    hook_ = place("hook_1.png", c + eng::Vec2(66, 220));
    hook2_ = place("hook_2.png", c + eng::Vec2(129, 186));

    dark_ = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), win.width, win.height);
    dark_->setPosition(0, kBelow);
    dark_->setOpacity(0);
    world_->addChild(dark_, kDarkZ);

    lamp_ = place("light_1.png", c + eng::Vec2(-235, 317), kLampZ);
    lamp_->setOpacity(0);

    scheduleUpdate();
}

void Level_3::update(float) {
    if (world_->getPositionY() > 0) world_->setPositionY(0);
    if (world_->getPositionY() < -kBelow) world_->setPositionY(-kBelow);
    if (lamp_->getUserData() == kMarked) world_->setPosition(0, -kBelow);
}

// ---- the shake --------------------------------------------------------------------

void Level_3::didAccelerate(const eng::Acceleration& a) {
    if (!(std::fabs(a.y) > kShakeY && std::fabs(a.x) < kShakeOther && std::fabs(a.z) < kShakeOther)) return;

    setAccelerometerEnabled(false);
    box_->setUserData(kMarked);
    VoiceUtil::playEffect("box_fall.mp3");

    std::vector<eng::FiniteTimeAction*> shake;
    for (int i = 0; i < kShakeMoves; ++i)
        shake.push_back(
            eng::MoveBy::create(kShakeStep, eng::Vec2(0, i % 2 == 0 ? -kShakeDistance : kShakeDistance)));
    shake.push_back(eng::MoveBy::create(kShakeStep, eng::Vec2(0, 0)));
    world_->runAction(eng::Sequence::createWithVector(shake));

    const eng::Vec2 floor = center() + eng::Vec2(197, -3);
    box_->runAction(eng::Sequence::create(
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
    heart_ = eng::Sprite::createWithSpriteFrameName("heart.png");
    heart_->setPosition(center() + eng::Vec2(-30, -168));
    world_->addChild(heart_);
    heartFallen_ = true;
}

// ---- touches ----------------------------------------------------------------------

bool Level_3::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    startY_ = world_->getPositionY();
    const eng::Vec2 p = world_->convertTouchToNodeSpace(touch);

    const eng::Rect lampArea = Utils::shrinkRect(lamp_->boundingBox(), -0.3f, -0.3f);
    if (lampArea.containsPoint(p) && lamp_->numberOfRunningActions() == 0 && lose()) {
        VoiceUtil::playEffect("box_light.mp3");
        world_->setPosition(0, 0);
        lamp_->setUserData(kMarked);
        runAction(eng::CallFunc::create([this] { broken(); }));
    }

    if (heartFallen_ && heart_ && heart_->boundingBox().containsPoint(p) &&
        box_->numberOfRunningActions() == 0 && win()) {
        world_->setPositionY(0);
        box_->runAction(eng::CallFunc::create([this] { showHeart(); }));
    }
    return true;
}

void Level_3::onTouchMoved(eng::Touch* touch) {
    const float dy = touch->getDelta().y;
    if (world_->getPositionY() + dy < 315) world_->setPositionY(world_->getPositionY() + dy);
}

void Level_3::onTouchEnded(eng::Touch*) {
    if (std::fabs(world_->getPositionY() - startY_) > kSoundDrag) VoiceUtil::playEffect("touchmove.mp3");
}

// ---- endings ----------------------------------------------------------------------

void Level_3::broken() {
    lamp_->setOpacity(255);
    dark_->setOpacity(150);
    lamp_->runAction(eng::RepeatForever::create(
        Utils::createFramesAnimate({"light_1.png", "light_2.png"}, kLampFrameSeconds)));
    dark_->runAction(
        eng::Sequence::create(eng::Blink::create(0.5f, 5), eng::CallFunc::create([this] { turnBack(); }),
                              eng::DelayTime::create(0.7f),
                              eng::CallFunc::create([this] { gameOver(dark_, "Level_3,over_Text_1"); })));
}

void Level_3::turnBack() {
    lamp_->stopAllActions();
    eng::Sprite* dead = eng::Sprite::createWithSpriteFrameName("light_0.png");
    dead->setPosition(center() + eng::Vec2(-235, 317));
    dead->setScale(1.2f);
    world_->addChild(dead, kDeadLampZ);
}

void Level_3::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    heartBar_ = GameScene::showHeart(
        {.frame = "shine.png",
         .position = center() + eng::Vec2(-30, -168),
         .parent = world_,
         .z = kShineZ,
         .delay = 0.625f,
         .fillSeconds = 5.0f,
         .thenSteps = {eng::ScaleTo::create(0.3f, 1.2f), eng::ScaleTo::create(0.3f, 0.8f),
                       eng::CallFunc::create([this] { moveToCenter(); })},
         .done = [this] { gameWin(heartBar_, "Level_3,win_Text_1"); }});
}

void Level_3::moveToCenter() {
    setPosition(0, 0);
}
