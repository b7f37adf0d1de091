/*
 * Lets one finger drag photo tiles between the cells of a board and wins when the occupied cells
 * form a heart. A touch lifts a tile and frees its cell, moves carry it, and release, cancellation
 * or leaving the play area all lead to touchEndResult, which settles the tile and checks the
 * shape. The board flags and each resting tile's tag (row * 5 + column) describe the same layout
 * and have to change together.
 */
#include "Level_16.h"

#include <cmath>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr int kTileZ = 1, kLiftedZ = 2, kHeartZ = 2;
// The play area around the board, open at its borders.
constexpr float kAreaLeft = 208, kAreaRight = 248, kAreaHalfHeight = 225;
}  // namespace

eng::Vec2 Level_16::getRelativePoint(int row, int column) const {
    // Row 0 is at the top, as y falls with the row. Row 2, column 2 lies at (18, -3) from the
    // centre.
    return center() + eng::Vec2(-168 + 93.0f * column, 185 - 94.0f * row);
}

// ---- set-up -------------------------------------------------------------------

void Level_16::initScene() {
    eng::Sprite* background = eng::Sprite::createWithSpriteFrameName("bg_puzzle.png");
    background->setPosition(center());
    addChild(background);

    for (int k = 1; k <= kTiles; ++k) {
        // Frames count from 1 and cells from 0, so the ten tiles fill the top two rows: tile 7
        // goes to row 1, column 1, with tag 6.
        const int row = (k - 1) / kSize, column = (k - 1) % kSize;
        eng::Sprite* tile = eng::Sprite::createWithSpriteFrameName(Utils::frameName("photo16_%d.png", k));
        tile->setPosition(getRelativePoint(row, column));
        addChild(tile, kTileZ, k - 1);
        eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("frame16.png");
        // A child's position counts from its parent's lower left corner, so half the size centres
        // the frame.
        frame->setPosition(eng::Vec2(tile->getContentSize().width / 2, tile->getContentSize().height / 2));
        tile->addChild(frame);
        pieces_.tiles.push_back(tile);
        pieces_.board[row][column] = true;
    }
}

// ---- dragging -------------------------------------------------------------------------

bool Level_16::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    // Further fingers are claimed but ignored while a tile is held.
    if (pieces_.held) return true;

    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    heldTouch_ = touch;
    eng::Sprite* picked = nullptr;
    for (auto& tile : pieces_.tiles) {
        reorderChild(tile, kLiftedZ);
        if (tile->boundingBox().containsPoint(p)) {
            picked = tile;
            break;
        }
    }
    if (!picked) return true;

    pieces_.heldTile = picked;
    pieces_.held = true;
    homeRow_ = picked->getTag() / kSize;
    homeColumn_ = picked->getTag() % kSize;
    // The tile's own cell is freed, so it can be dropped back there like on any empty cell.
    pieces_.board[homeRow_][homeColumn_] = false;
    return true;
}

void Level_16::onTouchMoved(eng::Touch* touch) {
    if (!pieces_.held || touch != heldTouch_.get()) return;
    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    const eng::Vec2 c = center();
    const bool inside = c.x - kAreaLeft < p.x && p.x < c.x + kAreaRight && c.y - kAreaHalfHeight < p.y &&
                        p.y < c.y + kAreaHalfHeight;
    const bool outside = p.x > c.x + kAreaRight || p.x < c.x - kAreaLeft || p.y > c.y + kAreaHalfHeight ||
                         p.y < c.y - kAreaHalfHeight;
    if (inside) pieces_.heldTile->setPosition(p);
    // Crossing the border counts as letting go: the tile is judged at its last position inside,
    // and later moves find nothing held.
    if (outside) touchEndResult();
}

void Level_16::onTouchEnded(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return;
    if (pieces_.held && touch == heldTouch_.get()) touchEndResult();
}

void Level_16::onTouchCancelled(eng::Touch* touch) {
    // A cancelled touch must settle the tile too, or held would stay set and block later drags.
    if (pieces_.held && touch == heldTouch_.get()) touchEndResult();
}

void Level_16::touchEndResult() {
    VoiceUtil::playEffect("pic_arrive.mp3");
    bool placed = false;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const eng::Vec2 cell = getRelativePoint(row, column);
            const eng::Vec2 at = pieces_.heldTile->getPosition();
            // The snap ranges are about half the cell pitch of 93 by 94. A tile at (50, 5) from
            // the centre is 32 and 8 away from row 2, column 2 and, if that cell is free, takes it
            // with tag 12.
            if (std::fabs(cell.x - at.x) <= kSnapX && std::fabs(cell.y - at.y) <= kSnapY &&
                !pieces_.board[row][column]) {
                pieces_.heldTile->setPosition(cell);
                pieces_.heldTile->setTag(row * kSize + column);
                pieces_.board[row][column] = true;
                placed = true;
                break;
            }
        }
        for (auto& tile : pieces_.tiles) reorderChild(tile, kTileZ);
    }
    // A drop on a taken cell or outside the snap ranges sends the tile back to the cell freed at
    // pick-up.
    if (!placed) {
        pieces_.heldTile->setPosition(getRelativePoint(homeRow_, homeColumn_));
        pieces_.heldTile->setTag(homeRow_ * kSize + homeColumn_);
        pieces_.board[homeRow_][homeColumn_] = true;
    }

    bool heart = true;
    // Ten tiles and ten heart cells mean that a full heart leaves no tile elsewhere; which tile
    // fills which cell does not matter. Cell 22 is row 4, column 2.
    for (int cell : kHeartCells) heart = heart && pieces_.board[cell / kSize][cell % kSize];
    if (heart && win()) {
        stopTouchAndCountdown();
        showHeart();
    }

    // Cleared last, because the steps above still read the held tile.
    pieces_.held = false;
    pieces_.heldTile = nullptr;
    heldTouch_ = nullptr;
}

// ---- endings ----------------------------------------------------------------------

void Level_16::showHeart() {
    VoiceUtil::playBackgroundMusic("common_cheer.mp3", false);
    GameScene::showHeart({.frame = "heart16.png",
                          .position = center() + eng::Vec2(14, 0),
                          .z = kHeartZ,
                          .thenSteps = shrinkAndGrow(0.5f, 1.0f, 0.6f),
                          .done = [this] { gameWinAnimation(); }});
}
