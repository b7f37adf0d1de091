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
    void onTouchesEnded(const eng::TouchSet& touches) override { touchEnd(touches); }
    void onTouchesCancelled(const eng::TouchSet& touches) override { touchEnd(touches); }
    void touchEnd(const eng::TouchSet& touches);

    void showHeart();

    eng::Array* getPhotos() const { return photos_; }
    eng::Sprite* getRope() const { return rope_; }
    int getRopeStage() const { return ropeStage_; }
    bool isStretching() const { return stretching_; }

    static constexpr int kStretched = 5;
    // How far (points) the right-hand finger must move right, and the most the
    // left-hand one may.
    static constexpr float kPull = 50;
    static constexpr int kWarningTag = 30;

private:
    // The photo under the point, or null.
    eng::Sprite* photoAt(const eng::Vec2& p) const;
    void dropPhoto(eng::Sprite* photo);
    void pull(eng::Touch* touch);

    eng::RefPtr<eng::Array> photos_;
    eng::RefPtr<eng::Sprite> rope_;
    eng::RefPtr<eng::Touch> firstTouch_;
    eng::RefPtr<eng::Touch> secondTouch_;
    eng::Vec2 firstPoint_, secondPoint_;
    bool firstIsLeft_ = true;
    bool stretching_ = false;
    int ropeStage_ = 1;
};
