#pragma once
// Tag 16, the photo rope: two fingers pulled apart sideways four times stretch
// the slack rope straight; touching one of the swinging photos drops it.
#include "GameScene.h"

class Level_23 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override { onTouchesEnded(touches); }

    static constexpr int kStretched = 5;
    // How far (points) the right-hand finger must move right, and the most the
    // left-hand one may.
    static constexpr float kPull = 50;
    static constexpr int kWarningTag = 30;

    // The slack rope and the five swinging photos, and how far two fingers have stretched it.
    struct Pieces {
        eng::RefPtr<eng::Array> photos;
        eng::RefPtr<eng::Sprite> rope;
        int ropeStage = 1;
        bool stretching = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    // The photo under the point, or null.
    eng::Sprite* photoAt(const eng::Vec2& p) const;
    void dropPhoto(eng::Sprite* photo);
    void pull(eng::Touch* touch);
    void showHeart();

    Pieces pieces_;
    eng::RefPtr<eng::Touch> firstTouch_;
    eng::RefPtr<eng::Touch> secondTouch_;
    eng::Vec2 firstPoint_, secondPoint_;
    bool firstIsLeft_ = true;
};
