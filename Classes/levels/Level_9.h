#pragma once
// Tag 13, the mirror: the heart hides in a room and shows only in the hand
// mirror held on one spot left of the middle; tapping it then wins. The doll
// and the chair lose; the shoes only shuffle aside.
#include "GameScene.h"

class Level_9 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void update(float dt) override;

    // The sprite's position strictly within dx, dy of the point.
    static bool isInside(eng::Node* sprite, const eng::Vec2& point, float dx, float dy);
    void cry();

    eng::Sprite* getChair() const { return chair_; }
    eng::Sprite* getMirror() const { return mirror_; }
    eng::Sprite* getDoll() const { return doll_; }
    eng::Sprite* getShoes() const { return shoes_; }
    eng::Sprite* getHeart() const { return heart_; }
    eng::Sprite* getCryingFigure() const { return crying_; }
    const eng::Vec2& getMirrorHome() const { return mirrorHome_; }
    const eng::Vec2& getShoesHome() const { return shoesHome_; }
    eng::Vec2 getTarget() const;
    bool isHeartShown() const { return heartShown_; }

    static constexpr float kTolerance = 20;
    static constexpr float kShoesReach = 100;

private:
    void celebrate();
    void loseWithTears();

    eng::RefPtr<eng::Sprite> chair_, mirror_, flower_, doll_, shoes_, heart_, crying_;
    eng::Vec2 mirrorHome_, shoesHome_;
    bool heartShown_ = false;
};
