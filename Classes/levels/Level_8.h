#pragma once
// Tag 20, picture tiles: a 5 x 5 board; each tap steps a tile to its next of
// nine pictures. When the ten loose tiles all show their pieces the outline of
// a heart is whole and the level is won, within the countdown plus 8 s.
#include <array>

#include "GameScene.h"

class Level_8 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    static bool isFixed(int index);

    static constexpr int kTiles = 25, kColumns = 5, kPictures = 9, kLoose = 10;
    static constexpr std::array<int, kTiles> kTargets = {-1, 1, -1, 1, -1, 2, -1, 3,  -1, 4, 5,  -1, -1,
                                                         -1, 6, -1, 7, -1, 8, -1, -1, -1, 3, -1, -1};
    static constexpr std::array<int, 15> kFixed = {0, 2, 4, 6, 8, 11, 12, 13, 15, 17, 19, 20, 21, 23, 24};
    static constexpr std::array<int, kLoose> kLooseTiles = {1, 3, 5, 7, 9, 10, 14, 16, 18, 22};

    // The board's tiles, row by row, with the picture each shows; the heart once won.
    struct Pieces {
        std::array<eng::RefPtr<eng::Sprite>, kTiles> tiles;
        std::array<int, kTiles> pictures{};
        eng::RefPtr<eng::ProgressTimer> heart;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    eng::Vec2 getRelativePoint(int row, int column) const;
    int matching() const;
    void showHeart();

    Pieces pieces_;
    std::array<int, kTiles> targets_{};
};
