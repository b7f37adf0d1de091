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

    void shout();
    void showHeart();

    eng::Sprite* getCouple() const { return couple_; }
    eng::Sprite* getHead() const { return head_; }
    eng::Sprite* getHand() const { return hand_; }
    eng::Sprite* getLeftClump() const { return leftClump_; }
    eng::Sprite* getRightClump() const { return rightClump_; }
    bool isSpreading() const { return spreading_; }

    // Clump states, kept in the sprite's user data.
    static constexpr intptr_t kFree = 1, kHeld = 2;
    static constexpr float kPullDistance = 100;
    static constexpr float kSpreadGain = 300;
    // Fingers above the centre line plus this do not count for the spread.
    static constexpr float kSpreadTop = 250;
    static constexpr int kHeartZ = 7;

private:
    void pull(eng::Sprite* pulled, eng::Sprite* other, float push);
    void partGrass();
    // Both the single- and the multi-touch input off.
    void stopInput();

    eng::RefPtr<eng::Touch> first_, second_;
    bool spreading_ = false;
    eng::Vec2 firstStart_, secondStart_, firstEnd_, secondEnd_;
    eng::Vec2 leftStart_, rightStart_;
    eng::RefPtr<eng::Sprite> couple_, head_, hand_, leftClump_, rightClump_;
};
