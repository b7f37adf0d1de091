/*
 * Wins when a press on the apple is released far enough to its right, and loses when another item
 * is tapped. The apple's mark links the two halves of the gesture: onTouchBegan sets it to
 * pressed, and onTouchEnded takes it back before measuring the distance. Both endings run as
 * action sequences that finish in gameWin or gameOver. appleHome, set in init, is the reference
 * for the apple's place, the distance and the heart.
 */
#include "Level_13.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr const char* kSection = "Level_13";
constexpr int kHeartZ = 2;
}  // namespace

bool Level_13::init() {
    if (!GameScene::init()) return false;
    // Set before initScene, which places the apple from it.
    pieces_.appleHome = center() + eng::Vec2(-8, -101);
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_13::initScene() {
    const eng::Vec2 c = center();
    addActor("NO.13_apple.png", c);
    pieces_.boy = addActor("boy.png", c + eng::Vec2(-56, 129));
    pieces_.person = addActor("person_0.png", c + eng::Vec2(126, 73));
    pieces_.apple = addActor("apple_1.png", pieces_.appleHome);
    // Has to be set explicitly: kIdle is 1, and onTouchBegan accepts a press only at that value.
    pieces_.apple->setUserData(kIdle);
    bear_ = addActor("bear.png", c + eng::Vec2(-246, 271));
    pieces_.blush = addActor("blush_1.png", c + eng::Vec2(-39, 168));
    pieces_.blush->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"blush_2.png", "blush_1.png"}, 0.25f)));
    pieces_.fruit = addActor("fruit.png", c + eng::Vec2(-129, -105));
    pieces_.hamburger = addActor("hamburger.png", c + eng::Vec2(314, -121));
    pieces_.bottle = addActor("bottle.png", c + eng::Vec2(-24, -189));
    pieces_.cake = addActor("cake.png", c + eng::Vec2(89, -53));
    pieces_.tool = addActor("tool.png", c + eng::Vec2(147, -141));
}

// ---- touches --------------------------------------------------------------------

bool Level_13::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    if (checkTouch(touch, pieces_.apple, 0, 0) && pieces_.apple->getUserData() == kIdle) {
        // Returning here keeps the same press from also removing an item that overlaps the apple.
        pieces_.apple->setUserData(kPressed);
        return true;
    }
    // Where two items overlap, the one earlier in this list vanishes.
    for (eng::Sprite* item : {pieces_.hamburger.get(), pieces_.cake.get(), pieces_.bottle.get(),
                              pieces_.tool.get(), pieces_.fruit.get()}) {
        if (!checkTouch(touch, item, 0, 0)) continue;
        VoiceUtil::playEffect("apple_disappear.mp3");
        item->setVisible(false);
        // The item is hidden, not removed, so it can still run the action that starts the crying.
        item->runAction(eng::CallFuncN::create([this](eng::Node* n) { cry(n); }));
        break;
    }
    return true;
}

void Level_13::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    // Only a release of the apple hands it over: a tap elsewhere on the right
    // must not win the level.
    if (pieces_.apple->getUserData() != kPressed) return;
    // Back to idle before the distance is judged, so a release that falls short can be followed by
    // another try.
    pieces_.apple->setUserData(kIdle);
    // Only the horizontal distance counts. With appleHome.x at 472 the release must be beyond 572;
    // exactly 572 is not enough, and height does not matter.
    if (convertTouchToNodeSpace(touch).x - pieces_.appleHome.x > kHandOver && win()) {
        closeTouch();
        VoiceUtil::playEffect("apple_change.mp3");
        showFrame(pieces_.apple, "apple_2.png");
        unscheduleAllSelectors();
        pieces_.apple->runAction(eng::CallFunc::create([this] { showHeart(); }));
    }
}

// ---- endings ----------------------------------------------------------------------

void Level_13::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    pieces_.heartFill =
        GameScene::showHeart({.frame = "heart_1.png",
                              .position = pieces_.appleHome + eng::Vec2(0, -21),
                              .z = kHeartZ,
                              .fillSeconds = 3.0f,
                              .thenSteps = shrinkAndGrow(0.8f, 1.0f, 1.7f),
                              .done = [this] { gameWin(pieces_.heartFill, "Level_13,win_text_1"); }});
    // Keeps the sprite inside the progress timer as well as the timer itself.
    heart_ = pieces_.heartFill->getSprite();
}

void Level_13::cry(eng::Node*) {
    lose();
    stopTouchAndCountdown();
    VoiceUtil::playEffect("heart_cry.mp3");
    unscheduleAllSelectors();
    pieces_.blush->setVisible(false);

    // The boy changes 0.9 s after the tap, 0.4 s later than the other figure starts sobbing.
    pieces_.boy->runAction(eng::Sequence::create(eng::DelayTime::create(0.9f),
                                                 Utils::createFramesAnimate({"boy_0.png"}, 0.09f)));

    std::vector<std::string> sobbing;
    for (int i = 0; i < 21; ++i) {
        sobbing.push_back("person_1.png");
        sobbing.push_back("person_2.png");
    }
    // The spawn lasts as long as its longest part, so gameOver waits for all 42 sobbing frames.
    // The place 50 to the right is worked out now, while the sequence is built, not when the step
    // runs.
    pieces_.person->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f),
        eng::Spawn::create(Utils::createFramesAnimate(sobbing, 0.09f),
                           eng::Place::create(pieces_.person->getPosition() + eng::Vec2(50, 0)),
                           eng::CallFunc::create([this] { labelAppear(); })),
        eng::CallFunc::create([this] { gameOver(pieces_.person, "Level_13,over_Text_1"); })));
}

void Level_13::labelAppear() {
    eng::LabelTTF* line = eng::LabelTTF::create(Utils::getString(kSection, "text_1"), "fzktjt.ttf", 40);
    line->setColor(eng::Color3B(0, 0, 0));
    line->setPosition(center() + eng::Vec2(245, 210));
    // Starts transparent so that FadeIn has something to bring up; otherwise the line would be
    // visible at once.
    line->setOpacity(0);
    addChild(line, 0, kLineTag);
    line->runAction(eng::FadeIn::create(0.3f));
}

void Level_13::movePlacesBy(float dx) {
    // appleHome is a stored copy and does not follow the sprite. If the scene's places shift
    // without it, the release distance and the heart would still refer to the old spot.
    pieces_.appleHome.x += dx;
}
