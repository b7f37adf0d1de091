#pragma once
// Tag 7, the box on the hook: a room taller than the screen, dragged up and
// down. A hard shake knocks the box off its hooks into the lower part, where
// it leaves a heart to tap; tapping the lamp shorts it out and loses.
#include "GameScene.h"

class Level_3 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void didAccelerate(const eng::Acceleration& a) override;
    void update(float dt) override;

    void broken();
    void turnBack();
    void hadFall();
    void showHeart();
    void moveToCenter();

    eng::LayerColor* getWorld() const { return world_; }
    eng::LayerColor* getDarkOverlay() const { return dark_; }
    eng::Sprite* getBox() const { return box_; }
    eng::Sprite* getLamp() const { return lamp_; }
    eng::Sprite* getHeart() const { return heart_; }
    eng::ProgressTimer* getHeartBar() const { return heartBar_; }
    bool isHeartFallen() const { return heartFallen_; }

    // How far the room reaches below the screen.
    static constexpr float kBelow = 317;
    static constexpr double kShakeY = 1.2, kShakeOther = 1.0;
    static constexpr float kSoundDrag = 10;

private:
    eng::RefPtr<eng::LayerColor> world_;
    eng::RefPtr<eng::LayerColor> dark_;
    eng::RefPtr<eng::Sprite> box_;
    eng::RefPtr<eng::Sprite> hook_;
    eng::RefPtr<eng::Sprite> hook2_;
    eng::RefPtr<eng::Sprite> lamp_;
    eng::RefPtr<eng::Sprite> heart_;
    eng::RefPtr<eng::ProgressTimer> heartBar_;
    bool heartFallen_ = false;
    float startY_ = 0;
};
