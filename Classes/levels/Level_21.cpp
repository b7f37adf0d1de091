/*
 * Lays out three letters by tag and turns touches into unfolding steps until one of two endings
 * runs. init leaves touch off until the caption's timer calls openTouch. The first touch on a
 * letter goes through showColorLayer, which fixes chosenTag; after that onTouchBegan starts a
 * drag, and onTouchEnded has countSwipe measure it, advance unfoldStage and call the ending
 * through a member pointer. They share pieces_, whose openedLetter may be used only once chosen is
 * true.
 */
#include "Level_21.h"

#include <cmath>
#include <utility>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr const char* kFont = "fzktjt.ttf";
constexpr int kLetterZ = 1, kDimZ = 2, kOpenedZ = 3, kCoupleZ = 3, kCoupleFrontZ = 4, kHeartZ = 5;
const eng::Color4B kDim(0, 0, 0, 100);
// Where the cue stands in the opened letter's box (every stage's box is the
// same): right of the seal, inside the part where a swipe can start.
const eng::Vec2 kCueAt(300, 95);
// This table and the next are indexed by the letter's tag, so the entry at kRightTag (2) must name
// the right letter in both.
const char* const kEnvelopes[] = {"letter_1_wrong.png", "letter_2_wrong.png", "letter_3_right.png"};
const char* const kOpened[] = {"spreadout_1_wrong.png", "spreadout_2_wrong.png", "spreadout_3_right.png"};
}  // namespace

bool Level_21::init() {
    if (!GameScene::init()) return false;
    dragStart_ = center();
    // initScene fills this array and getLetter reads it, so it has to exist before either runs.
    pieces_.letters = eng::Array::create();
    setIsTouchAvailable(false);

    eng::LayerColor* caption = eng::LayerColor::create(kDim);
    caption->setPosition(0, 0);
    addChild(caption, kDimZ);
    eng::LabelTTF* label = eng::LabelTTF::create(levelText("caption"), kFont, 50);
    label->setColor(eng::Color3B(0, 0, 0));
    label->setPosition(center() + eng::Vec2(0, 150));
    caption->addChild(label);
    caption->runAction(eng::Sequence::create(eng::DelayTime::create(kCaptionSeconds),
                                             eng::CallFunc::create([this] { openTouch(); }),
                                             eng::RemoveSelf::create()));
    return true;
}

eng::Sprite* Level_21::getLetter(int tag) const {
    // initScene adds the letters in tag order, so the index is the tag. chosenTag starts at 3, one
    // past the last index, and must not be passed in before a letter is chosen.
    return static_cast<eng::Sprite*>(pieces_.letters->objectAtIndex(static_cast<std::size_t>(tag)));
}

// ---- set-up -------------------------------------------------------------------

void Level_21::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_21.png", c);

    // A fresh order at every start: each place swaps with one at or after it.
    int order[3] = {0, 1, 2};
    seedRandomMilliseconds();
    for (int i = 0; i < 3; ++i) {
        int r = static_cast<int>(eng::lrand48Next() % (3 - i));
        // With r = 2 and then r = 1, {0, 1, 2} becomes {2, 1, 0} and then {2, 0, 1}. order[tag] is
        // the place, so the right letter, tag 2, lands at places[1], the middle.
        if (r != 0) std::swap(order[i], order[i + r]);
    }
    const eng::Vec2 places[3] = {c + eng::Vec2(-280, 0), c, c + eng::Vec2(280, 0)};
    for (int tag = 0; tag < 3; ++tag) {
        eng::Sprite* letter = eng::Sprite::createWithSpriteFrameName(kEnvelopes[tag]);
        letter->setPosition(places[order[tag]]);
        addChild(letter, kLetterZ, tag);
        pieces_.letters->addObject(letter);
    }
    // Out of step, so the three do not pulse as one.
    for (int i = 0; i < 3; ++i) {
        eng::ScaleBy* shrink = eng::ScaleBy::create(0.5f, 0.8f);
        std::vector<eng::FiniteTimeAction*> pulse;
        // The delay is part of the repeated sequence, so two letters take 1.1 seconds a cycle and
        // the third takes 1.0, and the gap between them shifts with each round.
        if (i % 2 == 0) pulse.push_back(eng::DelayTime::create(0.1f));
        pulse.push_back(shrink);
        pulse.push_back(shrink->reverse());
        getLetter(order[i])->runAction(eng::RepeatForever::create(eng::Sequence::createWithVector(pulse)));
    }
}

// ---- choosing and swiping -----------------------------------------------------------

bool Level_21::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    if (!pieces_.chosen) {
        for (int tag = 0; tag < 3; ++tag) {
            eng::Sprite* letter = getLetter(tag);
            if (!checkTouch(touch, letter, 0, 0)) continue;
            pieces_.chosen = true;
            showColorLayer(letter);
            pieces_.openedLetter = letter;
            break;
        }
    }
    // A drag belongs to the finger that began it; a second finger must not replace dragTouch_ or
    // dragStart_.
    if (pieces_.dragging) return true;
    // Tested after showColorLayer has moved the letter to the middle, so the touch that opens it
    // can also be the first swipe if it falls within the central 58 percent of the letter's width.
    if (pieces_.chosen && Utils::shrinkRect(pieces_.openedLetter->boundingBox(), kSwipeMargin, 0)
                              .containsPoint(convertTouchToNodeSpace(touch))) {
        pieces_.dragging = true;
        dragTouch_ = touch->identity();
        dragStart_ = convertTouchToNodeSpace(touch);
    }
    return true;
}

void Level_21::showColorLayer(eng::Sprite* letter) {
    VoiceUtil::playEffect("letter_click.mp3");
    letter->stopAllActions();
    // The pulse may have been stopped at any scale between 0.8 and 1, so full size is restored by
    // hand.
    letter->setScale(1.0f);
    eng::LayerColor* dim = eng::LayerColor::create(kDim);
    dim->setPosition(0, 0);
    addChild(dim, kDimZ);
    letter->setPosition(center());
    letter->setZOrder(kOpenedZ);
    pieces_.chosenTag = letter->getTag();
    if (pieces_.chosenTag >= 0 && pieces_.chosenTag < 3) showFrame(letter, kOpened[pieces_.chosenTag]);
    showSwipeCue(letter);
}

void Level_21::showSwipeCue(eng::Sprite* letter) {
    eng::Node* cue = eng::Node::create();
    letter->addChild(cue);
    eng::Sprite* arrows = eng::Sprite::createWithSpriteFrameName("swipe21_arrows.png");
    arrows->setPosition(kCueAt);
    cue->addChild(arrows);
    // The fingertip (top of its frame) runs from under the lowest chevron to the top one.
    Utils::addGestureCue(cue, "swipe21_finger.png", kCueAt + eng::Vec2(0, -78), kCueAt + eng::Vec2(0, 8), 1);
    swipeCue_ = cue;
}

void Level_21::hideSwipeCue() {
    if (swipeCue_) swipeCue_->removeFromParent(true);
    swipeCue_ = nullptr;
}

void Level_21::onTouchEnded(eng::Touch* touch) {
    if (!pieces_.dragging || !touch->is(dragTouch_)) return;
    if (pieces_.chosenTag == kRightTag)
        moveRightChangFrame(touch);
    else
        moveWoringChangFrame(touch);
    // Cleared whether or not the swipe counted, so each stage needs a touch of its own.
    pieces_.dragging = false;
    dragTouch_ = {};
    dragStart_ = center();
}

void Level_21::moveRightChangFrame(eng::Touch* touch) {
    countSwipe(touch, "right", &Level_21::showHeart);
}

void Level_21::moveWoringChangFrame(eng::Touch* touch) {
    countSwipe(touch, "wrong", &Level_21::showWoring);
}

void Level_21::countSwipe(eng::Touch* touch, const char* kind, void (Level_21::*ending)()) {
    eng::Vec2 p = convertTouchToNodeSpace(touch);
    // Enough movement on one axis will do, and its direction does not matter: 10 across and 45
    // down counts, 44 both ways does not.
    if (std::fabs(p.y - dragStart_.y) < kSwipe && std::fabs(p.x - dragStart_.x) < kSwipe) return;
    VoiceUtil::playEffect("letter_open.mp3");
    if (pieces_.unfoldStage > kLastStage) return;
    const bool right = std::string(kind) == "right";
    eng::Sprite* letter = right ? getLetter(kRightTag) : getLetter(pieces_.chosenTag);
    showFrame(letter, Utils::frameName(right ? "spreadout_right_%d.png" : "spreadout_wrong_%d.png",
                                       pieces_.unfoldStage));
    if (pieces_.unfoldStage == kLastStage) hideSwipeCue();
    // unfoldStage starts at 2, so four counted swipes show frames 2, 3, 4 and 5. The fourth runs
    // the ending and leaves 6, which the check above turns away, so no ending starts twice.
    if (pieces_.unfoldStage++ == kLastStage) (this->*ending)();
}

// ---- endings ----------------------------------------------------------------------

// Both endings show the couple, one of them blinking, with the ending's own
// picture in front.
void Level_21::showCouple(const eng::Vec2& at, const char* front) {
    auto add = [this, &at](const char* frame, int z) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
        s->setPosition(at);
        addChild(s, z);
        return s;
    };
    add("couple21_1.png", kCoupleZ);
    add("couple21_2.png", kCoupleZ)->runAction(eng::Blink::create(2.0f, 4));
    add(front, kCoupleFrontZ);
}

void Level_21::showWoring() {
    lose();
    stopTouchAndCountdown();
    showCouple(center() + eng::Vec2(0, -33), "couple21_3.png");
    VoiceUtil::playEffect("beaten.mp3");
    // The two seconds match the length of the blink in showCouple, so the game-over animation
    // follows it.
    scheduleOnce(
        "gameOverAnimation", [this](float) { gameOverAnimation(); }, 2.0f);
}

void Level_21::showHeart() {
    if (!win()) return;
    stopTouchAndCountdown();
    VoiceUtil::playEffect("common_cheer.mp3");
    const eng::Vec2 c = center();
    showCouple(c, "couple21_4.png");
    // The class name is needed here, because this class's own showHeart hides the base one.
    GameScene::showHeart({.frame = "heart21.png",
                          .position = c,
                          .z = kHeartZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}
