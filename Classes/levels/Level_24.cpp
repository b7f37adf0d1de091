/*
 * Plays a short dialogue and then waits for two moves in order: a downward swipe in the middle
 * band makes the boy kneel, and a tap on him then wins. onTouchBegan records the swipe's start and
 * handles both taps, onTouchEnded judges the swipe and sets knelt, and knelt decides which of the
 * two moves is open. A tap on the girl loses in either state. The win ends in two firework steps,
 * the second of which calls gameWinAnimation.
 */
#include "Level_24.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr const char* kFont = "fzktjt.ttf";
constexpr int kFigureZ = 1;
constexpr float kPoseFrameSeconds = 0.64f;
constexpr float kRunFrameSeconds = 0.25f;
constexpr float kBurstFrameSeconds = 0.16f;
constexpr float kRunSpeed = 400;  // points a second
}  // namespace

// ---- set-up -------------------------------------------------------------------

void Level_24::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_24.png", c);
    pieces_.girl = addActor("girl24_1.png", c + eng::Vec2(-75, -104), kFigureZ);
    pieces_.boy = addActor("boy24_1.png", c + eng::Vec2(68, -90), kFigureZ);

    pieces_.dialogue = eng::LabelTTF::create(levelText("talk_0"), kFont, 35);
    pieces_.dialogue->setColor(eng::Color3B(168, 171, 239));
    pieces_.dialogue->setPosition(c + eng::Vec2(0, -222));
    addChild(pieces_.dialogue);

    talkSound_ = static_cast<int>(VoiceUtil::playEffect("tv_talk_2.mp3"));
    setIsTouchAvailable(false);

    // The player may act only once she has asked about the present.
    eng::Action* dialogue =
        eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { textChange(0); }),
                              eng::DelayTime::create(0.6f), eng::CallFunc::create([this] { openTouch(); }),
                              eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { textChange(1); }),
                              eng::DelayTime::create(1.2f), eng::CallFunc::create([this] { textChange(2); }));
    dialogue->setTag(kDialogueTag);
    runAction(dialogue);
}

void Level_24::textChange(int index) {
    // The text is one ahead of the index, because initScene already shows talk_0: index 3, the
    // losing line, shows talk_4.
    pieces_.dialogue->setString(levelText("talk_" + std::to_string(index + 1)));
    // The voice before is cut off so that two lines do not sound at once.
    VoiceUtil::stopEffect(talkSound_);
    const char* voice = index == 1 ? "tv_talk_2.mp3" : index == 3 ? "toy_cry.mp3" : "tv_talk_3.mp3";
    talkSound_ = static_cast<int>(VoiceUtil::playEffect(voice));
}

bool Level_24::inBand(float x) const {
    const float middle = center().x;
    return middle + kBandLeft <= x && x <= middle + kBandRight;
}

// ---- input --------------------------------------------------------------------------

bool Level_24::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    const eng::Vec2 c = center();

    // Only one finger is followed, and only until the boy kneels; a touch starting outside the
    // band can never become the swipe.
    if (!tracked_ && !pieces_.knelt && inBand(p.x)) {
        tracked_ = touch;
        swipeStart_ = p;
    }

    // win() stands last so that it is asked only for a tap on the kneeling boy, not for other
    // touches.
    if (pieces_.knelt && checkTouch(touch, pieces_.boy, 0, 0) && win()) {
        stopTouchAndCountdown();
        VoiceUtil::playEffect("waw_click.mp3");
        pieces_.boy->setPosition(c + eng::Vec2(11, -120));
        pieces_.boy->runAction(eng::Sequence::create(
            eng::FadeIn::create(0.1f),
            Utils::createFramesAnimate({"boy24_3.png", "boy24_4.png"}, kPoseFrameSeconds)));
        pieces_.girl->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.1f),
            Utils::createFramesAnimate({"girl24_3.png", "girl24_4.png"}, kPoseFrameSeconds),
            eng::CallFunc::create([this] { showHeartBefore(); }),
            eng::CallFunc::create([this] { showHeart(); })));
    }

    if (checkTouch(touch, pieces_.girl, 0, 0)) {
        lose();
        closeTouch();
        VoiceUtil::playEffect("waw_click.mp3");
        VoiceUtil::playEffect("toy_cry.mp3");
        const float w = 2 * c.x;
        // The three parts start together. The run covers half the window at kRunSpeed, so a window
        // 800 wide gives 400 points in one second, while the game-over animation waits 1.6 seconds
        // on its own timer.
        pieces_.girl->runAction(eng::Spawn::create(
            Utils::createFramesAnimate({"girl24_run_1.png", "girl24_run_2.png", "girl24_run_3.png"},
                                       kRunFrameSeconds, 10),
            eng::MoveBy::create((w / 2) / kRunSpeed, eng::Vec2(-w / 2, 0)),
            eng::Sequence::create(eng::DelayTime::create(1.6f),
                                  eng::CallFunc::create([this] { gameOverAnimation(); }))));
        eng::Sprite* sad = eng::Sprite::createWithSpriteFrameName("sad24.png");
        // The sprite is the boy's child, so these are points in his own space, and they differ
        // because his picture does.
        sad->setPosition(pieces_.knelt ? eng::Vec2(33, 117) : eng::Vec2(29, 141));
        pieces_.boy->addChild(sad);
        // Lines still waiting in the dialogue would otherwise replace the losing one set next.
        stopActionByTag(kDialogueTag);
        textChange(3);
    }
    return true;
}

void Level_24::onTouchEnded(eng::Touch* touch) {
    // Only while knelt and finished are both false; an ending started is finished.
    if (touch != tracked_.get() || pieces_.knelt || !isPlaying()) return;
    const eng::Vec2 end = convertTouchToNodeSpace(touch);
    // y grows upward, so start minus end is positive for a downward swipe. The finger must also
    // lift inside the band; if either test fails, the tracking is cleared below and the player can
    // try again.
    if (swipeStart_.y - end.y >= kSwipeDistance && inBand(end.x)) {
        VoiceUtil::playEffect("waw_click.mp3");
        pieces_.girl->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName("girl24_2.png"));
        pieces_.boy->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName("boy24_2.png"));
        pieces_.boy->setPosition(center() + eng::Vec2(68, -100));
        pieces_.knelt = true;
    }
    swipeStart_ = eng::Vec2();
    tracked_ = nullptr;
}

// ---- endings ----------------------------------------------------------------------

void Level_24::showHeartBefore() {
    VoiceUtil::playEffect("fireworks.mp3");
    const eng::Vec2 c = center();
    eng::Sprite* rocket = addActor("firework24_up.png", c);
    rocket->setScale(0.3f);
    // The rocket rises for 0.5 seconds and fades for 0.2, ending at the point where showHeart
    // places the burst.
    rocket->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(0.5f, 2.0f),
                                                 eng::MoveTo::create(0.5f, c + eng::Vec2(0, 109))),
                              eng::FadeOut::create(0.2f)));
}

void Level_24::showHeart() {
    eng::Sprite* burst = addActor("firework24_1.png", center() + eng::Vec2(0, 109));
    // Both firework steps are called at the same moment, so the burst stays hidden for 1.2
    // seconds, half a second longer than the rocket lasts.
    burst->setVisible(false);
    burst->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.2f), eng::Show::create(),
        Utils::createFramesAnimate({"firework24_1.png", "firework24_2.png", "firework24_3.png",
                                    "firework24_4.png", "firework24_5.png", "firework24_6.png"},
                                   kBurstFrameSeconds, 3),
        eng::CallFunc::create([this] { gameWinAnimation(); })));
}
