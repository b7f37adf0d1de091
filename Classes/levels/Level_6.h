#pragma once
// Tag 6, the moon in the lake: drag the moon down onto its reflection to show
// the heart. Tapping the house, the bird or the rabbit loses, each with its
// own little catastrophe.
#include <string>

#include "GameScene.h"

class Level_6 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    void movePlacesBy(float dx) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void update(float dt) override;

    static constexpr int kDroppingTag = 1;
    static constexpr intptr_t kMarked = 1;

    // The moon in the sky and in the lake, the house with its smoke, the flower, the bird and the rabbit.
    struct Pieces {
        eng::RefPtr<eng::Sprite> skyMoon, lakeMoon, house, rabbit, flower, bird, smoke, rabbitShown;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    // The open box around the reflection where a dropped moon wins.
    bool inLake(const eng::Vec2& p) const;
    void houseLoss();
    void birdLoss();
    void rabbitLoss();
    void gray();
    void moonDisappear();
    void boom();
    void houseShake();
    void showHeart();

    Pieces pieces_;
    eng::Vec2 skyMoonHome_, lakeMoonHome_;
};
