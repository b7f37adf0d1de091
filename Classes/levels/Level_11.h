#pragma once
// Tag 8, the soap bubbles: a boy and a girl on rocking carousel horses blow a
// bubble each when their horse is tapped; two bubbles that touch while both
// float merge into the heart. The countdown loses.
#include "GameScene.h"

class Level_11 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void update(float dt) override;

    void showBubbleLeft();
    void showBubbleRight();
    void playBrokenEffect(eng::Node* node, int side);
    void bubbleLeftCallBack();
    void bubbleRightCallBack();
    void showHeart();

    eng::Sprite* getLeftHorse() const { return leftHorse_; }
    eng::Sprite* getRightHorse() const { return rightHorse_; }
    eng::Sprite* getBoy() const { return boy_; }
    eng::Sprite* getGirl() const { return girl_; }
    eng::Sprite* getLeftBubble() const { return leftBubble_; }
    eng::Sprite* getRightBubble() const { return rightBubble_; }
    bool isLeftBusy() const { return leftBusy_; }
    bool isRightBusy() const { return rightBusy_; }
    bool isLeftPopped() const { return leftPopped_; }
    bool isRightPopped() const { return rightPopped_; }

    static constexpr int kLeftSide = 1, kRightSide = 2;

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

    eng::RefPtr<eng::Sprite> leftHorse_, rightHorse_;
    eng::RefPtr<eng::Sprite> boy_, girl_;
    eng::RefPtr<eng::Sprite> leftBubble_, rightBubble_;
    bool leftBusy_ = false, rightBusy_ = false;
    bool leftPopped_ = false, rightPopped_ = false;
};
