/*
 * Wiping works through a clipping node: strokes drop dot sprites into its stencil, and the clear
 * picture inside it shows only where dots lie. The eight target points, the dots and the touch
 * points share the scene's coordinates, so they can be compared directly. A move that is long
 * enough may add a dot and then tests the targets. Once they are all covered, the level is won and
 * the whole picture fades in over the wiped one.
 */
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
    const eng::Vec2 c = center();
    // The offsets count from the window centre: with a centre of (568, 320), the first target,
    // {-35, 87}, becomes (533, 407).
    for (size_t i = 0; i < pieces_.targets.size(); ++i) pieces_.targets[i] = c + kTargetOffsets[i];
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_18::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_18.png", c);

    clearPicture_ = eng::Sprite::createWithSpriteFrameName("bg_18_1.png");
    clearPicture_->setPosition(c + kPictureOffset);
    // The stencil starts empty, so none of the clear picture shows until addSpot puts the first
    // dot in.
    pieces_.stencil = eng::Node::create();
    pieces_.clipper = eng::ClippingNode::create(pieces_.stencil);
    pieces_.clipper->setInverted(false);
    pieces_.clipper->setAlphaThreshold(0.4f);
    // The clipper stays at the origin so that dots and picture keep scene coordinates. Moving it
    // would shift the wiped spots away from the finger and from the targets.
    pieces_.clipper->setPosition(0, 0);
    pieces_.clipper->addChild(clearPicture_);
    addChild(pieces_.clipper);

    eng::Sprite* stand = eng::Sprite::createWithSpriteFrameName("bell18_0.png");
    stand->setPosition(c + eng::Vec2(0, -250));
    addChild(stand);
    pieces_.bell = eng::Sprite::createWithSpriteFrameName("bell18_1.png");
    pieces_.bell->setPosition(c + eng::Vec2(-43, 158));
    addChild(pieces_.bell);

    showSnow();
}

// The snow falls from the whole top edge, whatever its width.
void Level_18::placeSnow() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    pieces_.snow->setPosition(win.width, win.height);
    pieces_.snow->setPosVar(eng::Vec2(win.width, 0));
}

// The shift is ignored: the snow is placed again from the current window size.
void Level_18::movePlacesBy(float /*dx*/) {
    placeSnow();
}

void Level_18::showSnow() {
    auto& snow = pieces_.snow;
    snow = eng::ParticleSystem::createSnow();
    // This cap sets the density: 50 flakes a second living 4 seconds on average would come to
    // about 200.
    snow->setTotalParticles(100);
    snow->setTextureName("snow18_1.png");
    snow->setDuration(eng::ParticleSystem::kDurationInfinity);
    snow->setEmissionRate(50);
    placeSnow();
    snow->setGravity(eng::Vec2(0, -240));
    snow->setAngle(90);
    snow->setAngleVar(360);
    snow->setRadialAccel(50);
    snow->setRadialAccelVar(0);
    snow->setTangentialAccel(30);
    snow->setTangentialAccelVar(0);
    snow->setLife(4);
    snow->setLifeVar(2);
    snow->setStartSpin(200);
    snow->setStartSpinVar(80);
    snow->setEndSpin(60);
    snow->setEndSpinVar(60);
    const eng::Color4F white{1, 1, 1, 1}, none{0, 0, 0, 0};
    snow->setStartColor(white);
    snow->setStartColorVar(none);
    snow->setEndColor(white);
    snow->setEndColorVar(none);
    snow->setStartSize(30);
    snow->setStartSizeVar(0);
    snow->setEndSize(20);
    snow->setEndSizeVar(0);
    addChild(snow, kSnowZ);
}

// ---- input --------------------------------------------------------------------------

bool Level_18::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    // A bell that is still swinging is not started again. The last frame is the resting one, so it
    // ends as it began.
    if (checkTouch(touch, pieces_.bell, 0, 0) && pieces_.bell->numberOfRunningActions() == 0) {
        VoiceUtil::playEffect("xue_ling.mp3");
        Utils::playAnimation(pieces_.bell, {"bell18_2.png", "bell18_3.png", "bell18_4.png", "bell18_1.png"},
                             0.16f, 2);
    }
    // One finger wipes at a time. A second finger can still ring the bell, but its moves are
    // ignored.
    if (!tracked_) {
        tracked_ = touch;
        wipeStart_ = convertTouchToNodeSpace(touch);
    }
    return true;
}

// A dot covers its whole bounding box, scale included. With an empty stencil no point is wiped.
bool Level_18::isWiped(const eng::Vec2& p) const {
    for (auto& spot : pieces_.stencil->getChildren())
        if (spot->boundingBox().containsPoint(p)) return true;
    return false;
}

void Level_18::addSpot(const eng::Vec2& p) {
    eng::Sprite* spot = eng::Sprite::create("dot18.png");
    spot->setScale(kSpotScale);
    spot->setPosition(p);
    pieces_.stencil->addChild(spot);
}

void Level_18::onTouchMoved(eng::Touch* touch) {
    if (touch != tracked_.get()) return;
    const eng::Vec2 d = touch->getDelta();
    // A stroke of (-40, 10) is dropped, while (30, -50) passes because one direction is enough.
    if (d.x < kStroke && d.y < kStroke) return;

    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    // The first dot is laid without a sound; later ones play it.
    if (pieces_.stencil->getChildren().empty()) {
        addSpot(p);
    } else if (!isWiped(p)) {
        VoiceUtil::playEffect("xue_move.mp3");
        addSpot(p);
    }

    // One uncovered target ends the check, so the win waits for the last of the eight.
    for (const eng::Vec2& t : pieces_.targets)
        if (!isWiped(t)) return;
    // win() is this level's won flag; touch stays on, so the bell still rings.
    if (win()) {
        closeLimitTime();
        showHeart();
    }
}

// Only the tracked finger ends the stroke; after that, the next touch may start a new one.
void Level_18::onTouchEnded(eng::Touch* touch) {
    if (touch != tracked_.get()) return;
    wipeStart_ = eng::Vec2();
    tracked_ = nullptr;
}

// ---- endings ----------------------------------------------------------------------

void Level_18::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    const eng::Vec2 c = center();
    // This copy sits exactly over the clipped picture, so the parts already wiped do not jump
    // while the rest fades in.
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
