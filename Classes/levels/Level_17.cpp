/*
 * Plays a talking scene in a room wider than the view, where the player pans to the fridge, opens
 * it, drags the lunch to the table and taps it to win. The props are children of the room sprite,
 * so panning moves them together and touches are converted to room space before hit tests. A drag
 * is set up in onTouchBegan, followed by its one tracked finger and resolved in onTouchEnded.
 * Touching the wine, the fruit or the speaker loses, and each of these leads to cryAnimation and
 * then game over.
 */
#include "Level_17.h"

#include <cmath>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr const char* kFont = "fzktjt.ttf";
constexpr float kTalkFrameSeconds = 0.25f;
constexpr float kMouthFrameSeconds = 0.09f;
constexpr float kLineGap = 0.9f;
// The opened lunch is drawn over its lid, and both over props added to the room without a z of
// their own.
constexpr int kLidOpenZ = 9, kBentoOpenZ = 10, kHeartZ = 2;
constexpr float kLabelLift = 70;

// Room-space positions that follow the window width (the kitchen end).
eng::Vec2 bentoHome(const eng::Vec2& c) {
    return c + eng::Vec2(805, 135);
}
eng::Vec2 fridgeAt(const eng::Vec2& c) {
    return c + eng::Vec2(850, 110);
}
}  // namespace

// ---- set-up -------------------------------------------------------------------

// The room moved with the centre; the fridge and the lunch's home are placed in
// it from the centre as well, so they go the same way once more.
void Level_17::movePlacesBy(float dx) {
    // A running move action computes positions from a start it has stored, so the action manager
    // is told of the shift as well; otherwise the next step could undo it.
    auto shift = [dx](eng::Node* n) {
        n->setPositionX(n->getPositionX() + dx);
        eng::Director::getInstance()->getActionManager()->targetMovedBy(n, eng::Vec2(dx, 0));
    };
    shift(pieces_.fridge.get());
    // A lunch on the table no longer belongs to the fridge, and one being dragged follows the
    // finger, so neither is shifted.
    if (!pieces_.placed && pieces_.dragged != pieces_.bento.get()) shift(pieces_.bento.get());
}

void Level_17::initScene() {
    const eng::Vec2 c = center();
    const eng::Vec2 r = reference();
    // The room comes first because place() adds the other props to it, with positions in its own
    // space.
    pieces_.room = addActor("bg_17.png", c + eng::Vec2(kRoomHome, 0));
    auto place = [this](const std::string& frame, const eng::Vec2& at) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
        s->setPosition(at);
        pieces_.room->addChild(s);
        return s;
    };

    pieces_.speaker = place("speak17_1.png", r + eng::Vec2(-155, 163));
    eng::Action* talking =
        Utils::createFramesAnimate({"speak17_1.png", "speak17_2.png"}, kTalkFrameSeconds, 14);
    // The same tag marks the speaker's animation and the layer's run of lines, so either ending
    // can stop them by tag.
    talking->setTag(kDialogueTag);
    pieces_.speaker->runAction(talking);

    pieces_.mouth = place("mouth17_0.png", r + eng::Vec2(300, 95));
    pieces_.mouth->runAction(
        eng::Sequence::create(eng::DelayTime::create(1.0f),
                              Utils::createFramesAnimate({"mouth17_1.png", "mouth17_2.png", "mouth17_0.png"},
                                                         kMouthFrameSeconds, 3)));

    pieces_.fridge = place("iceBox17_0.png", fridgeAt(c));
    pieces_.wine = place("wine.png", r + eng::Vec2(-140, -62));
    pieces_.fruit = place("fruit17_0.png", r + eng::Vec2(-22, -85));
    pieces_.bento = place("bento17.png", bentoHome(c));
    // The lunch stays hidden, and so cannot be dragged, until toggleFridge opens the door.
    pieces_.bento->setVisible(false);

    pieces_.dialogue = eng::LabelTTF::create(levelText("talk_0"), kFont, 35);
    pieces_.dialogue->setColor(eng::Color3B(111, 21, 8));
    pieces_.dialogue->setPosition(c + eng::Vec2(-35, -265));
    addChild(pieces_.dialogue);

    talkSound_ = static_cast<int>(VoiceUtil::playEffect("tv_talk_3.mp3"));

    auto line = [this](int index) { return eng::CallFunc::create([this, index] { textChange(index); }); };
    auto gap = [] { return eng::DelayTime::create(kLineGap); };
    // The first new line comes after 1 second, touch opens at 1.9, and the sixth line follows at
    // 6.4 seconds, so the player can act while the talk goes on.
    eng::Action* opening = eng::Sequence::createWithVector(
        {eng::DelayTime::create(1.0f), line(0), gap(), eng::CallFunc::create([this] { openTouch(); }), gap(),
         line(1), gap(), line(2), gap(), line(3), gap(), line(4), gap(), line(5)});
    opening->setTag(kDialogueTag);
    runAction(opening);
}

void Level_17::textChange(int index) {
    // The label starts with talk_0, so index 0 shows talk_1 and index 7 shows talk_8.
    pieces_.dialogue->setString(levelText("talk_" + std::to_string(index + 1)));
    // The previous voice is cut off so that two lines are not heard together.
    VoiceUtil::stopEffect(talkSound_);
    const char* voice = index == 5                   ? "tv_talk_1.mp3"
                        : index == 6                 ? "toy_cry.mp3"
                        : (index >= 2 && index <= 4) ? "tv_talk_3.mp3"
                                                     : "tv_talk_2.mp3";
    talkSound_ = static_cast<int>(VoiceUtil::playEffect(voice));
}

// ---- touches ----------------------------------------------------------------------

bool Level_17::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    // One finger drags at a time; the others are taken and ignored.
    if (pieces_.dragging) return true;

    tracked_ = touch;
    // The props' bounding boxes are in room space, so the touch has to be as well, however far the
    // room has been panned.
    const eng::Vec2 p = pieces_.room->convertTouchToNodeSpace(touch);
    const eng::Vec2 r = reference();

    // Several may act on one touch; each of them loses.
    const bool onWine = pieces_.wine->boundingBox().containsPoint(p);
    const bool onFruit = pieces_.fruit->boundingBox().containsPoint(p);
    const bool onSpeaker = pieces_.speaker->boundingBox().containsPoint(p);
    if (onWine || onFruit || onSpeaker) {
        // The loss is recorded and touch closed before any prop falls, ahead of the animations
        // that end in game over.
        lose();
        closeTouch();
    }
    if (onWine) {
        VoiceUtil::playEffect("fan_bottle.mp3");
        // The bottle falls for 0.22 seconds and changes to its other picture only after landing.
        pieces_.wine->runAction(eng::Sequence::create(eng::MoveTo::create(0.22f, r + eng::Vec2(-140, -250)),
                                                      eng::CallFunc::create([this] { changeWineFrame(); })));
    }
    if (onFruit) {
        VoiceUtil::playEffect("fan_fruit.mp3");
        // After the fall the fruit jumps 72 to the right, from x -22 to 50, just before its
        // picture changes.
        pieces_.fruit->runAction(eng::Sequence::create(
            eng::MoveTo::create(0.22f, r + eng::Vec2(-22, -280)), eng::Place::create(r + eng::Vec2(50, -280)),
            eng::CallFunc::create([this] { changeFruitFrame(); })));
    }
    if (onSpeaker) {
        VoiceUtil::playEffect("dice_click.mp3");
        cryAnimation();
    }
    startDrag(touch);
    return true;
}

// Chooses what the finger drags. The lunch is tried before the room it lies in, and is skipped
// while hidden or animating, so a flight home cannot be interrupted. If neither is hit, no drag
// begins.
void Level_17::startDrag(eng::Touch* touch) {
    const eng::Vec2 p = pieces_.room->convertTouchToNodeSpace(touch);
    if (pieces_.bento->boundingBox().containsPoint(p) && pieces_.bento->numberOfRunningActions() == 0 &&
        pieces_.bento->isVisible())
        pieces_.dragged = pieces_.bento.get();
    else if (checkTouch(touch, pieces_.room, 0, 0))
        pieces_.dragged = pieces_.room.get();
    if (pieces_.dragged) pieces_.dragging = true;
}

void Level_17::onTouchMoved(eng::Touch* touch) {
    if (!pieces_.dragging || touch != tracked_.get()) return;
    if (pieces_.dragged == pieces_.bento.get()) {
        // Once placed, the lunch can still be the dragged object but stays put; that lets its
        // release open it.
        if (!pieces_.placed) pieces_.bento->setPosition(pieces_.room->convertTouchToNodeSpace(touch));
        return;
    }
    if (pieces_.dragged != pieces_.room.get()) return;
    const float d = touch->getDelta().x;
    // Strokes shorter than kPanStroke do not move the room.
    if (std::fabs(d) < kPanStroke) return;
    const float x = pieces_.room->getPositionX() + d;
    const float middle = center().x;
    // A step that would pass a limit is dropped whole and not shortened, so the room may stop a
    // little before its edge.
    if (middle + kPanLeft <= x && x <= middle + kPanRight) pieces_.room->setPositionX(x);
}

void Level_17::onTouchEnded(eng::Touch* touch) {
    if (!pieces_.dragging) return;
    // Only the dragging finger ends the drag: another finger lifting must not
    // leave the bento hanging wherever the first one had taken it.
    if (touch != tracked_.get()) return;

    const bool bentoIdle =
        pieces_.dragged == pieces_.bento.get() && pieces_.bento->numberOfRunningActions() == 0;
    if (pieces_.dragged == pieces_.room.get()) VoiceUtil::playEffect("touchmove.mp3");
    // What a release does depends on what was held: an unplaced lunch is dropped, a placed one is
    // opened, and otherwise a finger lifted over the fridge works its door. A plain tap counts as
    // a room drag without movement, which is how the door is reached.
    if (bentoIdle && !pieces_.placed) {
        dropBento();
    } else if (bentoIdle && pieces_.placed) {
        openBento();
    } else if (pieces_.fridge->boundingBox().containsPoint(pieces_.room->convertTouchToNodeSpace(touch))) {
        toggleFridge();
    }

    // Without this reset onTouchBegan would ignore each later finger.
    pieces_.dragging = false;
    pieces_.dragged = nullptr;
    tracked_ = nullptr;
}

void Level_17::dropBento() {
    VoiceUtil::playEffect("fan_move.mp3");
    const eng::Vec2 spot = tableSpot();
    const eng::Vec2 at = pieces_.bento->getPosition();
    const eng::Size& size = pieces_.bento->getContentSize();
    // The lunch lands if its centre is within half its own width and height of the table spot.
    // This is worked out before the frame changes below, as size refers to the sprite's own size.
    const bool lands =
        std::fabs(at.x - spot.x) <= size.width / 2 && std::fabs(at.y - spot.y) <= size.height / 2;
    if (!lands) {
        // On a miss it flies back to the fridge in 0.4 seconds, and startDrag refuses it until
        // then.
        pieces_.bento->runAction(eng::EaseBackIn::create(eng::MoveTo::create(0.4f, bentoHome(center()))));
        return;
    }
    showFrame(pieces_.bento, "bento17_down.png");
    pieces_.bento->setPosition(spot);
    pieces_.bento->setScale(kPlacedScale);
    // The closed box becomes two sprites, base and lid, so that openBento can move the lid aside;
    // the tag is how it finds the lid.
    eng::Sprite* lid = eng::Sprite::createWithSpriteFrameName("bento17_up.png");
    lid->setPosition(spot);
    pieces_.room->addChild(lid, 0, kLidTag);
    // The room pans back so that both of them see the box.
    pieces_.room->runAction(
        eng::Sequence::create(eng::CallFunc::create([this] { closeTouch(); }),
                              eng::MoveTo::create(1.0f, center() + eng::Vec2(kRoomHome, 0)),
                              eng::CallFunc::create([this] { openTouch(); })));
    pieces_.placed = true;
}

void Level_17::openBento() {
    // If win() refuses, the box stays shut and nothing else changes.
    if (!win()) return;
    stopTouchAndCountdown();
    VoiceUtil::playEffect("fan_dan.mp3");
    VoiceUtil::playEffect("bigger.mp3");

    const eng::Vec2 spot = tableSpot();
    if (eng::Node* lid = pieces_.room->getChildByTag(kLidTag)) {
        lid->setPosition(spot + eng::Vec2(60, -30));
        pieces_.room->reorderChild(lid, kLidOpenZ);
    }
    pieces_.room->reorderChild(pieces_.bento, kBentoOpenZ);
    // The lunch is a child of the room, so the middle of the view has to be converted to room
    // space before it can serve as a target.
    const eng::Vec2 middle = pieces_.room->convertToNodeSpace(center());
    pieces_.bento->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f),
        eng::Spawn::create(eng::MoveTo::create(1.0f, middle), eng::ScaleTo::create(1.0f, 1.5f)),
        eng::CallFunc::create([this] { showHeart(); })));

    // Lines still waiting in the opening would otherwise replace the closing line set below.
    stopActionByTag(kDialogueTag);
    pieces_.speaker->stopActionByTag(kDialogueTag);
    textChange(7);
}

void Level_17::toggleFridge() {
    VoiceUtil::playEffect("fan_ice.mp3");
    pieces_.fridgeOpen = !pieces_.fridgeOpen;
    showFrame(pieces_.fridge, pieces_.fridgeOpen ? "iceBox17_1.png" : "iceBox17_0.png");
    // Shutting the door hides a lunch that is still at the fridge, but one already on the table
    // stays visible.
    pieces_.bento->setVisible(pieces_.fridgeOpen || pieces_.placed);
}

// ---- endings ----------------------------------------------------------------------

void Level_17::changeWineFrame() {
    showFrame(pieces_.wine, "wine_0.png");
    cryAnimation();
}

void Level_17::changeFruitFrame() {
    showFrame(pieces_.fruit, "fruit17_1.png");
    // The fallen fruit lies where the line is written.
    pieces_.dialogue->setPositionY(pieces_.dialogue->getPositionY() + kLabelLift);
    cryAnimation();
}

void Level_17::cryAnimation() {
    // Stops the talking frames so that they don't compete with the crying ones; game over follows
    // when the crying ends.
    pieces_.speaker->stopAllActions();
    pieces_.speaker->runAction(eng::Sequence::create(
        Utils::createFramesAnimate({"cry17_1.png", "cry17_2.png"}, kTalkFrameSeconds, 3),
        eng::CallFunc::create([this] { gameOverAnimation(); })));
    // The opening's remaining lines are dropped first, so the crying line and its sound are not
    // replaced.
    stopActionByTag(kDialogueTag);
    textChange(6);
}

void Level_17::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    eng::ProgressTimer* heart = GameScene::showHeart({.frame = "heart17.png",
                                                      .position = center() + eng::Vec2(25, 25),
                                                      .z = kHeartZ,
                                                      .thenSteps = shrinkAndGrow(0.5f, 3.0f, 0.6f),
                                                      .done = [this] { gameWinAnimation(); }});
    // The base call creates the heart, so its size is set afterwards, to the same 3.0 that is
    // passed to shrinkAndGrow.
    heart->setScale(3.0f);
}
