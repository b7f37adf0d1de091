#pragma once
// The fallback level for tags outside the game: one picture, a tap wins.
#include "GameScene.h"

class GameSceneTemplate : public GameScene {
public:
    static constexpr const char* kWinText = "恭喜过关，\n好像很厉害的样子!";

    static GameSceneTemplate* create();
    static eng::Scene* scene();
    bool init() override;
    void initScene() override;
    void onEnter() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
};
