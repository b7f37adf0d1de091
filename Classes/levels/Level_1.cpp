#include "Level_1.h"

#include <cmath>
#include <string>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr const char* kFont = "fzktjt.ttf";
constexpr int kDialZ = 10, kPointerZ = 10, kLabelZ = 20, kShineZ = 20;
constexpr float kArrowFrameSeconds = 0.16f;
constexpr float kRestartDelay = 0.8f, kLostDelay = 1.2f;
constexpr const char* kRestartKey = "starCircleAnimation";
constexpr const char* kLostKey = "gameOverAnimation";

eng::LabelTTF* blackLabel(const std::string& text, float size, const eng::Vec2& position) {
    eng::LabelTTF* label = eng::LabelTTF::create(text, kFont, size);
    label->setColor(eng::Color3B(0, 0, 0));
    label->setPosition(position);
    return label;
}

// Measures with a label that is never added to the scene, made in the same font as the caption.
float textWidth(const std::string& text, float size) {
    return eng::LabelTTF::create(text, kFont, size)->getContentSize().width;
}

// The count stands in the run of spaces the caption leaves for it, wherever
// the language's words put that run ("还有  次机会": 20 points left of the
// caption's centre); from the centre of a caption without one.
float gapFromCentre(const std::string& caption, float size) {
    // The search is for two spaces, so a single space between words is not taken for the gap.
    const std::size_t gap = caption.find("  ");
    const std::size_t after = caption.find_first_not_of(' ', gap);
    if (gap == std::string::npos || after == std::string::npos) return 0;
    // A centred caption has the middle of its gap at half the difference between the widths on
    // either side. With 80 points before it and 120 after it, that is 20 points left of the
    // centre.
    return (textWidth(caption.substr(0, gap), size) - textWidth(caption.substr(after), size)) / 2;
}
}  // namespace

bool Level_1::isHitAngle(float rotation) {
    // Whole turns are dropped, since the dial resumes from where it stopped: 725.9 is cut to 725
    // and becomes 5. Both ends of the band count, and because the fraction is cut off, so does
    // anything up to a full degree past kBandTo.
    int angle = static_cast<int>(rotation) % 360;
    return kBandFrom <= angle && angle <= kBandTo;
}

// ---- set-up -------------------------------------------------------------------

void Level_1::initScene() {
    // This level's nodes live on the layer itself, not in the batch.
    const eng::Vec2 c = center();
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("bg_25.png");
    background->setPosition(c);
    addChild(background);

    pieces_.dial = eng::Sprite::createWithSpriteFrameName("round_25.png");
    pieces_.dial->setPosition(c);
    pieces_.dial->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    addChild(pieces_.dial, kDialZ);

    eng::Sprite* heart = eng::Sprite::createWithSpriteFrameName("heart25.png");
    heart->setPosition(c + eng::Vec2(110, -110));
    addChild(heart, 0, kHeartTag);

    // The time is a pun on "I love you" in each language, so it comes from the text table.
    addChild(blackLabel(levelText("clock"), 30, c), kLabelZ);

    pieces_.pointer = eng::Sprite::createWithSpriteFrameName("up.png");
    pieces_.pointer->setPosition(244, 400);
    pieces_.dial->addChild(pieces_.pointer, kPointerZ);

    const std::string caption = levelText("chances");
    const eng::Vec2 captionAt = c + eng::Vec2(-320, 200);
    addChild(blackLabel(caption, 40, captionAt));
    pieces_.chancesLabel =
        blackLabel(std::to_string(kChances), 40, captionAt + eng::Vec2(gapFromCentre(caption, 40), 0));
    addChild(pieces_.chancesLabel);

    starCircleAnimation();
}

// ---- the dial -------------------------------------------------------------------

void Level_1::starCircleAnimation() {
    setIsTouchAvailable(true);
    pieces_.pointer->setVisible(true);
    // The earlier rotation must have been stopped first; a second one on top of it would turn the
    // dial faster.
    pieces_.dial->runAction(eng::RepeatForever::create(eng::RotateBy::create(kSecondsPerTurn, 360)));
}

void Level_1::stopCircleAnimation() {
    VoiceUtil::playEffect("zhuan_click.mp3");
    pieces_.dial->stopAllActions();
}

// The whole screen stops the dial; there is no hit test.
bool Level_1::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    // Touches stay off until starCircleAnimation turns them on again, so each stop is judged once.
    setIsTouchAvailable(false);
    stopCircleAnimation();
    judgeResult();
    return true;
}

void Level_1::judgeResult() {
    closeLimitTime();
    const eng::Vec2 arrowTip = pieces_.dial->convertToWorldSpace(pieces_.pointer->getPosition());

    if (isHitAngle(pieces_.dial->getRotation())) {
        win();
        getChildByTag(kHeartTag)->setPosition(arrowTip);
        pieces_.pointer->runAction(eng::Sequence::create(
            Utils::createFramesAnimate({"up_1.png", "up_2.png", "up_3.png"}, kArrowFrameSeconds),
            eng::CallFunc::create([this] { showHeart(); })));
    } else {
        pieces_.pointer->runAction(
            Utils::createFramesAnimate({"up_1.png", "up_2.png", "up_3.png", "up.png"}, kArrowFrameSeconds));
        ++pieces_.misses;
        if (pieces_.misses == kChances) {
            lose();
            scheduleOnce(
                kLostKey, [this](float) { gameOverAnimation(); }, kLostDelay);
        } else {
            scheduleOnce(
                kRestartKey, [this](float) { starCircleAnimation(); }, kRestartDelay);
        }
    }

    pieces_.chancesLabel->setString(std::to_string(kChances - pieces_.misses));
    // Start from rest every time: a pulse started on top of a running one
    // would compound the two and let the label grow without bound.
    pieces_.chancesLabel->stopAllActions();
    pieces_.chancesLabel->setScale(1.0f);
    if (pieces_.misses == kChances - 1) {
        eng::ScaleBy* grow = eng::ScaleBy::create(0.5f, 1.7f);
        pieces_.chancesLabel->runAction(
            eng::RepeatForever::create(eng::Sequence::create(grow, grow->reverse())));
    }
}

// ---- endings ----------------------------------------------------------------------

void Level_1::showHeart() {
    // Runs after the arrow's three frames. The dial is still at rest, so the position worked out
    // again here is the one the heart was moved to.
    VoiceUtil::playEffect("common_cheer.mp3");
    GameScene::showHeart({.frame = "shine25.png",
                          .position = pieces_.dial->convertToWorldSpace(pieces_.pointer->getPosition()),
                          .z = kShineZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}
