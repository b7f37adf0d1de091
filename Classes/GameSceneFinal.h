#pragma once
// The ending after the last level: hands over to the level selector at once.
#include "GameScene.h"

class GameSceneFinal : public GameScene {
public:
    static GameSceneFinal* create();
    // Its own set-up: no panel, no overlay, no atlas, no keys.
    bool init() override;
    void initScene() override;
};
