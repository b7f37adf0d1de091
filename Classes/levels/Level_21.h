#pragma once
// Tag 12, three envelopes: after a caption the envelopes lie shuffled; the one
// tapped opens in the middle and four swipes unfold it. The right letter wins,
// either wrong one makes the couple fight.
#include "GameScene.h"

class Level_21 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override { touchEnd(touch); }
    void onTouchCancelled(eng::Touch* touch) override { touchEnd(touch); }

    void showColorLayer(eng::Sprite* letter);
    void touchEnd(eng::Touch* touch);
    void moveRightChangFrame(eng::Touch* touch);
    void moveWoringChangFrame(eng::Touch* touch);
    void showHeart();
    void showWoring();

    // The envelope of a tag: 0 and 1 are wrong, 2 is right.
    eng::Sprite* getLetter(int tag) const;
    eng::Sprite* getOpenedLetter() const { return openedLetter_; }
    bool isChosen() const { return chosen_; }
    bool isDragging() const { return dragging_; }
    int getUnfoldStage() const { return unfoldStage_; }
    int getChosenTag() const { return chosenTag_; }

    static constexpr int kRightTag = 2;
    static constexpr int kLastStage = 5;
    static constexpr float kSwipe = 45;           // points in either direction
    static constexpr float kSwipeMargin = 0.21f;  // of the letter's width, each side
    static constexpr float kCaptionSeconds = 1.8f;

private:
    // Counts a swipe of the letter whose frames are named by `kind` ("right" or
    // "wrong"); the last stage runs `ending`.
    void countSwipe(eng::Touch* touch, const char* kind, void (Level_21::*ending)());

    eng::RefPtr<eng::Array> letters_;
    eng::RefPtr<eng::Sprite> openedLetter_;
    eng::Vec2 dragStart_;
    eng::Touch* dragTouch_ = nullptr;  // identity only; the dispatcher owns it
    bool dragging_ = false;
    bool chosen_ = false;
    int unfoldStage_ = 2;
    int chosenTag_ = 3;
};
