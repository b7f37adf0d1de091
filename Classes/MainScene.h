#pragma once
#include "ElseScene.h"

namespace eng {
class Scene;
}
class ShareLayer;

// The main menu.
class MainScene : public ElseScene {
public:
    static eng::Scene* scene();
    static MainScene* create();
    bool init() override;
    std::string getClassName() const override { return "MainScene"; }
};
