#pragma once
// Tag 9, the heart puzzle: ten photo tiles on a 5 x 5 board, dragged from cell
// to cell; when they outline a heart the level is won. The countdown loses.
#include <vector>

#include "GameScene.h"

class Level_16 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    static constexpr int kSize = 5, kTiles = 10;
    static constexpr float kSnapX = 46, kSnapY = 47;
    static constexpr int kHeartCells[kTiles] = {1, 3, 5, 7, 9, 10, 14, 16, 18, 22};

    // The tiles in the order they were made, the board's taken cells
    // ([row][column]) and the tile a finger holds.
    struct Pieces {
        std::vector<eng::RefPtr<eng::Sprite>> tiles;
        bool board[kSize][kSize] = {};
        bool held = false;
        eng::RefPtr<eng::Sprite> heldTile;  // null unless held
    };
    const Pieces& pieces() const { return pieces_; }

private:
    eng::Vec2 getRelativePoint(int row, int column) const;
    void touchEndResult();
    void showHeart();

    Pieces pieces_;
    eng::RefPtr<eng::Touch> heldTouch_;  // retained: a new finger at a freed one's address is not it
    int homeRow_ = 0, homeColumn_ = 0;
};
