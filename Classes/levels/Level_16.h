#pragma once
// Tag 9, the heart puzzle: ten photo tiles on a 5 x 5 board, dragged from cell
// to cell; when they outline a heart the level is won. The countdown loses.
#include <vector>

#include "GameScene.h"

class Level_16 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    eng::Vec2 getRelativePoint(int row, int column) const;
    void touchEndResult();
    void showHeart();

    const std::vector<eng::RefPtr<eng::Sprite>>& getTiles() const { return tiles_; }
    bool isCellTaken(int row, int column) const { return board_[row][column]; }
    eng::Sprite* getHeldTile() const { return held_ ? heldTile_ : nullptr; }

    static constexpr int kSize = 5, kTiles = 10;
    static constexpr float kSnapX = 46, kSnapY = 47;
    static constexpr int kHeartCells[kTiles] = {1, 3, 5, 7, 9, 10, 14, 16, 18, 22};

private:
    bool board_[kSize][kSize] = {};
    std::vector<eng::RefPtr<eng::Sprite>> tiles_;
    bool held_ = false;
    eng::Sprite* heldTile_ = nullptr;
    eng::Touch* heldTouch_ = nullptr;
    int homeRow_ = 0, homeColumn_ = 0;
};
