#pragma once
// Tag 11, pinch to zoom out: the seaside picture starts enlarged; pinching it
// small enough shows the heart drawn in the sand. Tapping the guide board or
// the heart sign loses.
#include "GameScene.h"

class Level_19 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override { onTouchesEnded(touches); }

    static constexpr float kStartZoom = 1.23f;
    static constexpr float kSmallestZoom = 0.7f;
    static constexpr float kWinningZoom = 0.8368f;
    // B: the anchor of the scene's layout, in the picture's own (unscaled) space.
    static constexpr float kAnchorX = 1000, kAnchorY = 478;
    static constexpr int kHeartTag = 27;

    // The picture with its figures, the snow over it, and the pinch so far.
    struct Pieces {
        eng::RefPtr<eng::Sprite> background, person, guideBoard, heartSign;
        eng::RefPtr<eng::ParticleSystem> snow;
        float pinchDistance = 1.0f;
        float zoom = kStartZoom;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void showSnow();
    void showHeart();
    void drawHear();

    Pieces pieces_;
    eng::RefPtr<eng::SpriteBatchNode> extraBatch_;
};
