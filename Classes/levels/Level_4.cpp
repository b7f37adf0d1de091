/*
 * Keeps the state of the drive and the toy in their user-data words and lets one touch start at
 * most one thing: switch, toy, photo page or drive, tried in that order. The drive goes from
 * closed to pressed on a touch and to open on release, and touching it when open runs showHeart().
 * The switch and the last photo page both end in closeComputer(). Releases and cancels that pass
 * the base check go through letGo(), which drops an unfinished press and sends a held toy home.
 */
#include "Level_4.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kEnlarge = -0.8f;  // 0.8 of the size added on every side
constexpr int kHeartZ = 2;
}  // namespace

// ---- set-up -------------------------------------------------------------------

void Level_4::initScene() {
    const eng::Vec2 c = center();
    addActor("NO.4_bg.png", c);
    pieces_.photo = addActor(photoFrames_[pieces_.photoIndex], c + eng::Vec2(176, 140));
    pieces_.drive = addActor("DVD_1.png", c + eng::Vec2(304, -192));
    pieces_.drive->setUserData(kDriveClosed);
    pieces_.powerSwitch = addActor("switch.png", c + eng::Vec2(-98, 40));
    pieces_.batteryLow = addActor("energy_1.png", c + eng::Vec2(167, 168));
    pieces_.batteryLow->setOpacity(0);
    pieces_.batteryEmpty = addActor("energy_2.png", c + eng::Vec2(167, 168));
    pieces_.batteryEmpty->setOpacity(0);
    toyHome_ = c + eng::Vec2(-507, 132);
    pieces_.toy = addActor("toy.png", toyHome_);
    pieces_.toy->setUserData(kToyResting);
}

// ---- touches --------------------------------------------------------------------

bool Level_4::onDriveQuarter(eng::Touch* touch) const {
    // The upper left quarter, as y grows upward: a 200 x 100 drive with its lower left corner at
    // (300, 50) gives x 300 to 400 and y 100 to 150.
    const eng::Rect box = pieces_.drive->boundingBox();
    const eng::Size s = pieces_.drive->getContentSize();
    const eng::Rect quarter(box.getMinX(), box.getMinY() + s.height / 2, s.width / 2, s.height / 2);
    return quarter.containsPoint(touch->getLocation());
}

bool Level_4::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;

    // Tested first and with 0.8 of its size added on each side, so a switch 50 wide takes touches
    // over 130 and wins over its neighbours.
    if (Utils::shrinkRect(pieces_.powerSwitch->boundingBox(), kEnlarge, kEnlarge)
            .containsPoint(touch->getLocation()) &&
        pieces_.powerSwitch->numberOfRunningActions() == 0) {
        pressSwitch();
    } else if (checkTouch(touch, pieces_.toy, 0, 0) && pieces_.toy->getUserData() == kToyResting) {
        pieces_.toy->setUserData(kToyHeld);
    } else if (pieces_.photo->numberOfRunningActions() == 0 && checkTouch(touch, pieces_.photo, 0, 0)) {
        // No fade is running at this point, so the index moves one step per finished page turn.
        turnPage();
    } else if (onDriveQuarter(touch) && pieces_.drive->getUserData() == kDriveClosed) {
        pieces_.drive->setUserData(kDrivePressed);
    } else if (checkTouch(touch, pieces_.drive, 0, 0) && pieces_.drive->getUserData() == kDriveOpen) {
        // The corner of an open drive lands here too, since the branch above wants a closed one.
        showHeart();
    }
    return true;
}

// The toy follows only while the finger is inside its widened box; after a jump beyond it the toy
// hangs where it is until the finger returns or lifts.
void Level_4::onTouchMoved(eng::Touch* touch) {
    if (pieces_.toy->getUserData() == kToyHeld &&
        Utils::shrinkRect(pieces_.toy->boundingBox(), kEnlarge, kEnlarge).containsPoint(touch->getLocation()))
        pieces_.toy->setPosition(pieces_.toy->getPosition() + touch->getDelta());
}

void Level_4::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    // Must come before letGo(), which turns a pressed drive back to closed. The open mark is set
    // before the four frames have played, so the next tap need not wait for them.
    if (pieces_.drive->getUserData() == kDrivePressed && checkTouch(touch, pieces_.drive, 0, 0)) {
        VoiceUtil::playEffect("dvd_dvd.mp3");
        pieces_.drive->setUserData(kDriveOpen);
        pieces_.drive->stopAllActions();
        pieces_.drive->runAction(
            Utils::createFramesAnimate({"DVD_2.png", "DVD_3.png", "DVD_4.png", "DVD_5.png"}, 0.16f));
    }
    letGo();
}

// A finger the system takes away (the window losing focus) opens nothing, but
// must not leave the toy hanging where it was dragged.
void Level_4::onTouchCancelled(eng::Touch* touch) {
    if (GameScene::onTouchBegan(touch)) letGo();
}

void Level_4::letGo() {
    // A press that was not let go on the drive is forgotten.
    if (pieces_.drive->getUserData() != kDriveOpen) pieces_.drive->setUserData(kDriveClosed);
    if (pieces_.toy->getUserData() == kToyHeld) {
        VoiceUtil::playEffect("dvd_pi.mp3");
        pieces_.toy->setUserData(kToyResting);
        pieces_.toy->runAction(eng::EaseElasticInOut::create(eng::MoveTo::create(0.5f, toyHome_), 0.3f));
    }
}

// ---- the computer -----------------------------------------------------------------

void Level_4::pressSwitch() {
    lose();
    stopTouchAndCountdown();
    VoiceUtil::playEffect("common_click1.mp3");
    unscheduleAllSelectors();
    pieces_.powerSwitch->runAction(eng::Sequence::create(eng::TintBy::create(0.5f, 200, 200, 200),
                                                         eng::CallFunc::create([this] { closeComputer(); })));
}

void Level_4::turnPage() {
    VoiceUtil::playEffect("dvd_turn_page.mp3");
    // The index moves at once, the picture only after the 0.4 second fade-out. It must stay within
    // the four entries of photoFrames_; reaching 3, the last one, ends the level.
    ++pieces_.photoIndex;
    pieces_.photo->runAction(eng::Sequence::create(
        eng::FadeOut::create(0.4f), Utils::createFramesAnimate({photoFrames_[pieces_.photoIndex]}, 0.25f),
        eng::FadeIn::create(0.4f)));
    if (pieces_.photoIndex == kBlankPhoto) runOutOfBattery();
}

void Level_4::runOutOfBattery() {
    lose();
    stopTouchAndCountdown();
    unscheduleUpdate();
    pieces_.batteryLow->runAction(
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::FadeIn::create(0.5f)));
    // The empty battery fades in from 1.5 to 2.0 seconds and blinks until 3.5, when
    // closeComputer() runs. The page's own fades take about 1.05 seconds, so they are over and
    // cannot bring the photo back.
    pieces_.batteryEmpty->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.5f), eng::FadeIn::create(0.5f),
        eng::Spawn::create(eng::Blink::create(1.5f, 5), eng::CallFunc::create([this] { blinkComputer(); })),
        eng::CallFunc::create([this] { closeComputer(); })));
}

void Level_4::blinkComputer() {
    VoiceUtil::playEffect("dvd_no_energy.mp3");
}

void Level_4::closeComputer() {
    VoiceUtil::playEffect("type_PC_close.mp3");
    pieces_.batteryEmpty->setOpacity(0);
    pieces_.batteryLow->setOpacity(0);
    pieces_.photo->setOpacity(0);
    gameOverAfter(1.0f, "Level_4,over_Text_1");
}

// ---- endings ----------------------------------------------------------------------

void Level_4::showHeart() {
    if (!win()) return;
    stopTouchAndCountdown();
    VoiceUtil::playEffect("common_cheer.mp3");
    unscheduleAllSelectors();
    // Every page turned keeps the player waiting a little longer.
    const float delay = static_cast<float>(pieces_.photoIndex) / 3 + 0.5f;
    // With 0, 1 or 2 pages turned the delay is 0.5, about 0.83 or about 1.17 seconds; without the
    // cast the integer division would give 0.5 for all three.
    eng::ProgressTimer* bar =
        GameScene::showHeart({.frame = "heart_no4.png",
                              .position = pieces_.drive->getPosition() + eng::Vec2(0, 15),
                              .z = kHeartZ,
                              .delay = delay,
                              .fillSeconds = 3.0f,
                              .thenSteps = shrinkAndGrow(0.8f, 1.0f, 2.0f),
                              .done = [this] { gameWin(this, "Level_4,win_Text_1"); }});
    pieces_.heart = bar->getSprite();
}

void Level_4::movePlacesBy(float dx) {
    // letGo() springs the toy back to this stored point, so it has to shift along with the scene.
    toyHome_.x += dx;
}
