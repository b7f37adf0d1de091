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

const char* const Level_24::kInitialLine = "男：亲爱的,今天我有个很特别的礼物要给你～～^_^";
const char* const Level_24::kLines[4] = {
    "女：什么礼物呢？O(∩_∩)O~",
    "男：承我此生美景，许你一世欢颜. (*^__^*)",
    "男：请嫁给我吧！*( ^ v ^ )/* ",
    "男: T____T",
};

bool Level_24::init() {
    if (!GameScene::init()) return false;
    swipeStart_ = eng::Vec2();
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_24::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_24.png", c);
    girl_ = addActor("girl24_1.png", c + eng::Vec2(-75, -104), kFigureZ);
    boy_ = addActor("boy24_1.png", c + eng::Vec2(68, -90), kFigureZ);

    dialogue_ = eng::LabelTTF::create(kInitialLine, kFont, 35);
    dialogue_->setColor(eng::Color3B(168, 171, 239));
    dialogue_->setPosition(c + eng::Vec2(0, -222));
    addChild(dialogue_);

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
    dialogue_->setString(kLines[index]);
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

    if (!tracked_ && !knelt_ && inBand(p.x)) {
        tracked_ = touch;
        swipeStart_ = p;
    }

    if (knelt_ && checkTouch(touch, boy_, 0, 0) && win()) {
        VoiceUtil::playEffect("waw_click.mp3");
        boy_->setPosition(c + eng::Vec2(11, -120));
        boy_->runAction(eng::Sequence::create(
            eng::FadeIn::create(0.1f),
            Utils::createFramesAnimate({"boy24_3.png", "boy24_4.png"}, kPoseFrameSeconds)));
        girl_->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.1f),
            Utils::createFramesAnimate({"girl24_3.png", "girl24_4.png"}, kPoseFrameSeconds),
            eng::CallFunc::create([this] { showHeartBefore(); }),
            eng::CallFunc::create([this] { showHeart(); })));
    }

    if (checkTouch(touch, girl_, 0, 0) && lose()) {
        VoiceUtil::playEffect("waw_click.mp3");
        VoiceUtil::playEffect("toy_cry.mp3");
        const float w = 2 * c.x;
        girl_->runAction(eng::Spawn::create(
            Utils::createFramesAnimate({"girl24_run_1.png", "girl24_run_2.png", "girl24_run_3.png"},
                                       kRunFrameSeconds, 10),
            eng::MoveBy::create((w / 2) / kRunSpeed, eng::Vec2(-w / 2, 0)),
            eng::Sequence::create(eng::DelayTime::create(1.6f),
                                  eng::CallFunc::create([this] { gameOverAnimation(); }))));
        eng::Sprite* sad = eng::Sprite::createWithSpriteFrameName("sad24.png");
        sad->setPosition(knelt_ ? eng::Vec2(33, 117) : eng::Vec2(29, 141));
        boy_->addChild(sad);
        stopActionByTag(kDialogueTag);
        textChange(3);
    }
    return true;
}

void Level_24::touchEnd(eng::Touch* touch) {
    if (touch != tracked_.get() || knelt_ || !isPlaying()) return;
    const eng::Vec2 end = convertTouchToNodeSpace(touch);
    if (swipeStart_.y - end.y >= kSwipeDistance && inBand(end.x)) {
        VoiceUtil::playEffect("waw_click.mp3");
        girl_->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName("girl24_2.png"));
        boy_->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName("boy24_2.png"));
        boy_->setPosition(center() + eng::Vec2(68, -100));
        knelt_ = true;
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
    rocket->runAction(
        eng::Sequence::create(eng::Spawn::create(eng::ScaleTo::create(0.5f, 2.0f),
                                                 eng::MoveTo::create(0.5f, c + eng::Vec2(0, 109))),
                              eng::FadeOut::create(0.2f)));
}

void Level_24::showHeart() {
    eng::Sprite* burst = addActor("firework24_1.png", center() + eng::Vec2(0, 109));
    burst->setVisible(false);
    burst->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.2f), eng::Show::create(),
        Utils::createFramesAnimate({"firework24_1.png", "firework24_2.png", "firework24_3.png",
                                    "firework24_4.png", "firework24_5.png", "firework24_6.png"},
                                   kBurstFrameSeconds, 3),
        eng::CallFunc::create([this] { gameWinAnimation(); })));
}
