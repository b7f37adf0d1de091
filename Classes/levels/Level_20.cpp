/*
 * The plant grows once three things hold together: the seed is in the pot, the right can has
 * watered it, and the cloud is off the sun. Touches bring these about by dragging the seed and the
 * cloud and by tapping a can, while a check on every frame looks at the sun and starts the win. A
 * pour locks the cans until its water animation ends. The right can on an empty pot frees them
 * again, and a wrong can loses the level.
 */
#include "Level_20.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kFrameSeconds = 0.25f;
}  // namespace

// ---- set-up -------------------------------------------------------------------

void Level_20::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_20.png", c);
    pieces_.correctCan = addActor("can20_1.png", c + correctCanHome());
    pieces_.rightmostCan = addActor("can20_2.png", c + rightmostCanHome());
    pieces_.middleCan = addActor("can20_3.png", c + middleCanHome());
    eng::Sprite* rays = addActor("sun20B.png", c + eng::Vec2(-41, 204));
    rays->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.5f, 360)));
    // The face is separate from the turning rays because its box alone decides whether the cloud
    // covers the sun.
    pieces_.sunFace = addActor("sun20_0.png", c + eng::Vec2(-41, 204));
    pieces_.cloud = addActor("cloud20_2.png", c + eng::Vec2(-44, 194));
    eng::Sprite* smallCloud = addActor("cloud20_1.png", c + eng::Vec2(-200, 66));
    smallCloud->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(1.5f, eng::Vec2(20, 0)), eng::MoveBy::create(1.2f, eng::Vec2(-20, 0)))));
    pieces_.seed = addActor("seed20.png", c + seedHome());

    // Started last, because update reads the cloud and the sun's face on each frame.
    scheduleUpdate();
}

// The rectangle is given by its lower left corner and its size: with a centre of (568, 320) it
// runs from (542, 39) to (668, 185).
eng::Rect Level_20::potRect() const {
    const eng::Vec2 c = center();
    return {c.x - 26, c.y - 281, 126, 146};
}

// ---- touches --------------------------------------------------------------------

bool Level_20::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    // While something is being dragged, another finger is accepted but can neither grab nor pour.
    if (pieces_.dragging) return true;
    const eng::Vec2 at = convertTouchToNodeSpace(touch);
    tracked_ = touch->identity();

    // One can pours at a time. Where cans overlap, the first one tested here takes the tap.
    if (!pieces_.pouring) {
        if (checkTouch(touch, pieces_.rightmostCan, 0, 0))
            pour(pieces_.rightmostCan, false);
        else if (checkTouch(touch, pieces_.middleCan, 0, 0))
            pour(pieces_.middleCan, false);
        else if (checkTouch(touch, pieces_.correctCan, 0, 0))
            pour(pieces_.correctCan, true);
    }
    // These tests do not depend on the cans: one touch may pour and also grab. Where the cloud and
    // the seed's grip overlap, the seed wins because it is tested last.
    if (checkTouch(touch, pieces_.cloud, 0, 0)) {
        dragged_ = pieces_.cloud;
        pieces_.dragging = true;
    }
    // The seed is small: its grip reaches two sizes beyond it on every side.
    if (!pieces_.planted && Utils::shrinkRect(pieces_.seed->boundingBox(), -2, -2).containsPoint(at)) {
        dragged_ = pieces_.seed;
        pieces_.dragging = true;
    }
    return true;
}

void Level_20::onTouchMoved(eng::Touch* touch) {
    if (!pieces_.dragging || !touch->is(tracked_)) return;
    const eng::Vec2 at = convertTouchToNodeSpace(touch);
    if (dragged_ == pieces_.cloud && checkTouch(touch, pieces_.cloud, 0, 0)) {
        // The cloud slides sideways only, centring itself on the finger, and waits whenever the
        // finger is off it.
        pieces_.cloud->setPositionX(at.x);
    } else if (dragged_ == pieces_.seed && pieces_.seed->numberOfRunningActions() == 0) {
        // A seed that is still gliding home is not moved, so the drag does not fight with its
        // action.
        pieces_.seed->setPosition(at);
    }
}

void Level_20::onTouchEnded(eng::Touch* touch) {
    if (!pieces_.dragging) return;
    if (touch->is(tracked_)) {
        VoiceUtil::playEffect(dragged_ == pieces_.cloud ? "seed_cound.mp3" : "seed_seed.mp3");
        const eng::Vec2 c = center();
        // Touching the pot's rectangle with any part of the seed's box is enough to plant it.
        if (pieces_.seed->boundingBox().intersectsRect(potRect())) {
            // Set before the 0.4 second drop has finished, so the seed cannot be picked up again
            // and water counts from this moment.
            pieces_.planted = true;
            pieces_.seed->runAction(eng::Spawn::create(eng::MoveTo::create(0.4f, c + seedInPot()),
                                                       eng::RotateTo::create(0.4f, 720),
                                                       eng::ScaleTo::create(0.4f, 0.01f)));
        } else {
            // A seed dropped elsewhere returns to its start and can be tried again.
            pieces_.seed->runAction(eng::MoveTo::create(0.75f, c + seedHome()));
        }
    }
    pieces_.dragging = false;
    dragged_ = nullptr;
    tracked_ = {};
}

// ---- the cans ---------------------------------------------------------------------

void Level_20::pour(eng::Sprite* can, bool correct) {
    // The can is moved and tilted at once; the callback at the end of the water animation puts it
    // back.
    VoiceUtil::playEffect("seed_bottle.mp3");
    can->setPosition(center() + pouringPlace());
    can->setRotation(kPouringRotation);
    canAnimation(correct);
    pieces_.pouring = true;
}

void Level_20::canAnimation(bool correct) {
    eng::Sprite* water =
        addActor(correct ? "water20_1.png" : "water20_3.png", center() + eng::Vec2(57, -138));
    std::vector<std::string> frames = correct ? std::vector<std::string>{"water20_1.png", "water20_2.png"}
                                              : std::vector<std::string>{"water20_3.png", "water20_4.png"};
    // The sequence runs on the water sprite, which removes itself only after the callback has
    // settled the result.
    water->runAction(eng::Sequence::create(
        Utils::createFramesAnimate(frames, kFrameSeconds, 2),
        eng::CallFunc::create([this, correct] { correct ? rightCallBack() : canCallBack(); }),
        eng::RemoveSelf::create()));
}

void Level_20::rightCallBack() {
    // Water on an empty pot is wasted, but harmless: the cans can be used again.
    if (pieces_.planted)
        pieces_.watered = true;
    else
        pieces_.pouring = false;
    // The can goes back in both cases. After a watering that counted, pouring stays set, so no can
    // reacts while the player still has to clear the sun.
    pieces_.correctCan->setPosition(center() + correctCanHome());
    pieces_.correctCan->setRotation(0);
}

void Level_20::canCallBack() {
    const eng::Vec2 c = center();
    // Touch stays on while the ghost rises; the cans stay taken, so nothing more can be watered.
    lose();

    eng::Sprite* steam = addActor("steam20_1.png", c + eng::Vec2(36, -161));
    steam->runAction(
        eng::Sequence::create(Utils::createFramesAnimate({"steam20_2.png", "steam20_1.png"}, kFrameSeconds),
                              eng::RemoveSelf::create()));
    eng::Sprite* ghost = addActor("ghost20_1.png", c + eng::Vec2(36, 0));
    // The ghost stays 0.8 seconds after its frames before the ending starts, and is removed last.
    ghost->runAction(eng::Sequence::create(
        Utils::createFramesAnimate({"ghost20_1.png", "ghost20_2.png"}, kFrameSeconds),
        eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { gameOverAnimation(); }),
        eng::RemoveSelf::create()));
    VoiceUtil::playEffect("toy_cry.mp3");

    // The callback is not told which wrong can was used, so it sends both home; for the one that
    // never moved this changes nothing.
    pieces_.rightmostCan->setPosition(c + rightmostCanHome());
    pieces_.rightmostCan->setRotation(0);
    pieces_.middleCan->setPosition(c + middleCanHome());
    pieces_.middleCan->setRotation(0);
}

// ---- the win --------------------------------------------------------------------

void Level_20::update(float) {
    // The cloud counts with 36% of its width cut from each side, so one 200 points wide covers
    // only its middle 56. The player need not drag it wholly clear of the sun.
    pieces_.sunShining = !Utils::shrinkRect(pieces_.cloud->boundingBox(), 0.36f, 0)
                              .intersectsRect(pieces_.sunFace->boundingBox());
    // The sun must be free at the moment of the check, but it may be uncovered before or after the
    // watering.
    if (pieces_.sunShining && pieces_.watered && pieces_.planted) grow();
}

void Level_20::grow() {
    // After a loss win() refuses, so a sun uncovered too late grows nothing.
    if (!win()) return;
    stopTouchAndCountdown();
    unscheduleUpdate();
    // A cloud or seed still held stops following the finger once the plant grows.
    pieces_.dragging = false;

    const eng::Vec2 c = center();
    eng::Sprite* plant = addActor("plant20_1.png", c + eng::Vec2(10, -161));
    plant->runAction(Utils::createFramesAnimate(
        {"plant20_1.png", "plant20_2.png", "plant20_3.png", "plant20_4.png"}, kFrameSeconds));

    struct Heart {
        eng::Vec2 offset;
        float scale, rise;
    } const hearts[] = {{{-100, -100}, 0.8f, 0.9f},
                        {{0, -60}, 1.0f, 1.0f},
                        {{75, -180}, 0.7f, 1.02f},
                        {{96, -80}, 1.0f, 1.2f}};
    for (const Heart& h : hearts) {
        eng::Sprite* heart = addActor("heart20.png", c + h.offset);
        heart->setScale(h.scale);
        heart->setVisible(false);
        // The hearts stay hidden for 1.3 seconds while the plant grows, then each rises 80 points
        // in its own time.
        std::vector<eng::FiniteTimeAction*> steps{eng::DelayTime::create(1.3f), eng::Show::create(),
                                                  eng::MoveBy::create(h.rise, eng::Vec2(0, 80))};
        // The fourth heart is the slowest, done after 1.3 + 1.2 = 2.5 seconds against 2.32 for the
        // third, so the ending starts when all have risen. If the list changes, this index must
        // still point to the slowest.
        if (&h == &hearts[3]) steps.push_back(eng::CallFunc::create([this] { gameWinAnimation(); }));
        heart->runAction(eng::Sequence::createWithVector(steps));
    }
    VoiceUtil::playEffect("common_cheer.mp3");
}
