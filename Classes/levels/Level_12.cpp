/*
 * Lets the player drag blocks inside a fixed area and wins when two of them rest at the right
 * offsets from block 1. A press marks one block as held, moves shift the held block, and a release
 * frees all six and judges the arrangement. Only positions are compared; there is no gravity or
 * collision, so a block stays where it is let go. Pressing a cloud or a child goes to screem
 * instead, which loses and starts the crying that ends in gameOver.
 */
#include "Level_12.h"

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr float kFrameSeconds = 0.09f;
constexpr int kHeartZ = 2;
constexpr int kCryFrames = 34;

// Both limits are excluded: a value equal to low or high fails.
bool between(float low, float v, float high) {
    return low < v && v < high;
}
// Takes offsets from block 1, not scene positions. (-50, 60) and (40, 60) pass; moving the second
// to (25, 60) fails, as 25 is itself the limit.
bool oneOnTheLeftOneOnTheRight(eng::Vec2 left, eng::Vec2 right) {
    return between(41, left.y, 81) && between(41, right.y, 81) && between(-73, left.x, -23) &&
           between(25, right.x, 65);
}
}  // namespace

bool Level_12::init() {
    if (!GameScene::init()) return false;
    // initScene adds the blocks to this array, so init has to finish before initScene runs.
    hitOrder_ = eng::Array::create();
    return true;
}

bool Level_12::isBuilt(eng::Vec2 block1, eng::Vec2 block2, eng::Vec2 block3) {
    const eng::Vec2 d2 = block2 - block1, d3 = block3 - block1;
    // Blocks 2 and 3 may swap ends, so both assignments are tried. At the start block 2 is at
    // (-115, 50) from block 1: the height already fits, but it must move more than 42 to the
    // right.
    return oneOnTheLeftOneOnTheRight(d2, d3) || oneOnTheLeftOneOnTheRight(d3, d2);
}

// ---- set-up -------------------------------------------------------------------

eng::Sprite* Level_12::addBlock(int k, const eng::Vec2& at) {
    // k runs from 1 to 6 and serves as both the frame number and, less one, the array index.
    eng::Sprite* block = addActor(Utils::frameName("building_block_%d.png", k), at);
    block->setUserData(kFree);
    pieces_.blocks[k - 1] = block;
    return block;
}

void Level_12::initScene() {
    const eng::Vec2 c = center();
    addActor("building_block_12_bg.png", c);
    pieces_.girl = addActor("girl_1.png", c + eng::Vec2(-351, 17));
    pieces_.boy = addActor("boy_1.png", c + eng::Vec2(369, -71));
    addBlock(1, c + eng::Vec2(57, -121));
    addBlock(2, c + eng::Vec2(-58, -71));
    addBlock(3, c + eng::Vec2(172, -164));
    addBlock(4, c + eng::Vec2(1, -189));
    addBlock(5, c + eng::Vec2(126, -208));
    addBlock(6, c + eng::Vec2(181, -83));
    pieces_.clouds[0] = addActor("cloud_1.png", c + eng::Vec2(109, 194));
    pieces_.clouds[1] = addActor("cloud_2.png", c + eng::Vec2(-235, 178));
    pieces_.clouds[2] = addActor("cloud_2.png", c + eng::Vec2(384, 188));

    for (int k = 6; k >= 1; --k) hitOrder_->addObject(getBlock(k));
    // Hidden, yet still caught and dragged like the others.
    for (int k = 4; k <= 6; ++k) getBlock(k)->setVisible(false);
    scheduleUpdate();
}

void Level_12::update(float) {}

// ---- input ----------------------------------------------------------------------

bool Level_12::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;

    eng::Sprite* thunder = nullptr;
    // A struck cloud loops its frames forever, so the test for running actions lets each cloud
    // thunder just once.
    for (auto& cloud : pieces_.clouds)
        if (checkTouch(touch, cloud, 0, 0) && cloud->numberOfRunningActions() == 0) {
            thunder = cloud;
            break;
        }
    if (thunder) {
        thunder->runAction(eng::RepeatForever::create(
            Utils::createFramesAnimate({"cloud_3.png", "cloud_4.png"}, kFrameSeconds)));
        VoiceUtil::playEffect("toy_thrunder.mp3");
        VoiceUtil::playEffect("heart_cry.mp3");
        screem();
    } else if (((checkTouch(touch, pieces_.boy, 0, 0) && pieces_.boy->numberOfRunningActions() == 0) ||
                (checkTouch(touch, pieces_.girl, 0, 0) && pieces_.girl->numberOfRunningActions() == 0))) {
        VoiceUtil::playEffect("heart_cry.mp3");
        screem();
    }

    // Stops at the first hit, so a press holds at most one block even where several overlap; the
    // order of hitOrder_ decides which.
    for (std::size_t i = 0; i < hitOrder_->count(); ++i) {
        auto* block = static_cast<eng::Sprite*>(hitOrder_->objectAtIndex(i));
        if (checkTouch(touch, block, 0, 0)) {
            block->setUserData(kHeld);
            break;
        }
    }
    return true;
}

bool Level_12::staysInside(eng::Sprite* block, const eng::Vec2& to) const {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // The limits apply to the block's edges, so its centre has less room: a block 100 wide may
    // have its centre from 174 left to 288 right of the middle.
    const eng::Size half(block->getContentSize().width / 2, block->getContentSize().height / 2);
    return win.width / 2 - 224 <= to.x - half.width && to.x + half.width <= win.width / 2 + 338 &&
           win.height / 2 - 304 <= to.y - half.height && to.y + half.height <= win.height / 2 + 24;
}

void Level_12::onTouchMoved(eng::Touch* touch) {
    // Adding the finger's movement, instead of jumping to its position, keeps the block from
    // snapping its centre to the finger. After a dropped move the gap between the two changes.
    const eng::Vec2 d = touch->getDelta();
    for (std::size_t i = 0; i < hitOrder_->count(); ++i) {
        auto* block = static_cast<eng::Sprite*>(hitOrder_->objectAtIndex(i));
        const eng::Vec2 to = block->getPosition() + d;
        // A move that would take an edge out is dropped whole, not clipped.
        if (block->getUserData() == kHeld && staysInside(block, to)) block->setPosition(to);
    }
}

void Level_12::onTouchEnded(eng::Touch*) {
    // Frees the blocks before any early return, so none stays held into the next touch.
    for (int k = 1; k <= 6; ++k) getBlock(k)->setUserData(kFree);
    if (!isBuilt(getBlock(1)->getPosition(), getBlock(2)->getPosition(), getBlock(3)->getPosition())) return;
    // "If it wins and lost is false": after a loss the arrangement cannot win.
    if (getOutcome() == Outcome::Lost || !win()) return;
    stopTouchAndCountdown();
    unscheduleAllSelectors();
    getBlock(1)->runAction(eng::CallFunc::create([this] { showHeart(); }));
}

// ---- endings ----------------------------------------------------------------------

void Level_12::screem() {
    lose();
    stopTouchAndCountdown();
    unscheduleAllSelectors();
    pieces_.girl->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"girl_2.png", "girl_3.png"}, kFrameSeconds)));
    // The boy's sequence is finite and so carries gameOver; the girl's endless loop could never
    // reach a following step. His 34 frames alternate and end on boy_3.png.
    std::vector<std::string> sobs;
    for (int i = 0; i < kCryFrames; ++i) sobs.push_back(i % 2 == 0 ? "boy_2.png" : "boy_3.png");
    pieces_.boy->runAction(eng::Sequence::create(
        Utils::createFramesAnimate(sobs, kFrameSeconds), eng::DelayTime::create(0.5f),
        eng::CallFunc::create([this] { gameOver(pieces_.boy, "Level_12,over_Text_1"); })));
}

void Level_12::showHeart() {
    VoiceUtil::playEffect("common_cheer.mp3");
    VoiceUtil::playEffect("toy_aoou.mp3");
    unscheduleAllSelectors();
    pieces_.girl->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"girl_0.png", "girl_1.png"}, kFrameSeconds)));
    pieces_.boy->runAction(
        eng::RepeatForever::create(Utils::createFramesAnimate({"boy_1.png", "boy_4.png"}, kFrameSeconds)));
    // The callback reads pieces_.heart through this when it runs, because the heart is assigned
    // only after the call returns.
    pieces_.heart = GameScene::showHeart({.frame = "love.png",
                                          .position = getBlock(1)->getPosition() + eng::Vec2(0, 30),
                                          .z = kHeartZ,
                                          .fillSeconds = 3.0f,
                                          .thenSteps = shrinkAndGrow(0.8f, 1.0f, 2.0f),
                                          .done = [this] { gameWin(pieces_.heart, "Level_12,win_text_1"); }});
}
