#pragma once
#include "ElseScene.h"

namespace eng {
class Ref;
class Scene;
class Sprite;
}  // namespace eng
class ShareLayer;

// The main menu: title, planks and round buttons fly in; play, about,
// feedback and the sound switch; the back key asks the host before quitting.
class MainScene : public ElseScene {
public:
    static eng::Scene* scene();
    static MainScene* create();
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    virtual ShareLayer* getShareLayer() const { return shareLayer_; }
    virtual void setShareLayer(ShareLayer* layer);

    void onCreateMenu();
    void titleMoveForever(eng::Node* sprite);

    void menuChapterCallback(eng::Ref* sender);
    void menuInformationCallback(eng::Ref* sender);
    void menuFeedbackCallback(eng::Ref* sender);
    void menuControlMusicCallback(eng::Ref* sender);

    void keyBackClicked() override;
    void keyMenuClicked() override {}

private:
    eng::RefPtr<ShareLayer> shareLayer_;
};
