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

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void update(float dt) override;

    void gray();
    void moonDisappear();
    void boom();
    void houseShake();
    void showHeart();

    eng::Sprite* getSkyMoon() const { return skyMoon_; }
    eng::Sprite* getLakeMoon() const { return lakeMoon_; }
    eng::Sprite* getHouse() const { return house_; }
    eng::Sprite* getRabbit() const { return rabbit_; }
    eng::Sprite* getRabbitShown() const { return rabbitShown_; }
    eng::Sprite* getBird() const { return bird_; }
    eng::Sprite* getSmoke() const { return smoke_; }
    const eng::Vec2& getSkyMoonHome() const { return skyMoonHome_; }
    // The open box around the reflection where a dropped moon wins.
    bool inLake(const eng::Vec2& p) const;

    static constexpr int kDroppingTag = 1;
    static constexpr intptr_t kMarked = 1;

private:
    void houseLoss();
    void birdLoss();
    void rabbitLoss();

    eng::RefPtr<eng::Sprite> skyMoon_, lakeMoon_, house_, rabbit_, flower_, bird_, smoke_, rabbitShown_;
    eng::Vec2 skyMoonHome_, lakeMoonHome_;
};
