/*
 * Shows changes of the coin and walkthrough counts as large signed numbers that fly from the
 * bottom-right corner to the panel. Every frame, update takes the pending changes from GameConfig,
 * starts a label for each one that is not zero, and then lets drawCrisp give every label a picture
 * fit for its present scale. When a flight ends, its callback asks the panel to refresh the count,
 * so the panel is told only once the number has arrived.
 */
#include "SurfaceLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameConfig.h"
#include "GameScene.h"
#include "PanelLayer.h"
#include "engine/Engine.h"

namespace {
const eng::Vec2 kScoreTarget(130, 590);
const eng::Vec2 kStrategyTarget(450, 585);
const char* const kFont = "fzktjt.ttf";
constexpr float kFontSize = 50;
constexpr float kStartScale = 8;
constexpr int kPictureTag = 100;  // + the size step the picture was made for

// Only the plus sign needs adding, since %d writes the minus itself: 5 gives "+5" and -3 gives
// "-3".
std::string signedText(int change) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", change > 0 ? "+" : "", change);
    return buf;
}

// A flying count is drawn from a picture of its text made for the size it is
// shown at, in steps of a factor of the square root of two, so it stays crisp
// from eight times its size down to its own; the label itself draws nothing.
void drawCrisp(eng::LabelTTF* label) {
    const float scale = std::clamp(label->getScale(), 1.0f, kStartScale);
    // Scale 8 gives step 6 and a 400-pixel text shown at one eighth; scale 4.5, halfway through
    // the flight, gives step 4 and 200 pixels; scale 1 gives step 0 and 50 pixels.
    const int step = static_cast<int>(std::lround(2 * std::log2(scale)));
    // The tag records the step, so a new picture is rendered only when the step changes, not every
    // frame.
    if (label->getChildByTag(kPictureTag + step)) return;
    label->removeAllChildren(true);
    eng::TextStyle style;
    style.fontPath = eng::FileUtils::shared().fullPathForFilename(kFont);
    style.pixelSize = kFontSize * std::exp2(step / 2.0f);
    eng::RenderedText text = eng::TextRasterizer::shared().render(label->getString(), style);
    if (text.image.empty()) return;
    // The size must be read here, because the next statement moves the image away.
    const eng::Rect rect(0, 0, static_cast<float>(text.image.width), static_cast<float>(text.image.height));
    eng::Sprite* picture =
        eng::Sprite::createWithTexture(eng::Texture2D::createWithImage(std::move(text.image)), rect);
    picture->setScale(kFontSize / style.pixelSize);
    picture->setColor(label->getColor());
    picture->setPosition(label->getContentSize().width / 2, label->getContentSize().height / 2);
    label->addChild(picture, 0, kPictureTag + step);
}
}  // namespace

SurfaceLayer* SurfaceLayer::create() {
    return eng::makeAutoreleased<SurfaceLayer>();
}

bool SurfaceLayer::init() {
    if (!eng::Layer::init()) return false;
    scheduleUpdate();
    return true;
}

void SurfaceLayer::update(float) {
    GameConfig* config = GameConfig::shareConfig();
    // Each flight starts at the bottom-right corner at eight times its size.
    auto fly = [this](int change, eng::Vec2 target, std::function<void(eng::Node*)> done) {
        eng::Size win = eng::Director::getInstance()->getWinSize();
        auto* label = eng::LabelTTF::create(signedText(change), kFont, kFontSize);
        label->setColor(eng::Color3B(251, 200, 21));
        label->setPosition(win.width, 0);
        label->setScale(kStartScale);
        label->setOpacity(0);
        addChild(label, 1000);
        // The move and the shrinking share the same 0.9 seconds; the number then rests 0.4 seconds
        // at its target before done runs.
        label->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(0.9f, target), eng::ScaleTo::create(0.9f, 1.0f)),
            eng::DelayTime::create(0.4f), eng::CallFuncN::create(std::move(done))));
    };
    if (int change = config->takeScoreChange(); change != 0)
        fly(change, kScoreTarget, [this](eng::Node* label) { addScoreActionEnd(label); });
    if (int change = config->takeStrategyLeftChange(); change != 0)
        fly(change, kStrategyTarget, [this](eng::Node* label) { addStrategyActionEnd(label); });
    // Running this after the flights start gives a new label its picture in the same frame.
    // drawCrisp changes the children of the label, not of this layer, so the list being walked
    // stays intact.
    for (auto& child : getChildren())
        if (auto* label = dynamic_cast<eng::LabelTTF*>(child.get())) drawCrisp(label);
}

namespace {
// Gives null when the layer has no parent or its parent is not a GameScene; the refresh is then
// skipped.
PanelLayer* panelOf(eng::Node* overlay) {
    auto* level = dynamic_cast<GameScene*>(overlay->getParent());
    return level ? level->getPanelLayer() : nullptr;
}
}  // namespace

void SurfaceLayer::addScoreActionEnd(eng::Node* label) {
    if (label) label->removeFromParent(true);
    if (PanelLayer* panel = panelOf(this)) panel->refreshScore();
}

void SurfaceLayer::addStrategyActionEnd(eng::Ref* label) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(label)) sprite->removeFromParent(true);
    if (PanelLayer* panel = panelOf(this)) panel->refreshStrategy();
}
