#include "Level_10.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kFrameSeconds = 0.09f;
constexpr intptr_t kMarked = 1;
}  // namespace

bool Level_10::init() {
    if (!GameScene::init()) return false;
    girlPose_ = 0;
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_10::initScene() {
    for (int i = 0; i < 4; ++i) girlFrames_[i] = Utils::frameName("girl_%d.png", i + 1);

    const eng::Vec2 c = center();
    if (!addActor("bg_10.png", c)) return;
    girl_ = addActor(girlFrames_[girlPose_], c + eng::Vec2(-178, 0));
    boy_ = addActor("boy.png", c + eng::Vec2(293, -11));
    tortoise_ = addActor("tortoise.png", c + eng::Vec2(-40, -190));
    ball_ = addActor("ball.png", c + eng::Vec2(-21, -43));
    crab_ = addActor("crab.png", c + eng::Vec2(-288, -160));
    cloud_ = addActor("cloud_1.png", c + eng::Vec2(-132, 261));
    sunglasses_ = addActor("boy_sunglass.png", c + eng::Vec2(293, -11));
    sunglasses_->setOpacity(0);
    heartEyes_ = addActor("boy_heart_1.png", c + eng::Vec2(317, 21));
    heartEyes_->setOpacity(0);
}

// ---- touches ----------------------------------------------------------------------

void Level_10::lookDown() {
    boy_->stopAllActions();
    sunglasses_->setPosition(center() + eng::Vec2(293, -11));
    sunglasses_->setOpacity(0);
    showFrame(boy_, "boy.png");
    boy_->setUserData(0);
}

bool Level_10::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 girlAt = girl_->getPosition();
    const float h = girl_->getContentSize().height;

    if (boy_->getUserData() == kMarked && checkTouch(touch, sunglasses_, 0, 0)) {
        sunglasses_->setUserData(kMarked);
    } else if (checkTouch(touch, boy_, 0, 0) && boy_->getUserData() == 0) {
        VoiceUtil::playEffect("touchmove.mp3");
        boy_->stopAllActions();
        sunglasses_->setPosition(center() + eng::Vec2(317, 21));
        sunglasses_->setOpacity(255);
        showFrame(boy_, "boy_up.png");
        boy_->setUserData(kMarked);
    } else if (checkTouch(touch, boy_, 0, 0) && boy_->getUserData() == kMarked) {
        VoiceUtil::playEffect("touchmove.mp3");
        lookDown();
    } else if (checkTouch(touch, ball_, 0, 0) && ball_->numberOfRunningActions() == 0) {
        VoiceUtil::playEffect("heart_shoes.mp3");
        ball_->stopAllActions();
        ball_->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::EaseElasticInOut::create(eng::MoveTo::create(0.5f, girlAt), 0.3f),
                               eng::RotateTo::create(0.5f, 6500)),
            eng::Spawn::create(eng::JumpBy::create(1.0f, eng::Vec2(100, -120), 100, 2),
                               eng::CallFunc::create([this] { girlCry(); }))));
    } else if (checkTouch(touch, crab_, 0, 0) && crab_->getUserData() == 0) {
        VoiceUtil::playEffect("glass_ticket_move.mp3");
        crab_->setUserData(kMarked);
        crab_->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.5f, girlAt + eng::Vec2(0, -h / 2)),
            eng::Spawn::create(eng::RotateTo::create(0.2f, -90),
                               eng::MoveBy::create(0.5f, eng::Vec2(0, h / 2))),
            eng::Spawn::create(eng::CallFunc::create([this] { girlCry(); }),
                               eng::RotateBy::create(0.5f, -270),
                               eng::JumpBy::create(1.0f, eng::Vec2(180, -120), 100, 1))));
    } else if (checkTouch(touch, tortoise_, 0, 0) && tortoise_->getUserData() == 0) {
        VoiceUtil::playEffect("glass_tortoise_jump.mp3");
        tortoise_->setUserData(kMarked);
        tortoise_->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::JumpTo::create(0.5f, girlAt + eng::Vec2(0, -h / 2 + 30), 100, 1),
                               eng::RotateBy::create(0.5f, -180)),
            eng::Spawn::create(eng::CallFunc::create([this] { girlCry(); }),
                               eng::Sequence::create(
                                   eng::RotateTo::create(0.2f, -150), eng::RotateTo::create(0.2f, -210),
                                   eng::RotateTo::create(0.2f, -150), eng::RotateTo::create(0.2f, -210)))));
    } else if (checkTouch(touch, girl_, 0, 0)) {
        VoiceUtil::playEffect("eye_haha.mp3");
        girlPose_ = (girlPose_ + 1) % 4;
        showFrame(girl_, girlFrames_[girlPose_]);
    }
    return true;
}

void Level_10::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    const bool armed = boy_->getUserData() == kMarked && sunglasses_->getUserData() == kMarked;
    if (armed && !checkTouch(touch, sunglasses_, 0, 0) && win()) {
        VoiceUtil::playEffect("common_cheer.mp3");
        unscheduleAllSelectors();
        sunglasses_->stopAllActions();
        sunglasses_->runAction(eng::MoveBy::create(0.5f, eng::Vec2(-200, -130)));
        std::vector<std::string> frames;
        for (int i = 0; i < 5; ++i) {
            frames.push_back("boy_heart_1.png");
            frames.push_back("boy_heart_2.png");
        }
        heartEyes_->runAction(eng::Sequence::create(
            eng::FadeIn::create(0.1f), Utils::createFramesAnimate(frames, kFrameSeconds),
            eng::DelayTime::create(1.0f),
            eng::CallFunc::create([this] { gameWin(heartEyes_, "Level_10,win_Text_1"); })));
    } else if (armed) {
        lookDown();
    }
    sunglasses_->setUserData(0);
}

// ---- endings ----------------------------------------------------------------------

void Level_10::girlCry() {
    if (!lose()) return;
    VoiceUtil::playEffect("glass_girlScreem.mp3");
    unscheduleUpdate();
    girl_->stopAllActions();
    std::vector<std::string> frames;
    for (int i = 0; i < 12; ++i) {
        frames.push_back("gir_cry1.png");
        frames.push_back("gir_cry2.png");
    }
    girl_->runAction(
        eng::Sequence::create(Utils::createFramesAnimate(frames, kFrameSeconds),
                              eng::CallFunc::create([this] { gameOver(girl_, "Level_10,over_Text_1"); })));
}
