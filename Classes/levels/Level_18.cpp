#include "Level_18.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
const eng::Vec2 kTargetOffsets[8] = {{-35, 87}, {-128, 138}, {64, 130}, {-178, 54},
                                     {114, 52}, {-126, -41}, {43, -57}, {-46, -119}};
const eng::Vec2 kPictureOffset{-16, -28};
}  // namespace

bool Level_18::init() {
    if (!GameScene::init()) return false;
    wipeStart_ = eng::Vec2();
    const eng::Vec2 c = center();
    for (size_t i = 0; i < targets_.size(); ++i) targets_[i] = c + kTargetOffsets[i];
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_18::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_18.png", c);

    clearPicture_ = eng::Sprite::createWithSpriteFrameName("bg_18_1.png");
    clearPicture_->setPosition(c + kPictureOffset);
    stencil_ = eng::Node::create();
    clipper_ = eng::ClippingNode::create(stencil_);
    clipper_->setInverted(false);
    clipper_->setAlphaThreshold(0.4f);
    clipper_->setPosition(0, 0);
    clipper_->addChild(clearPicture_);
    addChild(clipper_);

    eng::Sprite* stand = eng::Sprite::createWithSpriteFrameName("bell18_0.png");
    stand->setPosition(c + eng::Vec2(0, -250));
    addChild(stand);
    bell_ = eng::Sprite::createWithSpriteFrameName("bell18_1.png");
    bell_->setPosition(c + eng::Vec2(-43, 158));
    addChild(bell_);

    showSnow();
}

void Level_18::showSnow() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    snow_ = eng::ParticleSystem::createSnow();
    snow_->setTotalParticles(100);
    snow_->setTextureName("snow18_1.png");
    snow_->setDuration(eng::ParticleSystem::kDurationInfinity);
    snow_->setEmissionRate(50);
    snow_->setPosition(win.width, win.height);
    snow_->setPosVar(eng::Vec2(win.width, 0));
    snow_->setGravity(eng::Vec2(0, -240));
    snow_->setAngle(90);
    snow_->setAngleVar(360);
    snow_->setRadialAccel(50);
    snow_->setRadialAccelVar(0);
    snow_->setTangentialAccel(30);
    snow_->setTangentialAccelVar(0);
    snow_->setLife(4);
    snow_->setLifeVar(2);
    snow_->setStartSpin(200);
    snow_->setStartSpinVar(80);
    snow_->setEndSpin(60);
    snow_->setEndSpinVar(60);
    const eng::Color4F white{1, 1, 1, 1}, none{0, 0, 0, 0};
    snow_->setStartColor(white);
    snow_->setStartColorVar(none);
    snow_->setEndColor(white);
    snow_->setEndColorVar(none);
    snow_->setStartSize(30);
    snow_->setStartSizeVar(0);
    snow_->setEndSize(20);
    snow_->setEndSizeVar(0);
    addChild(snow_, kSnowZ);
}

// ---- input --------------------------------------------------------------------------

bool Level_18::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    if (checkTouch(touch, bell_, 0, 0) && bell_->numberOfRunningActions() == 0) {
        VoiceUtil::playEffect("xue_ling.mp3");
        Utils::playAnimation(bell_, {"bell18_2.png", "bell18_3.png", "bell18_4.png", "bell18_1.png"}, 0.16f,
                             2);
    }
    if (!tracked_) {
        tracked_ = touch;
        wipeStart_ = convertTouchToNodeSpace(touch);
    }
    return true;
}

bool Level_18::isWiped(const eng::Vec2& p) const {
    for (auto& spot : stencil_->getChildren())
        if (spot->boundingBox().containsPoint(p)) return true;
    return false;
}

void Level_18::addSpot(const eng::Vec2& p) {
    eng::Sprite* spot = eng::Sprite::create("dot18.png");
    spot->setScale(kSpotScale);
    spot->setPosition(p);
    stencil_->addChild(spot);
}

void Level_18::onTouchMoved(eng::Touch* touch) {
    if (touch != tracked_.get()) return;
    // A finger still down when the dialog came wipes no more.
    if (getIsGameOver()) return;
    const eng::Vec2 d = touch->getDelta();
    if (d.x < kStroke && d.y < kStroke) return;

    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    if (stencil_->getChildren().empty()) {
        addSpot(p);
    } else if (!isWiped(p)) {
        VoiceUtil::playEffect("xue_move.mp3");
        addSpot(p);
    }

    for (const eng::Vec2& t : targets_)
        if (!isWiped(t)) return;
    if (win()) showHeart();
}

void Level_18::touchEnd(eng::Touch* touch) {
    if (touch != tracked_.get()) return;
    wipeStart_ = eng::Vec2();
    tracked_ = nullptr;
}

// ---- endings ----------------------------------------------------------------------

void Level_18::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    const eng::Vec2 c = center();
    eng::Sprite* whole = eng::Sprite::createWithSpriteFrameName("bg_18_1.png");
    whole->setPosition(c + kPictureOffset);
    whole->setOpacity(0);
    addChild(whole, kRevealZ);
    whole->runAction(eng::FadeIn::create(1.3f));

    GameScene::showHeart({.frame = "heart_18.png",
                          .position = c + eng::Vec2(-56, -28),
                          .z = kRevealZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}
