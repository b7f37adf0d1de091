#pragma once
// Tag 3, the beach couple: each figure cycles its poses when tapped, and only
// a tap on the boy's left hand or the girl's right hand gives the half-heart
// pose; both halves together win. The coconut falls on the girl and loses.
#include <array>
#include <string>

#include "GameScene.h"

class Level_7 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void update(float dt) override;

    // The hand spots, from the window centre.
    static inline const eng::Vec2 kBoyHand{-49, -41};
    static inline const eng::Vec2 kGirlHand{183, -57};
    static constexpr float kHandReach = 30;
    static constexpr int kHeartPose = 2;
    static constexpr intptr_t kCoconutFallen = 1;

    // The couple with their poses, and the props on the beach.
    struct Pieces {
        eng::RefPtr<eng::Sprite> boy, girl, boat, swimRing, starfish, starfish2, coconut;
        int boyPose = 0, girlPose = 0;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    // The touch strictly inside the box of half sizes dx, dy around point.
    bool isInside(eng::Touch* touch, const eng::Vec2& point, float dx, float dy) const;
    // A tap on the boy or the girl (off the hand spots) turns them between poses 0 and 1.
    void cyclePose(eng::Sprite* figure, int& pose, const std::array<const char*, 3>& frames);
    void dropCoconut();
    void jump(eng::Sprite* prop);
    void touchGirl();
    void showHeart();

    Pieces pieces_;
};
