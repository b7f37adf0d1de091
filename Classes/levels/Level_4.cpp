#include "Level_4.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kEnlarge = -0.8f;  // 0.8 of the size added on every side
constexpr int kHeartZ = 2;
}  // namespace

bool Level_4::init() {
    if (!GameScene::init()) return false;
    photoIndex_ = 0;
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_4::initScene() {
    const eng::Vec2 c = center();
    addActor("NO.4_bg.png", c);
    photo_ = addActor(photoFrames_[photoIndex_], c + eng::Vec2(176, 140));
    drive_ = addActor("DVD_1.png", c + eng::Vec2(304, -192));
    drive_->setUserData(kDriveClosed);
    switch_ = addActor("switch.png", c + eng::Vec2(-98, 40));
    batteryLow_ = addActor("energy_1.png", c + eng::Vec2(167, 168));
    batteryLow_->setOpacity(0);
    batteryEmpty_ = addActor("energy_2.png", c + eng::Vec2(167, 168));
    batteryEmpty_->setOpacity(0);
    toyHome_ = c + eng::Vec2(-507, 132);
    toy_ = addActor("toy.png", toyHome_);
    toy_->setUserData(kToyResting);
}

// ---- touches --------------------------------------------------------------------

bool Level_4::onDriveQuarter(eng::Touch* touch) const {
    const eng::Rect box = drive_->boundingBox();
    const eng::Size s = drive_->getContentSize();
    const eng::Rect quarter(box.getMinX(), box.getMinY() + s.height / 2, s.width / 2, s.height / 2);
    return quarter.containsPoint(touch->getLocation());
}

bool Level_4::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;

    if (Utils::shrinkRect(switch_->boundingBox(), kEnlarge, kEnlarge).containsPoint(touch->getLocation()) &&
        switch_->numberOfRunningActions() == 0) {
        pressSwitch();
    } else if (checkTouch(touch, toy_, 0, 0) && toy_->getUserData() == kToyResting) {
        toy_->setUserData(kToyHeld);
    } else if (photo_->numberOfRunningActions() == 0 && checkTouch(touch, photo_, 0, 0)) {
        turnPage();
    } else if (onDriveQuarter(touch) && drive_->getUserData() == kDriveClosed) {
        drive_->setUserData(kDrivePressed);
    } else if (checkTouch(touch, drive_, 0, 0) && drive_->getUserData() == kDriveOpen) {
        showHeart();
    }
    return true;
}

void Level_4::onTouchMoved(eng::Touch* touch) {
    if (toy_->getUserData() == kToyHeld &&
        Utils::shrinkRect(toy_->boundingBox(), kEnlarge, kEnlarge).containsPoint(touch->getLocation()))
        toy_->setPosition(toy_->getPosition() + touch->getDelta());
}

void Level_4::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    if (drive_->getUserData() == kDrivePressed && checkTouch(touch, drive_, 0, 0)) {
        VoiceUtil::playEffect("dvd_dvd.mp3");
        drive_->setUserData(kDriveOpen);
        drive_->stopAllActions();
        drive_->runAction(
            Utils::createFramesAnimate({"DVD_2.png", "DVD_3.png", "DVD_4.png", "DVD_5.png"}, 0.16f));
    }
    // A press that was not let go on the drive is forgotten.
    if (drive_->getUserData() != kDriveOpen) drive_->setUserData(kDriveClosed);
    if (toy_->getUserData() == kToyHeld) {
        VoiceUtil::playEffect("dvd_pi.mp3");
        toy_->setUserData(kToyResting);
        toy_->runAction(eng::EaseElasticInOut::create(eng::MoveTo::create(0.5f, toyHome_), 0.3f));
    }
}

// ---- the computer -----------------------------------------------------------------

void Level_4::pressSwitch() {
    if (!lose()) return;
    VoiceUtil::playEffect("common_click1.mp3");
    unscheduleAllSelectors();
    switch_->runAction(eng::Sequence::create(eng::TintBy::create(0.5f, 200, 200, 200),
                                             eng::CallFunc::create([this] { closeComputer(); })));
}

void Level_4::turnPage() {
    VoiceUtil::playEffect("dvd_turn_page.mp3");
    ++photoIndex_;
    photo_->runAction(eng::Sequence::create(eng::FadeOut::create(0.4f),
                                            Utils::createFramesAnimate({photoFrames_[photoIndex_]}, 0.25f),
                                            eng::FadeIn::create(0.4f)));
    if (photoIndex_ == kBlankPhoto) runOutOfBattery();
}

void Level_4::runOutOfBattery() {
    if (!lose()) return;
    unscheduleUpdate();
    batteryLow_->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeIn::create(0.5f)));
    batteryEmpty_->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.5f), eng::FadeIn::create(0.5f),
        eng::Spawn::create(eng::Blink::create(1.5f, 5), eng::CallFunc::create([this] { blinkComputer(); })),
        eng::CallFunc::create([this] { closeComputer(); })));
}

void Level_4::blinkComputer() {
    VoiceUtil::playEffect("dvd_no_energy.mp3");
}

void Level_4::closeComputer() {
    VoiceUtil::playEffect("type_PC_close.mp3");
    batteryEmpty_->setOpacity(0);
    batteryLow_->setOpacity(0);
    photo_->setOpacity(0);
    gameOverAfter(1.0f, "Level_4,over_Text_1");
}

// ---- endings ----------------------------------------------------------------------

void Level_4::showHeart() {
    if (!win()) return;
    VoiceUtil::playEffect("common_cheer.mp3");
    unscheduleAllSelectors();
    // Every page turned keeps the player waiting a little longer.
    const float delay = static_cast<float>(photoIndex_) / 3 + 0.5f;
    eng::ProgressTimer* bar = GameScene::showHeart({.frame = "heart_no4.png",
                                                    .position = drive_->getPosition() + eng::Vec2(0, 15),
                                                    .z = kHeartZ,
                                                    .delay = delay,
                                                    .fillSeconds = 3.0f,
                                                    .thenSteps = shrinkAndGrow(0.8f, 1.0f, 2.0f),
                                                    .done = [this] { gameWin(this, "Level_4,win_Text_1"); }});
    heart_ = bar->getSprite();
}
