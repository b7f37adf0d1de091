#pragma once
// Tag 8, the soap bubbles: a boy and a girl on rocking carousel horses blow a
// bubble each when their horse is tapped; two bubbles that touch while both
// float merge into the heart. The countdown loses.
#include "GameScene.h"

class Level_11 : public GameScene {
public:
    void initScene() override;
    void onTouchEnded(eng::Touch* touch) override;
    void update(float dt) override;

    static constexpr int kLeftSide = 1, kRightSide = 2;

    // The two horses with their riders and bubbles, and how far each bubble is.
    struct Pieces {
        eng::RefPtr<eng::Sprite> leftHorse, rightHorse;
        eng::RefPtr<eng::Sprite> boy, girl;
        eng::RefPtr<eng::Sprite> leftBubble, rightBubble;
        bool leftBusy = false, rightBusy = false;
        bool leftPopped = false, rightPopped = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    struct Side {
        eng::Sprite* rider;
        eng::Sprite* bubble;
        bool* busy;
        bool* popped;
        const char* restFrame;
        const char* blowFrames[2];
    };
    void blow(const Side& side, void (Level_11::*then)());
    void floatBubble(eng::Sprite* bubble, const eng::Vec2& end, const eng::Vec2& control2, int side,
                     void (Level_11::*reset)());
    void resetSide(const Side& side, const eng::Vec2& home);
    Side leftSide();
    Side rightSide();
    void showBubbleLeft();
    void showBubbleRight();
    void playBrokenEffect(eng::Node* node, int side);
    void bubbleLeftCallBack();
    void bubbleRightCallBack();
    void showHeart();

    Pieces pieces_;
};
