/*
 * Keeps a 5 x 5 board of picture numbers with the sprites that show them, and compares the numbers
 * with targets_ to find the win. A touch going down steps a loose tile; the touch going up counts
 * the matches, so the last step is already included. The tile index ties these together: it is the
 * place in each board array, the sprite's tag and what isFixed() looks up.
 */
#include "Level_8.h"

#include <algorithm>

#include "Utils.h"
#include "VoiceUtil.h"

namespace {
constexpr int kHeartZ = 7;

std::string pictureFrame(int picture) {
    return Utils::frameName("p_%d.png", picture);
}
}  // namespace

bool Level_8::init() {
    if (!GameScene::init()) return false;
    limitTimeExtra = 8;
    return true;
}

bool Level_8::isFixed(int index) {
    return std::find(kFixed.begin(), kFixed.end(), index) != kFixed.end();
}

// Rows run downwards from (-316, 186) off the centre; tile 14, in row 2 and column 4, lands at
// (292, -2).
eng::Vec2 Level_8::getRelativePoint(int row, int column) const {
    return center() + eng::Vec2(-26, -10) + eng::Vec2(-290, 196) + eng::Vec2(152.0f * column, -94.0f * row);
}

// ---- set-up -------------------------------------------------------------------

void Level_8::initScene() {
    addActor("bg.png", center());

    targets_ = kTargets;
    pieces_.pictures.fill(0);
    // Fixed tiles keep picture 0, a number that no target asks for.
    for (int index : kLooseTiles) pieces_.pictures[index] = static_cast<int>(eng::lrand48Next() % kPictures);

    for (int row = 0; row < kColumns; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int index = row * kColumns + column;
            eng::Sprite* tile = eng::Sprite::createWithSpriteFrameName(pictureFrame(pieces_.pictures[index]));
            tile->setPosition(getRelativePoint(row, column));
            addChild(tile, 0, index);
            pieces_.tiles[index] = tile;
        }
}

// ---- input ----------------------------------------------------------------------

bool Level_8::onTouchBegan(eng::Touch* touch) {
    if (!GameScene::onTouchBegan(touch)) return false;
    const eng::Vec2 p = convertTouchToNodeSpace(touch);
    for (int index = 0; index < kTiles; ++index) {
        eng::Sprite* tile = pieces_.tiles[index];
        if (!tile->boundingBox().containsPoint(p)) continue;
        VoiceUtil::playEffect("pic_arrive.mp3");
        if (isFixed(tile->getTag())) continue;
        // Picture 8 is followed by 0, so a tile one step past its target needs eight more taps.
        pieces_.pictures[index] = (pieces_.pictures[index] + 1) % kPictures;
        tile->setDisplayFrame(
            eng::SpriteFrameCache::shared().spriteFrameByName(pictureFrame(pieces_.pictures[index])));
    }
    return true;
}

// Fixed tiles carry the target -1 and are left out, so the count can reach kLoose, 10, at most.
int Level_8::matching() const {
    int n = 0;
    for (int index = 0; index < kTiles; ++index)
        n += targets_[index] != -1 && pieces_.pictures[index] == targets_[index];
    return n;
}

void Level_8::onTouchEnded(eng::Touch*) {
    if (matching() != kLoose || !win()) return;
    VoiceUtil::playEffect("common_cheer.mp3");
    stopTouchAndCountdown();
    runAction(eng::CallFunc::create([this] { showHeart(); }));
}

// ---- endings ----------------------------------------------------------------------

void Level_8::showHeart() {
    // The callback reads pieces_.heart when it runs, because the heart doesn't exist yet when the
    // lambda is built.
    pieces_.heart = GameScene::showHeart({.frame = "heart.png",
                                          .position = center() + eng::Vec2(-10, -10),
                                          .z = kHeartZ,
                                          .delay = 0.625f,
                                          .fillSeconds = 3.0f,
                                          .thenSteps = heartbeat(),
                                          .done = [this] { gameWin(pieces_.heart, "Level_8,win_Text_1"); }});
}
