#include "Level_20.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kFrameSeconds = 0.25f;
}  // namespace

bool Level_20::init() {
    if (!GameScene::init()) return false;
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_20::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_20.png", c);
    correctCan_ = addActor("can20_1.png", c + correctCanHome());
    rightmostCan_ = addActor("can20_2.png", c + rightmostCanHome());
    middleCan_ = addActor("can20_3.png", c + middleCanHome());
    eng::Sprite* rays = addActor("sun20B.png", c + eng::Vec2(-41, 204));
    rays->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.5f, 360)));
    sunFace_ = addActor("sun20_0.png", c + eng::Vec2(-41, 204));
    cloud_ = addActor("cloud20_2.png", c + eng::Vec2(-44, 194));
    eng::Sprite* smallCloud = addActor("cloud20_1.png", c + eng::Vec2(-200, 66));
    smallCloud->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(1.5f, eng::Vec2(20, 0)), eng::MoveBy::create(1.2f, eng::Vec2(-20, 0)))));
    seed_ = addActor("seed20.png", c + seedHome());

    scheduleUpdate();
}

eng::Rect Level_20::potRect() const {
    const eng::Vec2 c = center();
    return {c.x - 26, c.y - 281, 126, 146};
}

// ---- touches --------------------------------------------------------------------

bool Level_20::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    if (dragging_) return true;
    const eng::Vec2 at = convertTouchToNodeSpace(touch);
    tracked_ = touch;

    if (!pouring_) {
        if (checkTouch(touch, rightmostCan_, 0, 0))
            pour(rightmostCan_, false);
        else if (checkTouch(touch, middleCan_, 0, 0))
            pour(middleCan_, false);
        else if (checkTouch(touch, correctCan_, 0, 0))
            pour(correctCan_, true);
    }
    if (checkTouch(touch, cloud_, 0, 0)) {
        dragged_ = cloud_;
        dragging_ = true;
    }
    // The seed is small: its grip reaches two sizes beyond it on every side.
    if (!planted_ && Utils::shrinkRect(seed_->boundingBox(), -2, -2).containsPoint(at)) {
        dragged_ = seed_;
        dragging_ = true;
    }
    return true;
}

void Level_20::onTouchMoved(eng::Touch* touch) {
    if (!dragging_ || touch != tracked_) return;
    const eng::Vec2 at = convertTouchToNodeSpace(touch);
    if (dragged_ == cloud_ && checkTouch(touch, cloud_, 0, 0)) {
        cloud_->setPositionX(at.x);
    } else if (dragged_ == seed_ && seed_->numberOfRunningActions() == 0) {
        seed_->setPosition(at);
    }
}

void Level_20::touchEnd(eng::Touch* touch) {
    if (!dragging_) return;
    if (touch == tracked_) {
        VoiceUtil::playEffect(dragged_ == cloud_ ? "seed_cound.mp3" : "seed_seed.mp3");
        const eng::Vec2 c = center();
        if (seed_->boundingBox().intersectsRect(potRect())) {
            planted_ = true;
            seed_->runAction(eng::Spawn::create(eng::MoveTo::create(0.4f, c + seedInPot()),
                                                eng::RotateTo::create(0.4f, 720),
                                                eng::ScaleTo::create(0.4f, 0.01f)));
        } else {
            seed_->runAction(eng::MoveTo::create(0.75f, c + seedHome()));
        }
    }
    dragging_ = false;
    dragged_ = nullptr;
    tracked_ = nullptr;
}

// ---- the cans ---------------------------------------------------------------------

void Level_20::pour(eng::Sprite* can, bool correct) {
    VoiceUtil::playEffect("seed_bottle.mp3");
    can->setPosition(center() + pouringPlace());
    can->setRotation(kPouringRotation);
    canAnimation(correct);
    pouring_ = true;
}

void Level_20::canAnimation(bool correct) {
    eng::Sprite* water =
        addActor(correct ? "water20_1.png" : "water20_3.png", center() + eng::Vec2(57, -138));
    std::vector<std::string> frames = correct ? std::vector<std::string>{"water20_1.png", "water20_2.png"}
                                              : std::vector<std::string>{"water20_3.png", "water20_4.png"};
    water->runAction(eng::Sequence::create(
        Utils::createFramesAnimate(frames, kFrameSeconds, 2),
        eng::CallFunc::create([this, correct] { correct ? rightCallBack() : canCallBack(); }),
        eng::RemoveSelf::create()));
}

void Level_20::rightCallBack() {
    // Water on an empty pot is wasted, but harmless: the cans can be used again.
    if (planted_)
        watered_ = true;
    else
        pouring_ = false;
    correctCan_->setPosition(center() + correctCanHome());
    correctCan_->setRotation(0);
}

void Level_20::canCallBack() {
    const eng::Vec2 c = center();
    // The loss is decided: nothing may be planted or dragged while the ghost rises.
    if (!lose()) return;
    dragging_ = false;
    dragged_ = nullptr;
    tracked_ = nullptr;

    eng::Sprite* steam = addActor("steam20_1.png", c + eng::Vec2(36, -161));
    steam->runAction(
        eng::Sequence::create(Utils::createFramesAnimate({"steam20_2.png", "steam20_1.png"}, kFrameSeconds),
                              eng::RemoveSelf::create()));
    eng::Sprite* ghost = addActor("ghost20_1.png", c + eng::Vec2(36, 0));
    ghost->runAction(eng::Sequence::create(
        Utils::createFramesAnimate({"ghost20_1.png", "ghost20_2.png"}, kFrameSeconds),
        eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { gameOverAnimation(); }),
        eng::RemoveSelf::create()));
    VoiceUtil::playEffect("toy_cry.mp3");

    rightmostCan_->setPosition(c + rightmostCanHome());
    rightmostCan_->setRotation(0);
    middleCan_->setPosition(c + middleCanHome());
    middleCan_->setRotation(0);
}

// ---- the win --------------------------------------------------------------------

void Level_20::update(float) {
    sunShining_ = !Utils::shrinkRect(cloud_->boundingBox(), 0.36f, 0).intersectsRect(sunFace_->boundingBox());
    if (sunShining_ && watered_ && planted_) grow();
}

void Level_20::grow() {
    if (!win()) return;
    unscheduleUpdate();
    dragging_ = false;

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
        std::vector<eng::FiniteTimeAction*> steps{eng::DelayTime::create(1.3f), eng::Show::create(),
                                                  eng::MoveBy::create(h.rise, eng::Vec2(0, 80))};
        if (&h == &hearts[3]) steps.push_back(eng::CallFunc::create([this] { gameWinAnimation(); }));
        heart->runAction(eng::Sequence::createWithVector(steps));
    }
    VoiceUtil::playEffect("common_cheer.mp3");
}
