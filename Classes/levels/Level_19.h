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
    void onTouchesEnded(const eng::TouchSet& touches) override { touchEnd(touches); }
    void onTouchesCancelled(const eng::TouchSet& touches) override { touchEnd(touches); }

    void showSnow();
    void touchEnd(const eng::TouchSet& touches);
    void showHeart();
    void drawHear();

    eng::Sprite* getBackground() const { return background_; }
    eng::Sprite* getPerson() const { return person_; }
    eng::Sprite* getGuideBoard() const { return guideBoard_; }
    eng::Sprite* getHeartSign() const { return heartSign_; }
    eng::ParticleSystem* getSnow() const { return snow_; }
    float getZoom() const { return zoom_; }
    float getPinchDistance() const { return pinchDistance_; }

    static constexpr float kStartZoom = 1.23f;
    static constexpr float kSmallestZoom = 0.7f;
    static constexpr float kWinningZoom = 0.8368f;
    // B: the anchor of the scene's layout, in the picture's own (unscaled) space.
    static constexpr float kAnchorX = 1000, kAnchorY = 478;
    static constexpr int kHeartTag = 27;

private:
    eng::RefPtr<eng::SpriteBatchNode> extraBatch_;
    eng::RefPtr<eng::Sprite> background_;
    eng::RefPtr<eng::Sprite> person_;
    eng::RefPtr<eng::Sprite> guideBoard_;
    eng::RefPtr<eng::Sprite> heartSign_;
    eng::RefPtr<eng::ParticleSystem> snow_;
    float pinchDistance_ = 1.0f;
    float zoom_ = kStartZoom;
};
