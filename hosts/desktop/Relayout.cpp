/*
 * Finds out which screen is running by testing the type of the running scene's first child, then
 * starts that screen anew through its own factory or, for a level, through the level controller.
 * When it returns false it has changed nothing.
 */
#include "hosts/desktop/Relayout.h"

#include "AboutScene.h"
#include "GameScene.h"
#include "LevelControler.h"
#include "LevelSelectorScene.h"
#include "MainScene.h"
#include "engine/Engine.h"

namespace hp::desktop {

namespace {

eng::Scene* freshMenuLike(eng::Node* content) {
    if (dynamic_cast<MainScene*>(content)) return MainScene::scene();
    if (dynamic_cast<LevelSelectorScene*>(content)) return LevelSelectorScene::scene();
    if (dynamic_cast<AboutScene*>(content)) return AboutScene::scene();
    return nullptr;
}

}  // namespace

bool rebuildRunningScreen() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* running = director->getRunningScene();
    // A screen on its way in is built for the new size already; it must not be dropped.
    if (!running || director->getNextScene() || director->isWaitingForPictures() ||
        dynamic_cast<eng::TransitionScene*>(running) || running->getChildren().empty())
        return false;
    eng::Node* content = running->getChildren()[0].get();
    if (auto* level = dynamic_cast<GameScene*>(content)) {
        // A level needs its tag to be built again, so it goes through the controller; the menu
        // screens need no argument.
        LevelControler::shareControler()->runSceneByTag(level->getLevelTag());
        return true;
    }
    eng::Scene* fresh = freshMenuLike(content);
    // A screen of another kind gives null and stays as it is.
    if (!fresh) return false;
    director->replaceScene(fresh);
    return true;
}

}  // namespace hp::desktop
