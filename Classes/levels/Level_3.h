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

    // How far the room reaches below the screen.
    static constexpr float kBelow = 317;
    static constexpr double kShakeY = 1.2, kShakeOther = 1.0;
    static constexpr float kSoundDrag = 10;

    // The tall room: the box on its hooks, the lamp and its dark, the heart the box leaves.
    struct Pieces {
        eng::RefPtr<eng::LayerColor> world, dark;
        eng::RefPtr<eng::Sprite> box, hook, hook2, lamp, heart;
        eng::RefPtr<eng::ProgressTimer> heartBar;
        bool heartFallen = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void broken();
    void turnBack();
    void hadFall();
    void showHeart();
    void moveToCenter();

    Pieces pieces_;
    float startY_ = 0;
};
