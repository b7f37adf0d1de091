/*
 * Lets the player drag the mirror to a hidden spot, where the heart appears, and win by tapping
 * that heart. update() compares the mirror's position with getTarget() and sets the heart's mark
 * and heartShown. The touch methods read these: onTouchBegan() to accept the winning tap,
 * onTouchEnded() to choose between leaving the mirror and sending it home. Other marks in the
 * sprites' user data tell what is held, pushed or knocked over. A tap on the doll or the chair
 * leads to loseWithTears() instead.
 */
#include "Level_9.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
// Sprite marks (user data).
constexpr intptr_t kFree = 0, kHeld = 1;     // mirror
constexpr intptr_t kKnockedOver = 1;         // chair
constexpr intptr_t kPushed = 1;              // shoes, until the touch ends
constexpr intptr_t kHidden = 0, kShown = 1;  // heart
constexpr float kHitMargin = -0.8f;          // enlarges a box by 0.8 of its size on each side
const eng::Vec2 kHeartBesideMirror{-17, 0};
}  // namespace

eng::Vec2 Level_9::getTarget() const {
    return center() + eng::Vec2(-100, 0);
}

bool Level_9::isInside(eng::Node* sprite, const eng::Vec2& point, float dx, float dy) {
    // Compares the sprite's position, not its box: with the target 100 left of the centre, a
    // tolerance of 20 takes x offsets between -120 and -80, edges excluded.
    const eng::Vec2& p = sprite->getPosition();
    return point.x - dx < p.x && p.x < point.x + dx && point.y - dy < p.y && p.y < point.y + dy;
}

// ---- set-up -------------------------------------------------------------------

void Level_9::initScene() {
    const eng::Vec2 c = center();
    pieces_.mirrorHome = c + eng::Vec2(200, 83);
    pieces_.shoesHome = c + eng::Vec2(43, -150);
    addActor("bg_09.png", c);
    pieces_.chair = addActor("chair.png", c + eng::Vec2(340, -69));
    pieces_.flower = addActor("flower.png", c + eng::Vec2(303, 130));
    pieces_.doll = addActor("doll.png", c + eng::Vec2(-16, 72));
    pieces_.shoes = addActor("shoes.png", pieces_.shoesHome);
    pieces_.mirror = addActor("photoscope.png", pieces_.mirrorHome);
    pieces_.heart = addActor("heart_3.png", pieces_.mirrorHome);
    pieces_.heart->setOpacity(0);
    pieces_.crying = addActor("cry_1.png", c + eng::Vec2(-122, 54));
    pieces_.crying->setOpacity(0);
    for (eng::Sprite* s : {pieces_.chair.get(), pieces_.flower.get(), pieces_.doll.get(), pieces_.shoes.get(),
                           pieces_.mirror.get()})
        s->setUserData(0);
    scheduleUpdate();
}

// ---- the mirror shows the heart --------------------------------------------------

void Level_9::update(float) {
    if (isInside(pieces_.mirror, getTarget(), kTolerance, kTolerance)) {
        if (pieces_.heart->getUserData() == kHidden) {
            pieces_.heart->setUserData(kShown);
            pieces_.heartShown = true;
            pieces_.heart->setOpacity(255);
        }
        // Repeated while the mirror is on the spot, so the heart follows it through small drags
        // within the tolerance.
        pieces_.heart->setPosition(pieces_.mirror->getPosition() + kHeartBesideMirror);
        return;
    }
    // The transparent heart stays where it last was; clearing its mark is what keeps a tap there
    // from winning.
    if (pieces_.heart->getUserData() == kShown) pieces_.heart->setUserData(kHidden);
    if (pieces_.heartShown) {
        pieces_.heartShown = false;
        pieces_.heart->setOpacity(0);
    }
}

// ---- touches ----------------------------------------------------------------------

bool Level_9::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 p = convertTouchToNodeSpace(touch);

    // The heart is tested before the mirror beside it, or the winning tap could grab the mirror
    // and send it home.
    if (pieces_.heart->getUserData() == kShown &&
        Utils::shrinkRect(pieces_.heart->boundingBox(), kHitMargin, kHitMargin).containsPoint(p)) {
        if (win()) celebrate();
    } else if (checkTouch(touch, pieces_.mirror, 0, 0) && pieces_.mirror->getUserData() == kFree) {
        pieces_.mirror->setUserData(kHeld);
        // A grab starts from home, so a mirror left on the spot jumps back and update() then hides
        // the heart.
        pieces_.mirror->setPosition(pieces_.mirrorHome);
    } else if (checkTouch(touch, pieces_.doll, 0, 0)) {
        VoiceUtil::playEffect("heart_fall.mp3");
        pieces_.doll->runAction(eng::JumpBy::create(1.0f, eng::Vec2(80, -200), 150, 1));
        loseWithTears();
    } else if (checkTouch(touch, pieces_.chair, 0, 0) && pieces_.chair->getUserData() != kKnockedOver) {
        VoiceUtil::playEffect("heart_chair.mp3");
        pieces_.chair->setUserData(kKnockedOver);
        pieces_.chair->runAction(eng::Spawn::create(eng::RotateBy::create(0.2f, 90),
                                                    eng::MoveBy::create(0.2f, eng::Vec2(0, -30))));
        loseWithTears();
    } else if (checkTouch(touch, pieces_.shoes, 0, 0) && pieces_.shoes->getUserData() != kPushed) {
        pieces_.shoes->setUserData(kPushed);
        // Ten nudges take them as far as they go.
        if (pieces_.shoes->getPositionX() < pieces_.shoesHome.x + kShoesReach) {
            VoiceUtil::playEffect("heart_shoes.mp3");
            // A nudge still running is cut short where it stands, so quick tapping can need more
            // than ten.
            pieces_.shoes->stopAllActions();
            pieces_.shoes->runAction(eng::MoveBy::create(0.2f, eng::Vec2(10, 0)));
        }
    }
    return true;
}

void Level_9::onTouchMoved(eng::Touch* touch) {
    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    if (Utils::shrinkRect(pieces_.chair->boundingBox(), kHitMargin, kHitMargin).containsPoint(p) &&
        pieces_.chair->getUserData() == kKnockedOver)
        return;
    // The box is tested before the mirror catches up with this move, so its extra size keeps the
    // grip in a quick drag. A finger that jumps beyond it leaves the mirror behind, though still
    // marked as held.
    if (Utils::shrinkRect(pieces_.mirror->boundingBox(), kHitMargin, kHitMargin).containsPoint(p) &&
        pieces_.mirror->getUserData() == kHeld)
        pieces_.mirror->setPosition(pieces_.mirror->getPosition() + touch->getDelta());
}

void Level_9::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    // Let go off the spot, the mirror goes home; on it, it stays and keeps the heart.
    if (pieces_.mirror->getPosition() != pieces_.mirrorHome && !pieces_.heartShown)
        pieces_.mirror->setPosition(pieces_.mirrorHome);
    // Until these marks are cleared, a new touch can neither grab the mirror nor nudge the shoes.
    pieces_.mirror->setUserData(kFree);
    pieces_.shoes->setUserData(0);
}

// ---- endings ----------------------------------------------------------------------

void Level_9::celebrate() {
    closeTouch();
    VoiceUtil::playEffect("common_cheer.mp3");
    // Stops update() too, which would otherwise go on placing or hiding the heart during its
    // beats.
    unscheduleAllSelectors();
    // Six beats of 0.6 s each, 3.6 s in all, come before gameWin().
    pieces_.heart->runAction(eng::Sequence::create(
        eng::Repeat::create(
            eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.1f), eng::ScaleTo::create(0.3f, 0.8f)), 6),
        eng::CallFunc::create([this] { gameWin(pieces_.heart, "Level_9,win_text_1"); })));
}

void Level_9::loseWithTears() {
    lose();
    stopTouchAndCountdown();
    std::vector<std::string> tears;
    for (int i = 0; i < 20; ++i) tears.push_back(i % 2 == 0 ? "cry_1.png" : "cry_2.png");
    // The first second lets the doll's 1.0 s jump or the chair's 0.2 s fall play out before the
    // tears appear.
    pieces_.crying->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.0f),
        eng::Spawn::create(eng::FadeIn::create(0.1f), eng::CallFunc::create([this] { cry(); })),
        Utils::createFramesAnimate(tears, 0.09f), eng::DelayTime::create(1.8f),
        eng::CallFunc::create([this] { gameOver(pieces_.crying, "Level_9,over_text_1"); })));
}

void Level_9::cry() {
    VoiceUtil::playEffect("heart_cry.mp3");
}

// Both homes are stored positions and have to shift by dx, or a released mirror would return to
// the old place. getTarget() is worked out from center() on each call and stores nothing to shift.
void Level_9::movePlacesBy(float dx) {
    pieces_.mirrorHome.x += dx;
    pieces_.shoesHome.x += dx;
}
