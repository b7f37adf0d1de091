/*
 * Runs one claw drop as a chain of timed actions on the claw sprite. clampMoving swings it,
 * clickItem stops and opens it, judgeSet decides the catch from its x, and clampMoveBack sends it
 * home; clampBackCallBack then lets the dolls go and showLayer starts the ending, in an order that
 * depends on endGame. update works beside this chain: it fits the hand to the claw's current
 * picture and, until released is set, hangs the caught dolls by the offsets judgeSet stored.
 */
#include "Level_22.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
// The claw swings between these offsets from the window's centre, at kClawY above it.
constexpr float kClawLeft = -172, kClawRight = 232, kClawY = 170;
const eng::Vec2 kHeartAt(130, -128);
// The light's lap round the machine's frame: its corners from the centre, 86 points a step.
constexpr float kFrameLeft = -430, kFrameRight = 430, kFrameTop = 237, kFrameBottom = -279,
                kLightStep = 86;  // from the centre, beside the dolls
// The dolls' 5 lies between the claw's 4 and the hand's 6, so a caught doll is drawn in front of
// the claw and behind the hand.
constexpr int kCoverZ = 10, kClawZ = 4, kHandZ = 6, kDollZ = 5, kShineZ = 2;
constexpr float kFrameSeconds = 0.36f;

struct ClawPose {
    const char* claw;
    const char* hand;
    eng::Vec2 offset;
};
// Each row pairs a claw picture with its hand picture and the hand's offset from the claw. A claw
// picture without a row leaves the hand as it was, so a new animation frame needs a row here.
const ClawPose kPoses[] = {
    {"normal22.png", "normal22a.png", {4, -78}},   {"open22_1.png", "open22_1a.png", {6, -80.5f}},
    {"open22_2.png", "open22_2a.png", {8, -215}},  {"got22_1.png", "got22_1a.png", {6, -214}},
    {"got22_2.png", "got22_2a.png", {7.5f, -145}}, {"got22_3.png", "got22_3a.png", {5, -82}},
};
const float kDollX[] = {-31, 20, 66, 110, 160, 209};

float randomTilt() {
    // lrand48 yields values from 0 up to 2147483648, so the tilt lies between -30 and 30 degrees:
    // half of that range gives 0, three quarters gives 15.
    return (2.0f * static_cast<float>(eng::lrand48Next()) / 2147483648.0f - 1.0f) * 30.0f;
}
}  // namespace

bool Level_22::init() {
    if (!GameScene::init()) return false;
    pieces_.dolls = eng::Array::create();
    return true;
}

eng::Vec2 Level_22::clawHome() const {
    return center() + eng::Vec2(kClawLeft, kClawY);
}

eng::Sprite* Level_22::getDoll(int k) const {
    // Dolls count from 1; a k of 0 would turn into a huge index in the cast.
    return static_cast<eng::Sprite*>(pieces_.dolls->objectAtIndex(static_cast<std::size_t>(k - 1)));
}

// ---- set-up -------------------------------------------------------------------

void Level_22::initScene() {
    const eng::Vec2 c = center();
    addActor("bg_22.png", c);
    addActor("cover22.png", c + eng::Vec2(-189, -217), kCoverZ);
    eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("dot22.png");
    light->setPosition(c + eng::Vec2(kFrameLeft, kFrameTop));
    addChild(light, 0, kLightTag);
    dotAnimation();

    pieces_.claw = addActor("normal22.png", clawHome(), kClawZ);
    // The position is now the claw's top middle, so frames of different heights hang from the same
    // point.
    pieces_.claw->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    pieces_.hand = addActor("normal22a.png", clawHome() + kPoses[0].offset, kHandZ);
    pieces_.hand->setAnchorPoint(eng::Vec2(0.0f, 1.0f));
    addActor("heart22.png", c + kHeartAt);

    eng::MenuItemImage* go =
        eng::MenuItemImage::create("sure22_1.png", "sure22_2.png", [this](eng::Ref* s) { clickItem(s); });
    go->setPosition(c + eng::Vec2(-220, -270));
    eng::Menu* menu = eng::Menu::create(go);
    menu->setPosition(0, 0);
    addChild(menu, 0, kMenuTag);

    scheduleUpdate();
    clampMoving();
    createBaby();
}

void Level_22::createBaby() {
    const eng::Vec2 c = center();
    for (int k = 1; k <= 6; ++k) {
        pieces_.dolls->addObject(
            addActor(Utils::frameName("doll22_%d.png", k), c + eng::Vec2(kDollX[k - 1], -109), kDollZ));
    }
}

void Level_22::dotAnimation() {
    const eng::Vec2 c = center();
    std::vector<eng::FiniteTimeAction*> lap;
    auto step = [&lap](const eng::Vec2& p) {
        lap.push_back(eng::DelayTime::create(0.08f));
        lap.push_back(eng::Place::create(p));
    };
    // Ten steps of 86 cover the 860 points of width and six cover the 516 of height, so each side
    // ends on the corner where the next begins. Changing kLightStep means changing these counts.
    for (int i = 1; i <= 10; ++i) step(c + eng::Vec2(kFrameLeft + kLightStep * i, kFrameTop));
    for (int i = 1; i <= 6; ++i) step(c + eng::Vec2(kFrameRight, kFrameTop - kLightStep * i));
    for (int i = 1; i <= 10; ++i) step(c + eng::Vec2(kFrameRight - kLightStep * i, kFrameBottom));
    for (int i = 1; i <= 6; ++i) step(c + eng::Vec2(kFrameLeft, kFrameBottom + kLightStep * i));
    getChildByTag(kLightTag)->runAction(eng::RepeatForever::create(eng::Sequence::createWithVector(lap)));
}

// ---- the claw ---------------------------------------------------------------------

void Level_22::clampMoving() {
    moveSound_ = VoiceUtil::playEffect("waw_move.mp3");
    const float leg = (kClawRight - kClawLeft) / kSpeed;
    pieces_.claw->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveTo::create(leg, center() + eng::Vec2(kClawRight, kClawY)),
                              eng::MoveTo::create(leg, clawHome()))));
}

void Level_22::clickItem(eng::Ref*) {
    VoiceUtil::stopEffect(static_cast<int>(moveSound_));
    VoiceUtil::playEffect("waw_click.mp3");
    // One drop per play.
    if (auto* menu = dynamic_cast<eng::Menu*>(getChildByTag(kMenuTag))) menu->setTouchEnabled(false);
    // This freezes the claw's x until judgeSet reads it; the swing would otherwise go on during
    // the opening.
    pieces_.claw->stopAllActions();
    pieces_.claw->runAction(
        eng::Sequence::create(Utils::createFramesAnimate({"open22_1.png", "open22_2.png"}, kFrameSeconds),
                              eng::CallFunc::create([this] { judgeSet(); })));
}

void Level_22::judgeSet() {
    const float x = pieces_.claw->getPositionX();
    const float mid = eng::Director::getInstance()->getWinSize().width / 2;
    // Dolls 4 and 5 stand at 110 and 160 from the middle, so a drop at 130 stores offsets of -20
    // and 30. This range is tested first because it overlaps doll 4's own, which ends just below
    // 126: 125 wins, while 124 lifts doll 4 alone and loses.
    if (mid + kWinFrom <= x && x <= mid + kWinTo) {
        pieces_.firstCaught = getDoll(4);
        pieces_.secondCaught = getDoll(5);
        firstOffset_ = pieces_.firstCaught->getPositionX() - x;
        secondOffset_ = pieces_.secondCaught->getPositionX() - x;
        pieces_.endGame = true;
    } else {
        for (int k = 1; k <= 6; ++k) {
            eng::Sprite* doll = getDoll(k);
            // These ranges do not overlap, so at most one doll matches. A drop in a gap, such as
            // 142, catches nothing and leaves firstCaught null.
            if (!(doll->getPositionX() - 16 < x && x < doll->getPositionX() + 16)) continue;
            pieces_.firstCaught = doll;
            // A single doll hangs crooked off one prong.
            doll->setRotation(63);
            firstOffset_ += k <= 2 ? 20 : 10;
            break;
        }
    }
    auto closing =
        pieces_.endGame
            ? Utils::createFramesAnimate({"open22_2.png", "got22_2.png", "open22_1.png"}, kFrameSeconds)
            : Utils::createFramesAnimate({"got22_1.png", "got22_2.png", "got22_3.png"}, kFrameSeconds);
    pieces_.claw->runAction(
        eng::Sequence::create(closing, eng::CallFunc::create([this] { clampMoveBack(); })));
}

void Level_22::clampMoveBack() {
    moveSound_ = VoiceUtil::playEffect("waw_move.mp3");
    const float mid = eng::Director::getInstance()->getWinSize().width / 2;
    // Distance over speed keeps the claw at its travelling pace: from 130 right of the middle it
    // has 302 points to go, or 3.02 seconds.
    eng::MoveTo* back =
        eng::MoveTo::create((pieces_.claw->getPositionX() - (mid + kClawLeft)) / kSpeed, clawHome());
    if (pieces_.endGame) {
        // A win is declared before the claw sets off, and both dolls stay in its grip until it is
        // home.
        pieces_.claw->runAction(
            eng::Sequence::create(eng::CallFunc::create([this] { showLayer(); }), back,
                                  eng::CallFunc::create([this] { clampBackCallBack(); })));
        return;
    }
    float wait = 0.3f;
    if (pieces_.firstCaught == getDoll(1) || pieces_.firstCaught == getDoll(2))
        wait = 0;
    else if (pieces_.firstCaught == getDoll(3) || pieces_.firstCaught == getDoll(4))
        wait = 0.5f;
    else if (pieces_.firstCaught)
        wait = 1.2f;
    // On a loss the way home and the release run side by side, so a doll slips while the claw
    // moves. Doll 3, caught at 66, rides for 0.5 seconds, about 50 points, then falls for one
    // second, and showLayer runs as it lands.
    pieces_.claw->runAction(back);
    pieces_.claw->runAction(eng::Sequence::create(
        eng::DelayTime::create(wait), eng::CallFunc::create([this] { clampBackCallBack(); }),
        eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { showLayer(); })));
}

void Level_22::clampBackCallBack() {
    // Without this flag update would put the dolls back under the claw on each frame and undo
    // their fall.
    pieces_.released = true;
    seedRandomMilliseconds();
    const float floor = eng::Director::getInstance()->getWinSize().height / 2;
    auto fall = [](eng::Sprite* doll, float y) {
        doll->runAction(eng::Spawn::create(eng::MoveTo::create(1.0f, eng::Vec2(doll->getPositionX(), y)),
                                           eng::RotateBy::create(1.0f, randomTilt())));
    };
    if (pieces_.firstCaught) fall(pieces_.firstCaught, floor - 150);
    if (pieces_.secondCaught) fall(pieces_.secondCaught, floor - 180);
}

void Level_22::showLayer() {
    // Judged when the claw is back, even after the clock has run out: a win
    // then still runs its whole flow.
    if (pieces_.endGame) {
        if (!win()) return;
        VoiceUtil::playEffect("waw_click.mp3");
        showHeart();
    } else {
        lose();
        VoiceUtil::playEffect("waw_click.mp3");
        VoiceUtil::stopEffect(static_cast<int>(moveSound_));
        failure();
    }
}

// ---- endings ----------------------------------------------------------------------

void Level_22::showHeart() {
    closeLimitTime();
    VoiceUtil::playEffect("common_cheer.mp3");
    // updateFrame reads this picture and gives the hand the matching first row of kPoses.
    showFrame(pieces_.claw, "normal22.png");
    GameScene::showHeart({.frame = "heart_shine22.png",
                          .position = center() + kHeartAt,
                          .z = kShineZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}

void Level_22::failure() {
    closeLimitTime();
    VoiceUtil::stopBackgroundMusic(true);
    VoiceUtil::playEffect("waw_lose.mp3");
    showFrame(pieces_.claw, "normal22.png");
    gameOverAnimation();
}

bool Level_22::isSameWithClampFrame(const std::string& name) const {
    return pieces_.claw->isFrameDisplayed(name);
}

void Level_22::changeClampHandFrame(const std::string& name) {
    showFrame(pieces_.hand, name);
}

void Level_22::updateFrame() {
    for (const ClawPose& pose : kPoses) {
        if (!isSameWithClampFrame(pose.claw)) continue;
        changeClampHandFrame(pose.hand);
        pieces_.hand->setPosition(pieces_.claw->getPosition() + pose.offset);
        return;
    }
}

void Level_22::update(float) {
    updateFrame();
    // The hand is fitted before this check, so it still follows the claw once the dolls are let
    // go.
    if (pieces_.released) return;
    const float lift = pieces_.endGame ? 60 : 80;
    auto hang = [this, lift](eng::Sprite* doll, float offset) {
        // The claw hangs from its top, so top minus height is its lower edge, and the doll's upper
        // edge sits lift points above that. A claw top at 500, a height of 200, a doll 40 high and
        // a lift of 80 put the doll's centre at 360.
        doll->setPosition(pieces_.claw->getPositionX() + offset,
                          pieces_.claw->getPositionY() - pieces_.claw->getContentSize().height -
                              doll->getContentSize().height / 2 + lift);
    };
    if (pieces_.firstCaught) hang(pieces_.firstCaught, firstOffset_);
    if (pieces_.firstCaught && pieces_.secondCaught) hang(pieces_.secondCaught, secondOffset_);
}
