#pragma once
// Tag 23, the grass: a couple hides behind two clumps of tall grass. Two
// fingers spreading apart part the grass and win; pulling one clump aside
// with a single finger disturbs the couple and loses.
#include "GameScene.h"

class Level_5 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    // One finger: grabbing and pulling a clump.
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    // Two fingers: the spread.
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override;

    // Clump states, kept in the sprite's user data.
    static constexpr intptr_t kFree = 1, kHeld = 2;
    static constexpr float kPullDistance = 100;
    static constexpr float kSpreadGain = 300;
    // Fingers above the centre line plus this do not count for the spread.
    static constexpr float kSpreadTop = 250;
    static constexpr int kHeartZ = 7;

    // The couple with his head and hand, the two clumps of grass, and whether two fingers spread.
    struct Pieces {
        eng::RefPtr<eng::Sprite> couple, head, hand, leftClump, rightClump;
        bool spreading = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void pull(eng::Sprite* pulled, eng::Sprite* other, float push);
    void shout();
    void partGrass();
    void showHeart();
    // Both the single- and the multi-touch input off.
    void stopInput();

    Pieces pieces_;
    eng::RefPtr<eng::Touch> first_, second_;
    eng::Vec2 firstStart_, secondStart_, firstEnd_, secondEnd_;
    eng::Vec2 leftStart_, rightStart_;
};
