/*
 * Places a girl, a boy and some props, and turns touches into a win through the boy's sunglasses
 * or a loss through the girl. A tap makes the boy look up and shows the glasses; pressing them and
 * letting go elsewhere wins. The ball, crab and tortoise travel to the girl, and their action
 * sequences call girlCry on arrival. State between touches sits in the sprites' user data: on the
 * boy it means looking up, on the glasses held, on the crab and tortoise already used.
 */
#include "Level_10.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kFrameSeconds = 0.09f;
constexpr intptr_t kMarked = 1;
const eng::Vec2 kBoyAt(293, -11);  // from the centre; his sunglasses sit there too
}  // namespace

// ---- set-up -------------------------------------------------------------------

void Level_10::initScene() {
    // Frame numbers start at 1 and the array at 0, so girlPose 0 shows girl_1.png and girlPose 3
    // shows girl_4.png.
    for (int i = 0; i < 4; ++i) girlFrames_[i] = Utils::frameName("girl_%d.png", i + 1);

    const eng::Vec2 c = center();
    if (!addActor("bg_10.png", c)) return;
    pieces_.girl = addActor(girlFrames_[pieces_.girlPose], c + eng::Vec2(-178, 0));
    pieces_.boy = addActor("boy.png", c + kBoyAt);
    pieces_.tortoise = addActor("tortoise.png", c + eng::Vec2(-40, -190));
    pieces_.ball = addActor("ball.png", c + eng::Vec2(-21, -43));
    pieces_.crab = addActor("crab.png", c + eng::Vec2(-288, -160));
    pieces_.cloud = addActor("cloud_1.png", c + eng::Vec2(-132, 261));
    pieces_.sunglasses = addActor("boy_sunglass.png", c + kBoyAt);
    // The overlays are hidden by opacity, not by visibility: FadeIn later raises the heart eyes
    // from 0, which would show nothing on an invisible sprite.
    pieces_.sunglasses->setOpacity(0);
    pieces_.heartEyes = addActor("boy_heart_1.png", c + eng::Vec2(317, 21));
    pieces_.heartEyes->setOpacity(0);
}

// ---- touches ----------------------------------------------------------------------

void Level_10::lookDown() {
    // Returns the boy and his glasses to the starting state. The glasses' own mark is not touched
    // here; onTouchEnded clears it.
    pieces_.boy->stopAllActions();
    pieces_.sunglasses->setPosition(center() + kBoyAt);
    pieces_.sunglasses->setOpacity(0);
    showFrame(pieces_.boy, "boy.png");
    pieces_.boy->setUserData(0);
}

bool Level_10::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 girlAt = pieces_.girl->getPosition();
    const float h = pieces_.girl->getContentSize().height;

    // Tested before the boy because the raised glasses sit just 24 right of and 32 above his
    // position. A press meant for them could otherwise reach the branch that makes him look down.
    if (pieces_.boy->getUserData() == kMarked && checkTouch(touch, pieces_.sunglasses, 0, 0)) {
        pieces_.sunglasses->setUserData(kMarked);
    } else if (checkTouch(touch, pieces_.boy, 0, 0) && pieces_.boy->getUserData() == 0) {
        VoiceUtil::playEffect("touchmove.mp3");
        pieces_.boy->stopAllActions();
        // The same offset as the heart eyes, so on a win those appear where the glasses were.
        pieces_.sunglasses->setPosition(center() + eng::Vec2(317, 21));
        pieces_.sunglasses->setOpacity(255);
        showFrame(pieces_.boy, "boy_up.png");
        pieces_.boy->setUserData(kMarked);
    } else if (checkTouch(touch, pieces_.boy, 0, 0) && pieces_.boy->getUserData() == kMarked) {
        VoiceUtil::playEffect("touchmove.mp3");
        lookDown();
    } else if (checkTouch(touch, pieces_.ball, 0, 0) && pieces_.ball->numberOfRunningActions() == 0) {
        VoiceUtil::playEffect("heart_shoes.mp3");
        pieces_.ball->stopAllActions();
        // The second spawn starts when the first ends, so girlCry runs 0.5 s after the tap, while
        // the ball bounces away. The ball carries no mark; its running action is what blocks
        // another throw.
        pieces_.ball->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::EaseElasticInOut::create(eng::MoveTo::create(0.5f, girlAt), 0.3f),
                               eng::RotateTo::create(0.5f, 6500)),
            eng::Spawn::create(eng::JumpBy::create(1.0f, eng::Vec2(100, -120), 100, 2),
                               eng::CallFunc::create([this] { girlCry(); }))));
    } else if (checkTouch(touch, pieces_.crab, 0, 0) && pieces_.crab->getUserData() == 0) {
        VoiceUtil::playEffect("glass_ticket_move.mp3");
        pieces_.crab->setUserData(kMarked);
        // The crab stops half her height below her position, then climbs that half: with a height
        // of 200 it goes 100 below and back up. The climb takes 0.5 s, the longer part of its
        // spawn, so she cries 1 s after the tap.
        pieces_.crab->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.5f, girlAt + eng::Vec2(0, -h / 2)),
            eng::Spawn::create(eng::RotateTo::create(0.2f, -90),
                               eng::MoveBy::create(0.5f, eng::Vec2(0, h / 2))),
            eng::Spawn::create(eng::CallFunc::create([this] { girlCry(); }),
                               eng::RotateBy::create(0.5f, -270),
                               eng::JumpBy::create(1.0f, eng::Vec2(180, -120), 100, 1))));
    } else if (checkTouch(touch, pieces_.tortoise, 0, 0) && pieces_.tortoise->getUserData() == 0) {
        VoiceUtil::playEffect("glass_tortoise_jump.mp3");
        pieces_.tortoise->setUserData(kMarked);
        pieces_.tortoise->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::JumpTo::create(0.5f, girlAt + eng::Vec2(0, -h / 2 + 30), 100, 1),
                               eng::RotateBy::create(0.5f, -180)),
            eng::Spawn::create(eng::CallFunc::create([this] { girlCry(); }),
                               eng::Sequence::create(
                                   eng::RotateTo::create(0.2f, -150), eng::RotateTo::create(0.2f, -210),
                                   eng::RotateTo::create(0.2f, -150), eng::RotateTo::create(0.2f, -210)))));
    } else if (checkTouch(touch, pieces_.girl, 0, 0)) {
        VoiceUtil::playEffect("eye_haha.mp3");
        // Wraps after the last pose: 3 becomes 0.
        pieces_.girlPose = (pieces_.girlPose + 1) % 4;
        showFrame(pieces_.girl, girlFrames_[pieces_.girlPose]);
    }
    return true;
}

void Level_10::onTouchEnded(eng::Touch* touch) {
    // The base class's check for a new touch also gates the release; a refused one leaves the
    // marks as they are.
    if (!GameScene::onTouchBegan(touch)) return;
    const bool armed = pieces_.boy->getUserData() == kMarked && pieces_.sunglasses->getUserData() == kMarked;
    // The release point decides, as no handler here moves the glasses with the finger. win() comes
    // last so that it is not asked while the finger is still on them.
    if (armed && !checkTouch(touch, pieces_.sunglasses, 0, 0) && win()) {
        VoiceUtil::playEffect("common_cheer.mp3");
        stopTouchAndCountdown();
        unscheduleAllSelectors();
        pieces_.sunglasses->stopAllActions();
        pieces_.sunglasses->runAction(eng::MoveBy::create(0.5f, eng::Vec2(-200, -130)));
        std::vector<std::string> frames;
        for (int i = 0; i < 5; ++i) {
            frames.push_back("boy_heart_1.png");
            frames.push_back("boy_heart_2.png");
        }
        pieces_.heartEyes->runAction(eng::Sequence::create(
            eng::FadeIn::create(0.1f), Utils::createFramesAnimate(frames, kFrameSeconds),
            eng::DelayTime::create(1.0f),
            eng::CallFunc::create([this] { gameWin(pieces_.heartEyes, "Level_10,win_Text_1"); })));
    } else if (armed) {
        // The grab ended on the glasses, or win() refused, so the boy has to be tapped up again
        // before another try.
        lookDown();
    }
    pieces_.sunglasses->setUserData(0);
}

// ---- endings ----------------------------------------------------------------------

void Level_10::girlCry() {
    // Each prop that reaches her makes her cry, whatever came before.
    lose();
    VoiceUtil::playEffect("glass_girlScreem.mp3");
    stopTouchAndCountdown();
    unscheduleUpdate();
    // Two props can be on their way at once. Stopping the first cry also drops its pending
    // gameOver, so the ending is counted from the latest hit.
    pieces_.girl->stopAllActions();
    std::vector<std::string> frames;
    for (int i = 0; i < 12; ++i) {
        frames.push_back("gir_cry1.png");
        frames.push_back("gir_cry2.png");
    }
    pieces_.girl->runAction(eng::Sequence::create(
        Utils::createFramesAnimate(frames, kFrameSeconds),
        eng::CallFunc::create([this] { gameOver(pieces_.girl, "Level_10,over_Text_1"); })));
}
