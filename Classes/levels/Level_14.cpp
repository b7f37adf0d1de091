/*
 * Tilt samples turn an hourglass over and start a sand animation, while the per-frame update reads
 * back which sand picture is showing to decide whether the heart is visible and for how long. A
 * heart visible for 1.7 seconds without a break wins; two taps on the glass lose. Both endings
 * work from the state in pieces_ and shut off sensor, ticks and touch before their closing
 * animation. initScene has to fill pieces_ before a sample or tap arrives, while update returns
 * early if the sprites are missing.
 */
#include "Level_14.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr const char* kUprightSand = "sand_%d.png";
constexpr const char* kTurnedSand = "sand_%d_14.png";
constexpr int kSandFrames = 5;
constexpr float kSandFrameSeconds = 0.25f;
// The sand lies between the heart behind it and the glass in front.
constexpr int kSandZ = 2, kGlassZ = 3, kHeartZ = 1, kHeartFillZ = 2;
constexpr float kHeartTilt = -10.0f;

}  // namespace

bool Level_14::init() {
    if (!GameScene::init()) return false;
    setAccelerometerEnabled(true);
    scheduleUpdate();
    return true;
}

// ---- set-up -------------------------------------------------------------------

void Level_14::initScene() {
    const eng::Vec2 c = center();
    const eng::Vec2 glassAt = c + eng::Vec2(8, -41);
    addActor("bg_14.png", c);
    // The upright glass starts on frame 5, its settled state, so the first turn finds k = 5 and
    // plays the whole run.
    pieces_.sand = addActor(Utils::frameName(kUprightSand, kSandFrames), glassAt, kSandZ);
    addActor("glass_14.png", glassAt, kGlassZ, kGlassTag);
    eng::Sprite* heart = addActor("heart14_0.png", c + eng::Vec2(5, -70), kHeartZ);
    heart->setScale(0.5f);
    heart->setFlipY(true);
    heart->setRotation(kHeartTilt);
    // While the heart is hidden, update holds heartTime at zero, so the win clock cannot start
    // before a turn.
    heart->setVisible(false);
    pieces_.heart = heart;
}

// ---- turning the hourglass ------------------------------------------------------

void Level_14::didAccelerate(const eng::Acceleration& a) {
    // Once the win is decided samples are ignored, even after the pause dialog turns them on again.
    if (getOutcome() == Outcome::Won) return;
    // The flag and the two opposite thresholds make one turn start one animation. A sample of 0.97
    // turns the glass, further samples of 0.99 do nothing, and a value below -0.96 is needed to
    // turn it back.
    if (pieces_.upright && a.y > kTurnThreshold) {
        VoiceUtil::playEffect("sand_down.mp3");
        pieces_.upright = false;
        // The old run must stop first, or two animations would set frames on the same sprite.
        pieces_.sand->stopAllActions();
        pieces_.sand->runAction(backwardAnimate());
    } else if (!pieces_.upright && a.y < -kTurnThreshold) {
        VoiceUtil::playEffect("sand_down.mp3");
        pieces_.upright = true;
        pieces_.sand->stopAllActions();
        pieces_.sand->runAction(forwardAnimate());
    }
}

bool Level_14::judgeCurrentFrame(eng::Sprite* sprite, const std::string& name) const {
    return sprite && sprite->isFrameDisplayed(name);
}

eng::Action* Level_14::sandRunInto(const char* fromPattern, const char* toPattern) {
    int k = 1;
    while (k <= kSandFrames && !judgeCurrentFrame(pieces_.sand, Utils::frameName(fromPattern, k))) ++k;
    // Frame k of one orientation holds as much sand as frame 6 - k of the other;
    // an unknown frame runs the whole way.
    std::vector<std::string> frames;
    // Shown frame 5 gives j = 1 and all five frames; shown frame 2 gives j = 4, so frames 4 and 5
    // play. If no frame matches, k ends at 6 and max lifts the resulting 0 to 1.
    for (int j = std::max(1, kSandFrames + 1 - k); j <= kSandFrames; ++j)
        frames.push_back(Utils::frameName(toPattern, j));
    return Utils::createFramesAnimate(frames, kSandFrameSeconds);
}

// Shows the heart at the turn itself, so the win clock runs while the sand is still falling. The
// result must be run on the sand by the caller.
eng::Action* Level_14::backwardAnimate() {
    pieces_.heart->setVisible(true);
    return sandRunInto(kUprightSand, kTurnedSand);
}

eng::Action* Level_14::forwardAnimate() {
    pieces_.heart->setVisible(false);
    return sandRunInto(kTurnedSand, kUprightSand);
}

void Level_14::update(float dt) {
    if (!pieces_.sand || !pieces_.heart) return;
    if (!pieces_.upright && judgeCurrentFrame(pieces_.sand, Utils::frameName(kTurnedSand, 4)))
        pieces_.heart->setVisible(true);
    else if (judgeCurrentFrame(pieces_.sand, Utils::frameName(kUprightSand, 1)))
        pieces_.heart->setVisible(false);

    if (!pieces_.heart->isVisible()) {
        // Turning back at 1.5 seconds throws that time away; the 1.7 seconds have to be reached
        // afresh.
        pieces_.heartTime = 0;
        return;
    }
    pieces_.heartTime += dt;
    if (pieces_.heartTime < kHeartSecondsToWin) return;

    // If win() refuses, nothing has been shut down yet and the next tick asks again.
    if (!win()) return;
    unscheduleUpdate();
    setAccelerometerEnabled(false);
    closeTouch();
    runAction(eng::Sequence::create(eng::CallFunc::create([this] { closeLimitTime(); }),
                                    eng::CallFunc::create([this] { showHeart(); })));
}

// ---- the glass --------------------------------------------------------------------

bool Level_14::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    // A touch beside the glass is still claimed, but has no effect here.
    if (!checkTouch(touch, getActors()->getChildByTag(kGlassTag), 0, 0)) return true;

    // The count goes from 0 (whole) to 1 (cracked) to 2 (broken); at 2 neither branch applies.
    if (pieces_.glassTaps == 0) {
        VoiceUtil::playEffect("sand_click.mp3");
        addActor("boom14_1.png", center() + eng::Vec2(20, -80), kGlassZ, kCrackTag);
        pieces_.glassTaps = 1;
    } else if (pieces_.glassTaps == 1) {
        breakGlass();
    }
    return true;
}

// Ends the level as lost: input and ticks stop first, then the glass shatters in the place that
// fits its orientation, and the spilled sand's sequence leads to the game-over animation.
void Level_14::breakGlass() {
    lose();
    VoiceUtil::playEffect("sand_po.mp3");
    setAccelerometerEnabled(false);
    stopTouchAndCountdown();
    unscheduleUpdate();

    pieces_.heart->setVisible(false);
    // The fill has its tag only once showHeart has run, so it may be absent.
    if (eng::Node* fill = getChildByTag(kHeartFillTag)) fill->setVisible(false);
    pieces_.sand->runAction(eng::FadeOut::create(0.3f));

    auto* glass = static_cast<eng::Sprite*>(getActors()->getChildByTag(kGlassTag));
    // The shards need their own offset for each orientation. From the glass at (8, -41) off
    // centre, the turned one ends at (18, 14) and the upright one at (18, -84), close to the
    // spilled sand.
    if (!pieces_.upright) {
        glass->setFlipY(true);
        glass->setPosition(glass->getPosition() + eng::Vec2(10, 55));
    } else {
        glass->setPosition(glass->getPosition() + eng::Vec2(10, -43));
    }
    glass->runAction(Utils::createFramesAnimate(
        {"boom14_3.png", "boom14_4.png", "boom14_5.png", "boom14_6.png"}, kSandFrameSeconds));

    const eng::Vec2 c = center();
    eng::Sprite* spilled =
        addActor("boom14_5.png", pieces_.upright ? c + eng::Vec2(20, -80) : c + eng::Vec2(20, 0), kSandZ);
    spilled->setFlipY(!pieces_.upright);
    spilled->runAction(eng::Sequence::create(
        Utils::createFramesAnimate({"sand_7.png", "sand_8.png"}, kSandFrameSeconds),
        eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { gameOverAnimation(); })));

    if (eng::Node* crack = getActors()->getChildByTag(kCrackTag)) crack->setVisible(false);
    pieces_.glassTaps = 2;
}

// ---- endings ----------------------------------------------------------------------

void Level_14::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    // The qualifier is required because this class's own showHeart hides the base one.
    eng::ProgressTimer* fill = GameScene::showHeart({.frame = "heart14_1.png",
                                                     .position = pieces_.heart->getPosition(),
                                                     .z = kHeartFillZ,
                                                     .thenSteps = shrinkAndGrow(0.5f, 1.0f),
                                                     .done = [this] { gameWinAnimation(); }});
    // The fill gets the same flip and tilt as the heart it covers, so that the two shapes match.
    fill->getSprite()->setFlipY(true);
    fill->setRotation(kHeartTilt);
    fill->setTag(kHeartFillTag);
}
