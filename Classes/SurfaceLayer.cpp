#include "SurfaceLayer.h"

#include <cstdio>

#include "GameConfig.h"
#include "GameScene.h"
#include "PanelLayer.h"
#include "engine/Engine.h"

namespace {
const eng::Vec2 kScoreTarget(130, 590);
const eng::Vec2 kStrategyTarget(450, 585);

std::string signedText(int change) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", change > 0 ? "+" : "", change);
    return buf;
}
}  // namespace

SurfaceLayer* SurfaceLayer::create() { return eng::makeAutoreleased<SurfaceLayer>(); }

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
        auto* label = eng::LabelTTF::create(signedText(change), "fzktjt.ttf", 50);
        label->setColor(eng::Color3B(251, 200, 21));
        label->setPosition(win.width, 0);
        label->setScale(8.0f);
        addChild(label, 1000);
        label->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::MoveTo::create(0.9f, target), eng::ScaleTo::create(0.9f, 1.0f)),
            eng::DelayTime::create(0.4f), eng::CallFuncN::create(std::move(done))));
    };
    if (int change = config->takeScoreChange(); change != 0)
        fly(change, kScoreTarget, [this](eng::Node* label) { addScoreActionEnd(label); });
    if (int change = config->takeStrategyLeftChange(); change != 0)
        fly(change, kStrategyTarget, [this](eng::Node* label) { addStrategyActionEnd(label); });
}

namespace {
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
