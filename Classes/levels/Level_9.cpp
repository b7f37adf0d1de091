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

bool Level_9::init() {
    if (!GameScene::init()) return false;
    heartShown_ = false;
    return true;
}

eng::Vec2 Level_9::getTarget() const {
    return center() + eng::Vec2(-100, 0);
}

bool Level_9::isInside(eng::Node* sprite, const eng::Vec2& point, float dx, float dy) {
    const eng::Vec2& p = sprite->getPosition();
    return point.x - dx < p.x && p.x < point.x + dx && point.y - dy < p.y && p.y < point.y + dy;
}

// ---- set-up -------------------------------------------------------------------

void Level_9::initScene() {
    const eng::Vec2 c = center();
    mirrorHome_ = c + eng::Vec2(200, 83);
    shoesHome_ = c + eng::Vec2(43, -150);
    addActor("bg_09.png", c);
    chair_ = addActor("chair.png", c + eng::Vec2(340, -69));
    flower_ = addActor("flower.png", c + eng::Vec2(303, 130));
    doll_ = addActor("doll.png", c + eng::Vec2(-16, 72));
    shoes_ = addActor("shoes.png", shoesHome_);
    mirror_ = addActor("photoscope.png", mirrorHome_);
    heart_ = addActor("heart_3.png", mirrorHome_);
    heart_->setOpacity(0);
    crying_ = addActor("cry_1.png", c + eng::Vec2(-122, 54));
    crying_->setOpacity(0);
    for (eng::Sprite* s : {chair_.get(), flower_.get(), doll_.get(), shoes_.get(), mirror_.get()})
        s->setUserData(0);
    scheduleUpdate();
}

// ---- the mirror shows the heart --------------------------------------------------

void Level_9::update(float) {
    if (isInside(mirror_, getTarget(), kTolerance, kTolerance)) {
        if (heart_->getUserData() == kHidden) {
            heart_->setUserData(kShown);
            heartShown_ = true;
            heart_->setOpacity(255);
        }
        heart_->setPosition(mirror_->getPosition() + kHeartBesideMirror);
        return;
    }
    if (heart_->getUserData() == kShown) heart_->setUserData(kHidden);
    if (heartShown_) {
        heartShown_ = false;
        heart_->setOpacity(0);
    }
}

// ---- touches ----------------------------------------------------------------------

bool Level_9::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 p = convertTouchToNodeSpace(touch);

    if (heart_->getUserData() == kShown &&
        Utils::shrinkRect(heart_->boundingBox(), kHitMargin, kHitMargin).containsPoint(p)) {
        if (win()) celebrate();
    } else if (checkTouch(touch, mirror_, 0, 0) && mirror_->getUserData() == kFree) {
        mirror_->setUserData(kHeld);
        mirror_->setPosition(mirrorHome_);
    } else if (checkTouch(touch, doll_, 0, 0) && lose()) {
        VoiceUtil::playEffect("heart_fall.mp3");
        doll_->runAction(eng::JumpBy::create(1.0f, eng::Vec2(80, -200), 150, 1));
        loseWithTears();
    } else if (checkTouch(touch, chair_, 0, 0) && chair_->getUserData() != kKnockedOver && lose()) {
        VoiceUtil::playEffect("heart_chair.mp3");
        chair_->setUserData(kKnockedOver);
        chair_->runAction(eng::Spawn::create(eng::RotateBy::create(0.2f, 90),
                                             eng::MoveBy::create(0.2f, eng::Vec2(0, -30))));
        loseWithTears();
    } else if (checkTouch(touch, shoes_, 0, 0) && shoes_->getUserData() != kPushed) {
        shoes_->setUserData(kPushed);
        // Ten nudges take them as far as they go.
        if (shoes_->getPositionX() < shoesHome_.x + kShoesReach) {
            VoiceUtil::playEffect("heart_shoes.mp3");
            shoes_->stopAllActions();
            shoes_->runAction(eng::MoveBy::create(0.2f, eng::Vec2(10, 0)));
        }
    }
    return true;
}

void Level_9::onTouchMoved(eng::Touch* touch) {
    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    if (Utils::shrinkRect(chair_->boundingBox(), kHitMargin, kHitMargin).containsPoint(p) &&
        chair_->getUserData() == kKnockedOver)
        return;
    if (Utils::shrinkRect(mirror_->boundingBox(), kHitMargin, kHitMargin).containsPoint(p) &&
        mirror_->getUserData() == kHeld)
        mirror_->setPosition(mirror_->getPosition() + touch->getDelta());
}

void Level_9::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    // Let go off the spot, the mirror goes home; on it, it stays and keeps the heart.
    if (mirror_->getPosition() != mirrorHome_ && !heartShown_) mirror_->setPosition(mirrorHome_);
    mirror_->setUserData(kFree);
    shoes_->setUserData(0);
}

// ---- endings ----------------------------------------------------------------------

void Level_9::celebrate() {
    VoiceUtil::playEffect("common_cheer.mp3");
    unscheduleAllSelectors();
    heart_->runAction(eng::Sequence::create(
        eng::Repeat::create(
            eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.1f), eng::ScaleTo::create(0.3f, 0.8f)), 6),
        eng::CallFunc::create([this] { gameWin(heart_, "Level_9,win_text_1"); })));
}

void Level_9::loseWithTears() {
    std::vector<std::string> tears;
    for (int i = 0; i < 20; ++i) tears.push_back(i % 2 == 0 ? "cry_1.png" : "cry_2.png");
    crying_->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.0f),
        eng::Spawn::create(eng::FadeIn::create(0.1f), eng::CallFunc::create([this] { cry(); })),
        Utils::createFramesAnimate(tears, 0.09f), eng::DelayTime::create(1.8f),
        eng::CallFunc::create([this] { gameOver(crying_, "Level_9,over_text_1"); })));
}

void Level_9::cry() {
    VoiceUtil::playEffect("heart_cry.mp3");
}
