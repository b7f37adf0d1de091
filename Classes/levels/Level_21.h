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
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override { onTouchEnded(touch); }

    // The envelope of a tag: 0 and 1 are wrong, 2 is right.
    eng::Sprite* getLetter(int tag) const;

    static constexpr int kRightTag = 2;
    static constexpr int kLastStage = 5;
    static constexpr float kSwipe = 45;           // points in either direction
    static constexpr float kSwipeMargin = 0.21f;  // of the letter's width, each side
    static constexpr float kCaptionSeconds = 1.8f;

    // The three envelopes, the one chosen and opened, and how far it is unfolded.
    struct Pieces {
        eng::RefPtr<eng::Array> letters;  // by tag
        eng::RefPtr<eng::Sprite> openedLetter;
        bool chosen = false, dragging = false;
        int unfoldStage = 2;  // the frame the next swipe shows
        int chosenTag = 3;    // none yet
    };
    // The moving swipe cue on the opened letter, or null once it is unfolded.
    eng::Node* swipeCue() const { return swipeCue_; }
    const Pieces& pieces() const { return pieces_; }

private:
    void showColorLayer(eng::Sprite* letter);
    void moveRightChangFrame(eng::Touch* touch);
    void moveWoringChangFrame(eng::Touch* touch);
    // Counts a swipe of the letter whose frames are named by `kind` ("right" or
    // "wrong"); the last stage runs `ending`.
    void countSwipe(eng::Touch* touch, const char* kind, void (Level_21::*ending)());
    void showHeart();
    void showWoring();
    void showCouple(const eng::Vec2& at, const char* front);
    // A fingertip gliding up chevrons on the opened letter, until it is unfolded.
    void showSwipeCue(eng::Sprite* letter);
    void hideSwipeCue();

    Pieces pieces_;
    eng::RefPtr<eng::Node> swipeCue_;
    eng::Vec2 dragStart_;
    eng::TouchIdentity dragTouch_;
};
