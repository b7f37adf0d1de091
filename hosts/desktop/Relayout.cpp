#include "hosts/desktop/Relayout.h"

#include "AboutScene.h"
#include "GameScene.h"
#include "LevelControler.h"
#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "engine/Engine.h"

namespace hp::desktop {

namespace {

eng::Scene* freshSceneLike(eng::Node* content) {
    if (dynamic_cast<MainScene*>(content)) return MainScene::scene();
    if (dynamic_cast<LevelSelectorScene*>(content)) return LevelSelectorScene::scene();
    if (dynamic_cast<AboutScene*>(content)) return AboutScene::scene();
    if (auto* level = dynamic_cast<GameScene*>(content))
        return LevelControler::shareControler()->getSceneByTag(level->getLevelTag());
    return nullptr;
}

}  // namespace

bool rebuildRunningScreen() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* running = director->getRunningScene();
    if (!running || director->getNextScene() || dynamic_cast<eng::TransitionScene*>(running)) return false;
    if (running->getChildren().empty()) return false;
    eng::Scene* fresh = freshSceneLike(running->getChildren()[0].get());
    if (!fresh) return false;
    director->replaceScene(fresh);
    return true;
}

}  // namespace hp::desktop
