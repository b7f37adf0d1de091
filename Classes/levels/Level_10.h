#pragma once
// Tag 10, the sunglasses: tap the boy to make him look up, then pull his
// sunglasses off to win; throwing the ball, the crab or the tortoise at the
// girl makes her cry and loses.
#include <string>

#include "GameScene.h"

class Level_10 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // The boy with his sunglasses, the girl and her pose, and what can be thrown at her.
    struct Pieces {
        eng::RefPtr<eng::Sprite> boy, sunglasses, heartEyes, girl;
        eng::RefPtr<eng::Sprite> ball, crab, tortoise, cloud;
        int girlPose = 0;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void lookDown();
    void girlCry();

    Pieces pieces_;
    std::string girlFrames_[4];
};
