#pragma once
#include "ElseScene.h"

namespace eng {
class Ref;
class Scene;
}  // namespace eng

// The about screen: one picture of text and a back button.
class AboutScene : public ElseScene {
public:
    static eng::Scene* scene();
    static AboutScene* create();
    bool init() override;

    void onEnter() override;
    virtual void onCreate();
    void backItemCall(eng::Ref* sender);

    void keyBackClicked() override { backItemCall(nullptr); }
    void keyMenuClicked() override {}
};
