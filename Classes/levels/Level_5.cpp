/*
 * Follows the fingers along two paths: the single-touch methods turn a clump pulled outward into a
 * loss, the multi-touch ones measure how far two fingers move apart. The spreading flag joins
 * them: it is set when a second finger takes its place and keeps onTouchEnded() from judging a
 * pull. pull() and partGrass() both shut the two paths with stopInput() before their ending plays.
 * The loss then runs through shout(), the win through a blinking star to showHeart().
 */
#include "Level_5.h"

#include <cmath>
#include <string>
#include <vector>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kPush = 70;  // the clump left in place is pushed outward
}  // namespace

bool Level_5::init() {
    if (!GameScene::init()) return false;
    setTouchEnabled(true);  // the multi-touch receiver, at priority 0
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_5::initScene() {
    const eng::Vec2 c = center();
    addActor("sky_bg.png", c);
    pieces_.couple = addActor("lovers_2.png", c + eng::Vec2(-17, -89));
    pieces_.head = addActor("head_1.png", c + eng::Vec2(-26, 21));
    // Head and hand stay hidden until shout() sets them to 255.
    pieces_.head->setOpacity(0);
    pieces_.hand = addActor("lovers_hand1.png", c + eng::Vec2(13, -34));
    pieces_.hand->setOpacity(0);
    addActor("grass_0.png", c + eng::Vec2(0, -30));
    pieces_.leftClump = addActor("grass_1.png", c + eng::Vec2(-303, -76));
    pieces_.leftClump->setUserData(kFree);
    pieces_.rightClump = addActor("grass_2.png", c + eng::Vec2(311, -86));
    pieces_.rightClump->setUserData(kFree);
}

void Level_5::stopInput() {
    setTouchEnabled(false);
    removeTouchHandler();
}

// ---- one finger ----------------------------------------------------------------------

bool Level_5::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    if (checkTouch(touch, pieces_.leftClump, 0, 0) && pieces_.leftClump->getUserData() == kFree) {
        leftStart_ = touch->getLocation();
        pieces_.leftClump->setUserData(kHeld);
    } else if (checkTouch(touch, pieces_.rightClump, 0, 0) && pieces_.rightClump->getUserData() == kFree) {
        rightStart_ = touch->getLocation();
        pieces_.rightClump->setUserData(kHeld);
    }
    return true;
}

void Level_5::onTouchEnded(eng::Touch* touch) {
    // The flag is cleared only when both finger places are empty, so the first of two fingers to
    // lift is not taken for a pull.
    if (!GameScene::onTouchBegan(touch) || pieces_.spreading) return;
    const float x = touch->getLocation().x;
    // Only an outward pull of more than 100 counts: the left clump grabbed at x = 250 and let go
    // at 140 loses, let go at 150 it does not.
    if (pieces_.leftClump->getUserData() == kHeld && leftStart_.x - x > kPullDistance)
        pull(pieces_.leftClump, pieces_.rightClump, kPush);
    else if (pieces_.rightClump->getUserData() == kHeld && x - rightStart_.x > kPullDistance)
        pull(pieces_.rightClump, pieces_.leftClump, -kPush);
}

// The sign of push is the outward direction of the other clump: +70 moves the right one right, -70
// the left one left.
void Level_5::pull(eng::Sprite* pulled, eng::Sprite* other, float push) {
    lose();
    stopTouchAndCountdown();
    VoiceUtil::playEffect("grass_move.mp3");
    unscheduleAllSelectors();
    stopInput();
    pulled->setVisible(false);
    other->setPosition(other->getPosition() + eng::Vec2(push, 0));
    pieces_.couple->runAction(eng::CallFunc::create([this] { shout(); }));
}

void Level_5::shout() {
    VoiceUtil::playEffect("grass_yamiedie.mp3");
    pieces_.couple->setPosition(center() + eng::Vec2(0, -55));
    pieces_.couple->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName("lovers_4.png"));
    pieces_.head->setOpacity(255);
    pieces_.hand->setOpacity(255);

    // He shouts for as long as the level shows.
    pieces_.head->stopAllActions();
    Utils::playAnimation(pieces_.head, {"head_2.png", "head_1.png"}, 0.36f, -1);

    std::vector<std::string> waving;
    // Nine pairs make 18 frames of 0.16 seconds, so gameOver() comes after about 2.9 seconds. The
    // head's endless loop could not time it.
    for (int i = 0; i < 9; ++i) waving.insert(waving.end(), {"lovers_hand1.png", "lovers_hand2.png"});
    pieces_.hand->stopAllActions();
    pieces_.hand->runAction(
        eng::Sequence::create(Utils::createFramesAnimate(waving, 0.16f),
                              eng::CallFunc::create([this] { gameOver(this, "Level_5,over_Text_1"); })));
}

// ---- two fingers ----------------------------------------------------------------------

void Level_5::onTouchesBegan(const eng::TouchSet& touches) {
    const float top = center().y + kSpreadTop;
    for (eng::Touch* touch : touches) {
        if (touch->getLocation().y > top) continue;
        // The two places hold references, so a tracked touch stays alive and comparing pointers in
        // onTouchesEnded() cannot match a new object at a reused address. A third finger finds no
        // place and is ignored.
        if (!first_) {
            first_ = touch;
            firstStart_ = touch->getLocation();
        } else if (!second_) {
            second_ = touch;
            secondStart_ = touch->getLocation();
            pieces_.spreading = true;
        }
    }
}

void Level_5::onTouchesEnded(const eng::TouchSet& touches) {
    // The fingers may lift in one event or in two, so each end point is stored and the judging
    // waits until both places are empty.
    for (eng::Touch* touch : touches) {
        if (touch == first_.get()) {
            firstEnd_ = touch->getLocation();
            first_ = nullptr;
        } else if (touch == second_.get()) {
            secondEnd_ = touch->getLocation();
            second_ = nullptr;
        }
    }
    if (pieces_.spreading && !first_ && !second_) {
        // Only x counts: starting at 400 and 500 and ending at 150 and 620 gives 470 - 100 = 370,
        // above 300. A pinch gives a negative gain.
        const float gain = std::fabs(firstEnd_.x - secondEnd_.x) - std::fabs(firstStart_.x - secondStart_.x);
        if (gain > kSpreadGain) partGrass();
    }
    // Has to follow the test above, which still needs the flag.
    if (!first_ && !second_) pieces_.spreading = false;
}

// A finger taken away by the system neither spreads nor pulls, but it must not
// keep its place: with both places held by lost fingers no spread could ever
// start again.
void Level_5::onTouchesCancelled(const eng::TouchSet& touches) {
    for (eng::Touch* touch : touches) {
        if (touch == first_.get()) first_ = nullptr;
        if (touch == second_.get()) second_ = nullptr;
    }
    if (!first_ && !second_) pieces_.spreading = false;
}

void Level_5::partGrass() {
    // If win() refuses, nothing is changed and the input stays on.
    if (!win()) return;
    stopTouchAndCountdown();
    stopInput();
    unscheduleAllSelectors();

    pieces_.couple->runAction(eng::Sequence::create(eng::DelayTime::create(0.7f),
                                                    Utils::createFramesAnimate({"lovers_1.png"}, 0.09f)));
    VoiceUtil::playEffect("grass_open.mp3");
    for (eng::Sprite* s :
         {pieces_.hand.get(), pieces_.head.get(), pieces_.leftClump.get(), pieces_.rightClump.get()})
        s->setVisible(false);

    eng::Sprite* star = addActor("star.png", center() + eng::Vec2(100, 175));
    // The heart starts at 0.9 seconds, while the star goes on blinking until 2.0.
    star->runAction(eng::Spawn::create(
        eng::Blink::create(2.0f, 10),
        eng::Sequence::create(eng::DelayTime::create(0.9f), eng::CallFunc::create([this] { showHeart(); }))));
}

// ---- endings ----------------------------------------------------------------------

void Level_5::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    // The base class is named because this class's own showHeart() hides the one that takes the
    // settings.
    GameScene::showHeart({.frame = "love.png",
                          .position = center() + eng::Vec2(100, 185),
                          .z = kHeartZ,
                          .delay = 0.625f,
                          .fillSeconds = 5.0f,
                          .thenSteps = heartbeat(),
                          .done = [this] { gameWin(this, "Level_5,win_Text_1"); }});
}
