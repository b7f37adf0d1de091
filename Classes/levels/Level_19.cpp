/*
 * One picture sprite carries all the figures, and a pinch scales it, so the whole scene shrinks
 * together. Each two-finger move multiplies the zoom by the ratio of the new finger distance to
 * the last one, and lifting a finger checks whether the picture is small enough to win. A single
 * finger landing on the board or the heart sign loses instead, after a short pause that shows the
 * changed figure.
 */
#include "Level_19.h"

#include <cmath>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
// The ships' order counts among the picture's children and the snow's among the scene's, so the
// two equal values do not compete.
constexpr int kShipZ = 10, kSnowZ = 10, kHeartFillZ = 2;
constexpr float kLoseDelay = 0.8f;

// Turns an offset from the layout's anchor into a place in the picture: B(177, 0) is (1177, 478).
eng::Vec2 B(float dx, float dy) {
    return {Level_19::kAnchorX + dx, Level_19::kAnchorY + dy};
}

// Measured in screen points rather than in the picture's space, which changes with the very zoom
// being worked out.
float distance(const eng::Touch* a, const eng::Touch* b) {
    eng::Vec2 d = a->getLocation() - b->getLocation();
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// Sails from x to the picture's left edge and starts again at its right edge.
eng::Action* sailing(float y, float seconds) {
    // The first pass starts wherever the ship was placed but takes the same time as the later full
    // ones. From 552, the first ship covers 1552 points in 6 seconds, then 2000 points on each
    // later pass.
    return eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveTo::create(seconds, B(-1000, y)), eng::Place::create(B(1000, y))));
}
}  // namespace

bool Level_19::init() {
    if (!GameScene::init()) return false;
    // The figures' atlas stays in the cache after the level: the extra batch
    // only holds its texture.
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile("Level_19.plist");
    extraBatch_ = eng::SpriteBatchNode::create("Level_19.png", 29);
    addChild(extraBatch_, -1);
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_19::initScene() {
    // Every figure is a child of the picture, so scaling it zooms the scene.
    pieces_.background = eng::Sprite::createWithSpriteFrameName("bg_27.png");
    pieces_.background->setPosition(center());
    pieces_.background->setScale(kStartZoom);
    addChild(pieces_.background, 0);

    auto figure = [this](const char* frame, const eng::Vec2& at, int z = 0) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
        s->setPosition(at);
        pieces_.background->addChild(s, z);
        return s;
    };
    pieces_.person = figure("person27_1.png", B(177, 0));
    pieces_.guideBoard = figure("guideBoard_1.png", B(-380, -30));
    pieces_.heartSign = figure("love27_1.png", B(-124, -205));
    Utils::playAnimation(figure("bird27_1.png", B(580, 260)), {"bird27_1.png", "bird27_2.png"}, 0.4225f, -1);
    // The two moves cancel out, so the bottle rocks 10 points without drifting away.
    figure("bottle27.png", B(260, -296))
        ->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(1.0f, eng::Vec2(10, 0)), eng::MoveBy::create(1.0f, eng::Vec2(-10, 0)))));
    figure("ship.png", B(552, 180), kShipZ)->runAction(sailing(180, 6.0f));
    figure("ship_1.png", B(850, 145), kShipZ)->runAction(sailing(145, 9.0f));
    showSnow();
}

void Level_19::showSnow() {
    auto& snow = pieces_.snow;
    snow = eng::ParticleSystem::createSnow();
    // If the image does not load, the snow keeps the look createSnow gave it.
    if (eng::Texture2D* flake = eng::TextureCache::shared().addImage("snow19.png"))
        snow->setTexture(flake, eng::Rect(0, 0, 55, 55));
    snow->setSpeed(60);
    snow->setSpeedVar(15);
    eng::Size win = eng::Director::getInstance()->getWinSize();
    snow->setPosition(win.width / 2, win.height);
    // The snow belongs to the scene and not to the picture, so zooming leaves the flakes' size
    // alone.
    addChild(snow, kSnowZ);
}

// ---- touches --------------------------------------------------------------------

void Level_19::onTouchesBegan(const eng::TouchSet& touches) {
    if (touches.size() >= 2) {
        // The distance at the start of the pinch is what the first move is compared with.
        pieces_.pinchDistance = distance(touches[0], touches[1]);
        return;
    }
    if (touches.size() != 1) return;
    // The tap is converted into the picture's space, where the figures' boxes lie, so the test
    // holds at every zoom.
    eng::Vec2 p = pieces_.background->convertToNodeSpace(touches[0]->getLocation());
    // The board is tested first where the two overlap.
    if (pieces_.guideBoard->boundingBox().containsPoint(p)) {
        lose();
        VoiceUtil::playEffect("heart_chair.mp3");
        setTouchEnabled(false);
        showFrame(pieces_.guideBoard, "guideBoard_2.png");
        // The changed board needs its own place, 31 points right of and 107 below the old one.
        pieces_.guideBoard->setPosition(B(-349, -137));
        scheduleOnce(
            "gameOverAnimation", [this](float) { gameOverAnimation(); }, kLoseDelay);
    } else if (pieces_.heartSign->boundingBox().containsPoint(p)) {
        lose();
        VoiceUtil::playEffect("common_biu.mp3");
        setTouchEnabled(false);
        showFrame(pieces_.heartSign, "love27_2.png");
        scheduleOnce(
            "gameOverAnimation", [this](float) { gameOverAnimation(); }, kLoseDelay);
    }
}

void Level_19::onTouchesMoved(const eng::TouchSet& touches) {
    if (touches.size() < 2) return;
    float d = distance(touches[0], touches[1]);
    // With a zoom of 1.23, closing the fingers from 400 to 360 points gives 1.107. Closing them to
    // 200 gives 0.615, below the smallest zoom, so the picture stays as it is. A previous distance
    // of zero gives no finite number and fails the range test too.
    float factor = d / pieces_.pinchDistance * pieces_.zoom;
    pieces_.pinchDistance = d;
    // Out of range (a first move measured against a stale distance among them)
    // only re-measures, so the picture never jumps.
    if (kSmallestZoom <= factor && factor <= kStartZoom) {
        pieces_.zoom = factor;
        pieces_.background->setScale(pieces_.zoom);
    }
}

void Level_19::onTouchesEnded(const eng::TouchSet&) {
    // From the starting zoom the fingers must close to about 68% of their distance, since 0.8368 /
    // 1.23 is 0.68. The scale is tested first, so win() is not called while the picture is still
    // too large.
    if (pieces_.background->getScale() > kWinningZoom || !win()) return;
    setTouchEnabled(false);
    closeLimitTime();
    showHeart();
}

// ---- endings ----------------------------------------------------------------------

void Level_19::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    showFrame(pieces_.person, "person27_2_1.png");
    // The heart is a child of the picture and so appears at the zoom the player reached. Once it
    // has filled, drawHear lays a second heart under it, which stays visible while the first
    // shrinks to nothing and grows back.
    GameScene::showHeart({.frame = "heart27.png",
                          .position = B(0, -139),
                          .parent = pieces_.background,
                          .z = kHeartFillZ,
                          .thenSteps = {eng::CallFunc::create([this] { drawHear(); }),
                                        eng::ScaleTo::create(0.5f, 0.0f), eng::ScaleTo::create(0.5f, 1.0f)},
                          .done = [this] { gameWinAnimation(); }});
}

void Level_19::drawHear() {
    eng::Sprite* heart = eng::Sprite::createWithSpriteFrameName("heart27.png");
    heart->setPosition(B(0, -139));
    heart->setOpacity(0);
    pieces_.background->addChild(heart, 0, kHeartTag);
    heart->runAction(eng::FadeIn::create(0.5f));
}
