/*
 * Shows a heart under the middle of three cups, shuffles them, then lets the player pick one. The
 * reveal animation starts the per-frame update, which begins a new step whenever the previous one
 * has landed and, once 30 steps are counted, stops itself and opens touch after a pause. Cups keep
 * their index in pieces_.cups while their positions change, so the choice is judged by index and
 * not by place.
 */
#include "Level_15.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kHeartBelowCentre = 84;
constexpr float kSwapSeconds = 0.148f;
constexpr float kHopSeconds = 0.074f;
constexpr float kArc = 60;
// A lifted cup tips up and away by this much, and back when it is put down.
const eng::Vec2 kLift(50, 100);
constexpr float kLiftTilt = 50, kLiftSeconds = 0.3f;

// The move is relative but the tilt is absolute, so putting a cup down takes the negated offset
// and a tilt of 0.
eng::FiniteTimeAction* liftBy(const eng::Vec2& by, float tilt) {
    return eng::Spawn::create(eng::MoveBy::create(kLiftSeconds, by),
                              eng::RotateTo::create(kLiftSeconds, tilt));
}
constexpr const char* kOpenTouchKey = "openTouch";

// A cup index from one draw of the 48-bit generator.
int drawCup() {
    const long r = eng::lrand48Next();
    // A draw from 0 to 2^31 - 1 is scaled to 0..89, and the remainder gives 0, 1 or 2, each from
    // 30 of those values. Three quarters of the range gives 67.5, cut to 67, hence cup 1.
    return static_cast<int>(static_cast<double>(r) / 2147483648.0 * 90) % 3;
}
}  // namespace

bool Level_15::init() {
    if (!GameScene::init()) return false;
    // Touch stays off until the shuffle is over.
    setIsTouchAvailable(false);
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_15::initScene() {
    const eng::Vec2 c = center();
    slots_[0] = c + eng::Vec2(-250, -30);
    slots_[1] = c + eng::Vec2(0, -30);
    slots_[2] = c + eng::Vec2(250, -30);
    // These match no real pair, and they differ from each other so that the first draw isn't taken
    // to follow a hop.
    previousFirst_ = -1;
    previousSecond_ = -2;

    addActor("bg_15.png", c);
    // The cups sit on the layer itself, above everything in the batch.
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* cup = eng::Sprite::createWithSpriteFrameName("cup_15.png");
        cup->setPosition(slots_[i]);
        addChild(cup, 0, i);
        pieces_.cups.emplace_back(cup);
    }
    starAnimation();
}

void Level_15::starAnimation() {
    // The heart lies beneath the cup and shows through while the cup fades out and in; the shuffle
    // starts after 1.8 seconds.
    addActor("heart_15.png",
             eng::Vec2(pieces_.cups[kWinningCup]->getPosition().x, center().y - kHeartBelowCentre), 0,
             kShownHeartTag);
    pieces_.cups[kWinningCup]->runAction(
        eng::Sequence::create(eng::FadeOut::create(0.5f), eng::FadeIn::create(0.5f),
                              eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { starGame(); })));
}

void Level_15::starGame() {
    // Without this the heart would be uncovered as soon as the cup moved away.
    getActors()->removeChildByTag(kShownHeartTag);
    scheduleUpdate();
}

// ---- the shuffle ------------------------------------------------------------------

void Level_15::update(float) {
    // Steps are counted when they start, so the last may still be moving here. The half-second
    // wait outlasts its 0.148 seconds, and touch opens on resting cups.
    if (pieces_.swaps == kSwaps) {
        scheduleOnce(
            kOpenTouchKey, [this](float) { openTouch(); }, 0.5f);
        unscheduleUpdate();
        return;
    }
    convertAnimation();
}

std::tuple<bool, int, int> Level_15::getRandNum() {
    int i = drawCup();
    int j = drawCup();
    bool blocked = previousFirst_ == previousSecond_;
    // After a hop such as (1, 1) the draws repeat until the two differ: (0, 0) is refused, (0, 2)
    // accepted. After (1, 2) a second (1, 2) is refused, but (2, 1) may follow.
    while ((i == previousFirst_ && j == previousSecond_) || blocked) {
        i = drawCup();
        j = drawCup();
        if (i != j) blocked = false;
    }
    previousFirst_ = i;
    previousSecond_ = j;
    return {i == j, i, j};
}

eng::BezierConfig Level_15::bezierByAnimation(eng::Node* a, eng::Node* b, bool forward) const {
    // The distance is signed from the moving cup to its partner. With a 250 to the left of b, a
    // gets 250 and arcs upward, b gets -250 and arcs downward, so they pass on opposite sides.
    const float d =
        forward ? b->getPosition().x - a->getPosition().x : a->getPosition().x - b->getPosition().x;
    const float h = forward ? kArc : -kArc;
    return eng::BezierConfig{eng::Vec2(d, 0), eng::Vec2(0, h), eng::Vec2(d, h)};
}

void Level_15::convertAnimation() {
    // Starting a step in mid-flight would measure distances between moving cups and leave them off
    // their slots.
    if (!pieces_.ready) return;
    pieces_.ready = false;
    ++pieces_.swaps;

    auto [same, i, j] = getRandNum();
    eng::Sprite* a = pieces_.cups[i];
    eng::Sprite* b = pieces_.cups[j];
    VoiceUtil::playEffect("touchmove.mp3");
    if (same) {
        // Drawing the same cup twice makes it hop; up and down together last 0.148 seconds, as
        // long as a swap.
        a->runAction(eng::Sequence::create(eng::MoveBy::create(kHopSeconds, eng::Vec2(0, 40)),
                                           eng::MoveBy::create(kHopSeconds, eng::Vec2(0, -40)),
                                           eng::CallFunc::create([this] { convertCallBack(); })));
        return;
    }
    a->runAction(eng::BezierBy::create(kSwapSeconds, bezierByAnimation(a, b, true)));
    // Both arcs last equally long, so one callback is enough to report the landing.
    b->runAction(eng::Sequence::create(eng::BezierBy::create(kSwapSeconds, bezierByAnimation(a, b, false)),
                                       eng::CallFunc::create([this] { convertCallBack(); })));
}

// ---- the choice ---------------------------------------------------------------------

bool Level_15::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    bool onCup = false;
    if (checkTouch(touch, pieces_.cups[kWinningCup], 0, 0)) {
        onCup = true;
        liftCup(pieces_.cups[kWinningCup], true);
    } else {
        // These are the indices other than kWinningCup and must be changed along with it.
        for (int i : {0, 2}) {
            if (!checkTouch(touch, pieces_.cups[i], 0, 0)) continue;
            onCup = true;
            liftCup(pieces_.cups[i], false);
        }
    }
    // A touch that misses the cups leaves the choice open; a hit ends it.
    if (onCup) {
        VoiceUtil::playEffect("dice_click.mp3");
        closeTouch();
    }
    return true;
}

void Level_15::liftCup(eng::Sprite* cup, bool winning) {
    if (winning) {
        if (!win()) return;
        closeLimitTime();
        VoiceUtil::playEffect("common_cheer.mp3");
        // The heart is placed at the cup's present x, since the winning cup may have ended in any
        // slot.
        eng::Sprite* heart =
            addActor("heart_15.png", eng::Vec2(cup->getPosition().x, center().y - kHeartBelowCentre));
        heart->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.8f), eng::ScaleTo::create(0.5f, 1.0f))));
        cup->runAction(eng::Sequence::create(liftBy(kLift, kLiftTilt), eng::DelayTime::create(0.8f),
                                             eng::CallFunc::create([this] { gameWinAnimation(); })));
        return;
    }
    lose();
    stopTouchAndCountdown();
    // The wrong cup is lifted, held for half a second and put back, so game over follows after 1.1
    // seconds.
    cup->runAction(eng::Sequence::create(liftBy(kLift, kLiftTilt), eng::DelayTime::create(0.5f),
                                         liftBy(-kLift, 0),
                                         eng::CallFunc::create([this] { gameOverAnimation(); })));
}

void Level_15::gameOverAnimation() {
    // Ticks stop first so that no new swap starts under the ending.
    unscheduleUpdate();
    GameScene::gameOverAnimation();
}

void Level_15::movePlacesBy(float dx) {
    for (eng::Vec2& slot : slots_) slot.x += dx;
}
