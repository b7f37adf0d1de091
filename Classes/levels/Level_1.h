#pragma once
// Tag 2, the spinning dial: stop it with a tap while the arrow on its rim
// points into the narrow winning band; three misses lose.
#include "GameScene.h"

class Level_1 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;

    void starCircleAnimation();
    void stopCircleAnimation();
    void judgeResult();
    void showHeart();

    eng::Sprite* getDial() const { return dial_; }
    eng::Sprite* getPointer() const { return pointer_; }
    eng::LabelTTF* getChancesLabel() const { return chancesLabel_; }
    int getMisses() const { return misses_; }

    static constexpr int kChances = 3;
    static constexpr int kHeartTag = 20;
    // Dial angles (degrees, whole, reduced by 360) at which the arrow hits.
    static constexpr int kBandFrom = 124;
    static constexpr int kBandTo = 142;
    static constexpr float kSecondsPerTurn = 2.0f;

    // Whether a dial stopped at that rotation has the arrow in the band.
    static bool isHitAngle(float rotation);

private:
    eng::RefPtr<eng::Sprite> dial_;
    eng::RefPtr<eng::Sprite> pointer_;
    eng::RefPtr<eng::LabelTTF> chancesLabel_;
    int misses_ = 0;
};
