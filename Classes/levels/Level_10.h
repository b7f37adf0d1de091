#pragma once
// Tag 10, the sunglasses: tap the boy to make him look up, then pull his
// sunglasses off to win; throwing the ball, the crab or the tortoise at the
// girl makes her cry and loses.
#include <string>

#include "GameScene.h"

class Level_10 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    void girlCry();

    eng::Sprite* getBoy() const { return boy_; }
    eng::Sprite* getSunglasses() const { return sunglasses_; }
    eng::Sprite* getHeartEyes() const { return heartEyes_; }
    eng::Sprite* getGirl() const { return girl_; }
    eng::Sprite* getBall() const { return ball_; }
    eng::Sprite* getCrab() const { return crab_; }
    eng::Sprite* getTortoise() const { return tortoise_; }
    int getGirlPose() const { return girlPose_; }

private:
    void lookDown();

    eng::RefPtr<eng::Sprite> boy_, sunglasses_, heartEyes_, girl_;
    eng::RefPtr<eng::Sprite> ball_, crab_, tortoise_, cloud_;
    std::string girlFrames_[4];
    int girlPose_ = 0;
};
