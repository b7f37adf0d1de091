#pragma once
// Tag 2, the spinning dial: stop it with a tap while the arrow on its rim
// points into the narrow winning band; three misses lose.
#include "GameScene.h"

class Level_1 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;

    static constexpr int kChances = 3;
    static constexpr int kHeartTag = 20;
    // Dial angles (degrees, whole, reduced by 360) at which the arrow hits.
    static constexpr int kBandFrom = 124;
    static constexpr int kBandTo = 142;
    static constexpr float kSecondsPerTurn = 2.0f;

    // Whether a dial stopped at that rotation has the arrow in the band.
    static bool isHitAngle(float rotation);

    // The dial with the arrow on its rim, and the chances left on the sign.
    struct Pieces {
        eng::RefPtr<eng::Sprite> dial, pointer;
        eng::RefPtr<eng::LabelTTF> chancesLabel;
        int misses = 0;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void starCircleAnimation();
    void stopCircleAnimation();
    void judgeResult();
    void showHeart();

    Pieces pieces_;
};
