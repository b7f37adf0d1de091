#pragma once
// Tag 13, the mirror: the heart hides in a room and shows only in the hand
// mirror held on one spot left of the middle; tapping it then wins. The doll
// and the chair lose; the shoes only shuffle aside.
#include "GameScene.h"

class Level_9 : public GameScene {
public:
    void initScene() override;
    void movePlacesBy(float dx) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void update(float dt) override;

    // The spot the mirror shows the heart on.
    eng::Vec2 getTarget() const;

    static constexpr float kTolerance = 20;
    static constexpr float kShoesReach = 100;

    // The room's things, where the mirror and the shoes start, and whether the heart shows.
    struct Pieces {
        eng::RefPtr<eng::Sprite> chair, mirror, flower, doll, shoes, heart, crying;
        eng::Vec2 mirrorHome, shoesHome;
        bool heartShown = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    // The sprite's position strictly within dx, dy of the point.
    static bool isInside(eng::Node* sprite, const eng::Vec2& point, float dx, float dy);
    void celebrate();
    void loseWithTears();
    void cry();

    Pieces pieces_;
};
