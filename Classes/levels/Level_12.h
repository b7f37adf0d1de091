#pragma once
// Tag 21, building blocks: drag the toy blocks so that blocks 2 and 3 stand on
// block 1, one at each end; tapping a cloud, the boy or the girl makes them cry.
#include <array>

#include "GameScene.h"

class Level_12 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    void update(float dt) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // Whether blocks 2 and 3 stand on block 1, one on each side.
    static bool isBuilt(eng::Vec2 block1, eng::Vec2 block2, eng::Vec2 block3);

    static constexpr int kHeld = 1, kFree = 0;

    // The children, the six blocks and three clouds (block k at k - 1), and the heart once built.
    struct Pieces {
        eng::RefPtr<eng::Sprite> boy, girl;
        std::array<eng::RefPtr<eng::Sprite>, 6> blocks;
        std::array<eng::RefPtr<eng::Sprite>, 3> clouds;
        eng::RefPtr<eng::ProgressTimer> heart;
    };
    const Pieces& pieces() const { return pieces_; }
    // Block 1..6.
    eng::Sprite* getBlock(int k) const { return pieces_.blocks[k - 1]; }

private:
    eng::Sprite* addBlock(int k, const eng::Vec2& at);
    // The area a block may be dragged in, edges included.
    bool staysInside(eng::Sprite* block, const eng::Vec2& to) const;
    void screem();
    void showHeart();

    Pieces pieces_;
    // Hit-test order: block 6 first, block 1 last.
    eng::RefPtr<eng::Array> hitOrder_;
};
