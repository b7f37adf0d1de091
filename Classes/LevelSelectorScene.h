#pragma once
#include "GameScrollView.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"

namespace eng {
class Scene;
}
class LevelItemNode;

// The level selector: a page of 24 covers in a heart, then the extra pages,
// a row of page dots, and the home and recommend buttons.
class LevelSelectorScene : public eng::Layer, public GameScrollViewDelegate {
public:
    static constexpr int kLevelsPerPage = 24;
    static constexpr int kMoreVersionTagBase = 10000;

    static eng::Scene* scene();
    static LevelSelectorScene* create();
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void scrollViewInitPage(eng::ScrollView* view, eng::Node* page, int index) override;
    void scrollViewClick(const eng::Vec2& offset, const eng::Vec2& point, eng::Node* page,
                         int index) override;
    void scrollViewScrollEnd(eng::Node* page, int index) override;

    void selectedLevel(eng::Node* item);
    void backItemCall(eng::Ref* sender);
    void recommendedCall(eng::Ref* sender);

    void keyBackClicked() override { backItemCall(nullptr); }
    void keyMenuClicked() override {}

    GameScrollView* getScrollView() const { return scrollView_; }
    eng::Node* getTappedNode() const { return tappedNode_; }
    eng::ProgressTimer* getHeartFlash() const { return heartFlash_; }
    eng::Sprite* getPageMarker() const { return pageMarker_; }
    eng::Node* getDot(int index) const { return getChildByTag(index); }

    // Where a cover sits on the level page, relative to the page centre.
    static eng::Vec2 coverPosition(int levelTag);

private:
    void placeMarkerOnDot(int dotTag);

    eng::RefPtr<GameScrollView> scrollView_;
    eng::RefPtr<eng::Node> tappedNode_;
    eng::RefPtr<eng::ProgressTimer> heartFlash_;
    eng::RefPtr<eng::Sprite> pageMarker_;
};
