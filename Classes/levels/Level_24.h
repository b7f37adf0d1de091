#pragma once
// Tag 22, the proposal: after a short dialogue the player swipes down in the
// middle of the screen (the boy kneels) and taps the boy: she says yes and a
// firework bursts. Tapping the girl at any time before that makes her run.
#include "GameScene.h"

class Level_24 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override { onTouchEnded(touch); }

    static constexpr int kDialogueTag = 10;
    static constexpr float kSwipeDistance = 200;
    // The middle band, relative to the window's centre line.
    static constexpr float kBandLeft = -175, kBandRight = 168;

    // The couple and their lines, and whether he has knelt.
    struct Pieces {
        eng::RefPtr<eng::Sprite> girl, boy;
        eng::RefPtr<eng::LabelTTF> dialogue;
        bool knelt = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    bool inBand(float x) const;
    // Shows line index (0..3), "talk_<index + 1>" of the text table (talk_0 opens), and
    // plays its voice instead of the last one.
    void textChange(int index);
    void showHeartBefore();
    void showHeart();

    Pieces pieces_;
    eng::RefPtr<eng::Touch> tracked_;  // the touch that may become the swipe
    eng::Vec2 swipeStart_;
    int talkSound_ = 0;
};
