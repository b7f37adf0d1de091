/*
 * Words are typed in a fixed cycle of three keys, each landing on the next of 27 places that
 * together form a heart. Touching a key only marks it as pressed; the release types the word if
 * the finger is still on that key and it is that key's turn. Marks stored on the sprites hold the
 * state of keys, plug and cup between touches. Pulling the plug or tipping the cup ends the level
 * at once, and both then go through the same closing screen.
 */
#include "Level_2.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kFrameSeconds = 0.09f;
constexpr int kHeartZ = 2;

// The heart of places on the screen, row by row from the top.
struct Row {
    float y;
    std::initializer_list<float> xs;
};
// The rows hold 4, 7, 7, 5, 3 and 1 places, 27 in all, which must match kWords. The missing -12 in
// the top row makes the notch of the heart.
const Row kRows[] = {
    {159, {-92, -52, 28, 68}},
    {121, {-132, -92, -52, -12, 28, 68, 108}},
    {83, {-132, -92, -52, -12, 28, 68, 108}},
    {45, {-92, -52, -12, 28, 68}},
    {7, {-52, -12, 28}},
    {-31, {-12}},
};

void show(eng::Sprite* sprite, const char* frame) {
    sprite->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName(frame));
}
}  // namespace

// ---- set-up -------------------------------------------------------------------

void Level_2::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_type.png", c);
    pieces_.keyI = addActor("I_1.png", c + eng::Vec2(-171, -240));
    pieces_.keyLove = addActor("love_1.png", c + eng::Vec2(0, -240));
    pieces_.keyYou = addActor("you_1.png", c + eng::Vec2(171, -240));
    pieces_.plug = addActor("plug_2.png", c + eng::Vec2(380, -5));
    pieces_.coffee = addActor("coffee_00.png", c + eng::Vec2(-362, -150));
    pieces_.mouse = addActor("mouse.png", c + eng::Vec2(389, -195));
    // The marks are plain numbers and some share the value 1, which works because each kind is
    // read only from its own sprites.
    for (eng::Sprite* key : {pieces_.keyI.get(), pieces_.keyLove.get(), pieces_.keyYou.get()})
        key->setUserData(kUp);
    pieces_.plug->setUserData(kPlugged);
    pieces_.coffee->setUserData(kStanding);

    // Places are numbered in typing order, left to right and then down: place 0 is at (-92, 159)
    // from the centre and place 4 at (-132, 121).
    int n = 0;
    for (const Row& row : kRows)
        for (float x : row.xs) pieces_.places[n++] = c + eng::Vec2(x, row.y);
}

// ---- input ----------------------------------------------------------------------

bool Level_2::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 c = center();

    // Plug, cup and keys are tested in this order and a touch acts on just one of them.
    if (checkTouch(touch, pieces_.plug, 0, 0) && pieces_.plug->getUserData() == kPlugged) {
        VoiceUtil::playEffect("type_button_out.mp3");
        // The loss is settled before the animation starts, so no word can be finished while it
        // plays.
        switchOff();
        pieces_.plug->setUserData(kPulled);
        pieces_.plug->runAction(eng::Sequence::create(
            eng::Spawn::create(Utils::createFramesAnimate({"plug_1.png"}, kFrameSeconds),
                               eng::Place::create(c + eng::Vec2(414, -8))),
            eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { computerClose(); })));
    } else if (checkTouch(touch, pieces_.coffee, 0, 0) && pieces_.coffee->getUserData() == kStanding) {
        VoiceUtil::playEffect("type_break.mp3");
        switchOff();
        // The tipped cup is placed 22 points right of and 36 below where it stood.
        pieces_.coffee->setPosition(c + eng::Vec2(-340, -186));
        pieces_.coffee->runAction(
            eng::Sequence::create(Utils::createFramesAnimate({"coffee_.png", "coffee_01.png"}, kFrameSeconds),
                                  eng::CallFunc::create([this] { broken(); }), eng::DelayTime::create(1.3f),
                                  eng::CallFunc::create([this] { computerClose(); })));
        eng::Sprite* smoke = addActor("cigarette.png", c + eng::Vec2(-8, -180));
        smoke->setOpacity(0);
        smoke->runAction(eng::FadeIn::create(0.5f));
        smoke->runAction(eng::RepeatForever::create(
            Utils::createFramesAnimate({"cigarette1.png", "cigarette.png"}, 0.18f)));
    } else {
        struct Key {
            eng::Sprite* sprite;
            const char* down;
        } keys[] = {
            {pieces_.keyI, "I_2.png"}, {pieces_.keyLove, "love_2.png"}, {pieces_.keyYou, "you_2.png"}};
        for (const Key& key : keys) {
            if (checkTouch(touch, key.sprite, 0, 0) && key.sprite->getUserData() == kUp) {
                // A key goes down even when it is not its turn; the turn is checked on release.
                key.sprite->setUserData(kDown);
                show(key.sprite, key.down);
                break;
            }
        }
    }
    return true;
}

void Level_2::onTouchEnded(eng::Touch* touch) {
    // The base's touch check serves here as a gate: when it refuses, nothing is typed and the keys
    // stay as they are.
    if (!GameScene::onTouchBegan(touch)) return;
    // After four words word_ is 4 and 4 % 3 is 1, so love comes next.
    auto releasedOn = [&](eng::Sprite* key, int turn) {
        return checkTouch(touch, key, 0, 0) && key->getUserData() == kDown && word_ % 3 == turn;
    };
    if (releasedOn(pieces_.keyI, 0)) {
        typeWord("I.png");
    } else if (releasedOn(pieces_.keyLove, 1)) {
        typeWord("love.png");
    } else if (releasedOn(pieces_.keyYou, 2)) {
        // The 27th word is a "you", since 26 % 3 is 2. This path returns early because startWin
        // raises that key itself.
        if (pieces_.typed == kWords - 1) {
            typeWord("you.png");
            startWin();
            return;
        }
        typeWord("you.png");
    }
    // A release out of turn or off the key costs nothing: the keys just come up.
    liftKeys();
}

// A finger the system takes away (the window losing focus) types nothing, but
// must not leave its key drawn pressed.
void Level_2::onTouchCancelled(eng::Touch* touch) {
    if (GameScene::onTouchBegan(touch)) liftKeys();
}

// All three keys rise together, so with two keys held, letting go of one also clears the other,
// and its own release then types nothing.
void Level_2::liftKeys() {
    show(pieces_.keyI, "I_1.png");
    show(pieces_.keyLove, "love_1.png");
    show(pieces_.keyYou, "you_1.png");
    for (eng::Sprite* key : {pieces_.keyI.get(), pieces_.keyLove.get(), pieces_.keyYou.get()})
        key->setUserData(kUp);
}

void Level_2::typeWord(const char* frame) {
    VoiceUtil::playEffect("type_type.mp3");
    addActor(frame, pieces_.places[pieces_.typed]);
    // The last word ends the level and takes no place after it.
    if (pieces_.typed == kWords - 1) return;
    // Both counters advance together: word_ picks whose turn it is, typed picks the place.
    ++word_;
    ++pieces_.typed;
}

// ---- endings ----------------------------------------------------------------------

void Level_2::startWin() {
    // A level that is already decided goes no further, so the ending cannot start twice.
    if (!win()) return;
    stopTouchAndCountdown();
    VoiceUtil::playEffect("common_cheer.mp3");
    unscheduleAllSelectors();
    show(pieces_.keyYou, "you_1.png");
    // The closing callback reads pieces_.heart when it runs, after the 3 seconds of filling, by
    // which time the member has been set.
    pieces_.heart = GameScene::showHeart({.frame = "loving_heart.png",
                                          .position = center() + eng::Vec2(-14, 54),
                                          .z = kHeartZ,
                                          .fillSeconds = 3.0f,
                                          .thenSteps = shrinkAndGrow(0.8f, 1.0f, 2.0f),
                                          .done = [this] { gameWin(pieces_.heart, "Level_2,win_text_1"); }});
}

void Level_2::switchOff() {
    lose();
    stopTouchAndCountdown();
    unscheduleAllSelectors();
}

void Level_2::broken() {
    VoiceUtil::playEffect("box_light.mp3");
}

void Level_2::computerClose() {
    VoiceUtil::playEffect("type_PC_close.mp3");
    const eng::Vec2 c = center();
    addActor("black.png", c + eng::Vec2(-13, 63));
    pieces_.screenLine = addActor("white_line.png", c + eng::Vec2(-11, 76));
    // The line stays for 0.2 seconds, fades for 0.2 and leaves 0.5 of darkness, so gameOver comes
    // 0.9 seconds after the screen goes black.
    pieces_.screenLine->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.2f), eng::FadeOut::create(0.2f), eng::DelayTime::create(0.5f),
        eng::CallFunc::create([this] { gameOver(pieces_.screenLine, "Level_2,over_Text_1"); })));
}
