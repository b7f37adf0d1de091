/*
 * Lets the player drag the sky moon into a small patch of the lake to win, and turns touches on
 * the house, the bird or the rabbit into losses. onTouchBegan() marks the moon in its user-data
 * word, onTouchMoved() moves it only while it is marked, and onTouchEnded() judges where it lies
 * and clears the mark. Each loss is a chain of timed actions that ends in gameOver(). update()
 * only picks the moon's picture by its height.
 */
#include "Level_6.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kEnlarge = -0.8f;  // 0.8 of the size added on every side
constexpr int kGrayZ = 2, kHeartZ = 7;
}  // namespace

bool Level_6::init() {
    if (!GameScene::init()) return false;
    scheduleUpdate();
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_6::initScene() {
    const eng::Vec2 c = center();
    addActor("N0.6_bg.png", c);
    pieces_.house = addActor("house_1.png", c + eng::Vec2(55, -40));
    pieces_.rabbit = addActor("rabbit_1.png", c + eng::Vec2(198, -155));
    // Kept so that onTouchEnded() can tell a moved moon from an untouched one and send it back.
    skyMoonHome_ = c + eng::Vec2(53, 203);
    pieces_.skyMoon = addActor("moonsky.png", skyMoonHome_);
    lakeMoonHome_ = c + eng::Vec2(79, -271);
    pieces_.lakeMoon = addActor("moon_inthelake.png", lakeMoonHome_);
    pieces_.flower = addActor("flower_1.png", c + eng::Vec2(-26, -224));
    pieces_.flower->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"flower_1.png", "flower_2.png"}, 0.36f)));
    pieces_.bird = addActor("bird.png", c + eng::Vec2(84, 155));
    pieces_.smoke = addActor("smoke_1.png", c + eng::Vec2(40, 164));
    pieces_.smoke->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"smoke_1.png", "smoke_2.png"}, 0.64f)));
    pieces_.rabbitShown = addActor("rabbit_2.png", c + eng::Vec2(74, -44));
    pieces_.rabbitShown->setOpacity(0);
}

// The moon puts on its make-up as it nears the lake.
void Level_6::update(float) {
    // update() is scheduled in init(), while the moon is made separately in initScene().
    if (!pieces_.skyMoon) return;
    // The change at 200 below centre lies above the lake patch, whose top is 239 below, so a moon
    // in the lake already wears its make-up.
    const bool high = pieces_.skyMoon->getPosition().y > center().y - 200;
    const char* frame = high ? "moonsky.png" : "moon_makeup.png";
    if (!pieces_.skyMoon->isFrameDisplayed(frame))
        pieces_.skyMoon->setDisplayFrame(eng::SpriteFrameCache::shared().spriteFrameByName(frame));
}

bool Level_6::inLake(const eng::Vec2& p) const {
    const eng::Vec2 c = center();
    // A patch 70 wide and 30 high, borders excluded. With the centre at (480, 320) it spans x 554
    // to 624 and y 51 to 81, so a moon at (590, 60) is in.
    return c.x + 74 < p.x && p.x < c.x + 144 && c.y - 269 < p.y && p.y < c.y - 239;
}

// ---- touches --------------------------------------------------------------------

bool Level_6::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    // The order decides where pieces overlap: the bird, for one, goes before the moon. The house
    // needs its mark because touch stays on after it, and a second tap would start its ending
    // again.
    if (checkTouch(touch, pieces_.house, 0, 0) && pieces_.house->getUserData() == 0) {
        houseLoss();
    } else if (checkTouch(touch, pieces_.bird, 0, 0) && pieces_.bird->getUserData() == 0) {
        birdLoss();
    } else if (checkTouch(touch, pieces_.lakeMoon, 0, 0) && pieces_.lakeMoon->getUserData() == 0) {
        // This mark is not cleared, so only the first touch on the reflection stops here; later
        // ones go on to the tests for the moon and the rabbit.
        pieces_.lakeMoon->setUserData(kMarked);
    } else if (checkTouch(touch, pieces_.skyMoon, 0, 0) && pieces_.skyMoon->getUserData() == 0) {
        pieces_.skyMoon->setUserData(kMarked);
    } else if (checkTouch(touch, pieces_.rabbit, 0, 0)) {
        rabbitLoss();
    }
    return true;
}

void Level_6::onTouchMoved(eng::Touch* touch) {
    if (pieces_.skyMoon->getUserData() == kMarked &&
        Utils::shrinkRect(pieces_.skyMoon->boundingBox(), kEnlarge, kEnlarge)
            .containsPoint(touch->getLocation()))
        pieces_.skyMoon->setPosition(pieces_.skyMoon->getPosition() + touch->getDelta());
}

void Level_6::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    // The moon's position decides, not the finger's. If win() refuses, the branch below sends the
    // moon home even from the lake.
    if (inLake(pieces_.skyMoon->getPosition()) && win()) {
        VoiceUtil::playEffect("common_cheer.mp3");
        stopTouchAndCountdown();
        unscheduleAllSelectors();
        unscheduleUpdate();
        // A spring home from an earlier release may still be running and would fight the move into
        // the lake.
        pieces_.skyMoon->stopAllActions();
        pieces_.skyMoon->runAction(
            eng::Sequence::create(eng::MoveTo::create(0.2f, center() + eng::Vec2(109, -264)),
                                  eng::CallFunc::create([this] { showHeart(); })));
    } else if (pieces_.skyMoon->getPosition() != skyMoonHome_) {
        VoiceUtil::playEffect("touchmove.mp3");
        pieces_.skyMoon->runAction(
            eng::EaseElasticInOut::create(eng::MoveTo::create(0.5f, skyMoonHome_), 0.3f));
    }
    // Cleared after a win or a miss alike, so the moon can be grabbed again even while it springs
    // back.
    pieces_.skyMoon->setUserData(0);
}

// ---- losses -----------------------------------------------------------------------

void Level_6::houseLoss() {
    // Touch stays on during the house loss: the bird, the rabbit and the moon still act.
    lose();
    VoiceUtil::playEffect("moon_cry.mp3");
    pieces_.house->setUserData(kMarked);
    // The idle loop has no end of its own and would keep setting its frames over the ones below.
    pieces_.smoke->stopAllActions();
    // Seven frames of 0.09 take 0.63 seconds while the shade starts to darken; then the reflection
    // goes, and gameOver() follows a second later, at about 1.63.
    pieces_.smoke->runAction(eng::Sequence::create(
        eng::Spawn::create(
            Utils::createFramesAnimate({"smoke_1.png", "smoke_2.png", "smoke_3.png", "smoke_4.png",
                                        "smoke_5.png", "smoke_6.png", "smoke_7.png"},
                                       0.09f),
            eng::CallFunc::create([this] { gray(); })),
        eng::CallFunc::create([this] { moonDisappear(); }), eng::DelayTime::create(1.0f),
        eng::CallFunc::create([this] { gameOver(pieces_.smoke, "Level_6,over_Text_1"); })));
}

void Level_6::birdLoss() {
    lose();
    VoiceUtil::playEffect("moon_fall.mp3");
    stopTouchAndCountdown();
    unscheduleAllSelectors();
    unscheduleUpdate();
    const eng::Vec2 c = center();
    // No member holds this sprite; the tag is how houseShake() finds it again to hide it.
    eng::Sprite* dropping = addActor("shit.png", c + eng::Vec2(82, 123), 0, kDroppingTag);
    std::vector<std::string> splat;
    for (int i = 0; i < 4; ++i) splat.insert(splat.end(), {"shit_1.png", "shit_2.png"});
    // 0.5 seconds of falling, 0.2 of rest and 8 x 0.09 of splashing bring houseShake() at 1.42
    // seconds.
    dropping->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.5f, c + eng::Vec2(82, 14)), eng::DelayTime::create(0.2f),
        Utils::createFramesAnimate(splat, 0.09f), eng::CallFunc::create([this] { houseShake(); })));
}

void Level_6::houseShake() {
    VoiceUtil::playEffect("moon_house_move.mp3");
    pieces_.smoke->setOpacity(0);
    if (eng::Node* dropping = getActors()->getChildByTag(kDroppingTag)) dropping->setVisible(false);
    pieces_.house->runAction(Utils::createFramesAnimate(
        {"house_1.png", "house_2.png", "house_3.png", "house_4.png", "house_5.png"}, 0.09f, 3));
    eng::Sprite* bang = addActor("boom.png", center() + eng::Vec2(74, -52));
    bang->setOpacity(0);
    // Waits 1.2 seconds, fades in over 0.3 together with the sound, blinks for 0.5 and rests for
    // 0.5, so gameOver() comes at 2.5. CallFuncN hands over the sprite itself, so no member has to
    // hold it.
    bang->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.2f),
        eng::Spawn::create(eng::FadeIn::create(0.3f), eng::CallFunc::create([this] { boom(); })),
        eng::Blink::create(0.5f, 3), eng::DelayTime::create(0.5f),
        eng::CallFuncN::create([this](eng::Node* n) { gameOver(n, "Level_6,over_Text_1"); })));
}

void Level_6::rabbitLoss() {
    lose();
    closeTouch();
    VoiceUtil::playEffect("common_click5.mp3");
    VoiceUtil::playEffect("moon_aou.mp3");
    unscheduleAllSelectors();
    unscheduleUpdate();
    // The hidden second rabbit fades in for a second and stays half a second before gameOver().
    pieces_.rabbitShown->runAction(eng::Sequence::create(
        eng::FadeIn::create(1.0f), eng::DelayTime::create(0.5f),
        eng::CallFunc::create([this] { gameOver(pieces_.rabbitShown, "Level_6,over_Text_1"); })));
}

void Level_6::gray() {
    eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::LayerColor* shade = eng::LayerColor::create(eng::Color4B(0, 0, 0, 150), win.width, win.height);
    shade->setPosition(0, 0);
    addChild(shade, kGrayZ);
    // The layer is created at 150, so it has to be cleared first for the fade to be seen.
    shade->setOpacity(0);
    shade->runAction(eng::FadeTo::create(1.0f, 150));
}

void Level_6::moonDisappear() {
    pieces_.lakeMoon->setOpacity(0);
}

void Level_6::boom() {
    VoiceUtil::playEffect("boom.mp3");
}

// ---- the win ------------------------------------------------------------------------

void Level_6::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    GameScene::showHeart({.frame = "heart_0.png",
                          .position = center() + eng::Vec2(96, -260),
                          .z = kHeartZ,
                          .delay = 0.625f,
                          .fillSeconds = 5.0f,
                          .thenSteps = heartbeat(),
                          .done = [this] { gameWin(this, "Level_6,win_Text_1"); }});
}

void Level_6::movePlacesBy(float dx) {
    // If the scene shifted and this did not, onTouchEnded() would take an untouched moon for a
    // moved one and pull it to the old place.
    skyMoonHome_.x += dx;
    lakeMoonHome_.x += dx;
}
