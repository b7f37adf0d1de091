#pragma once
// Tag 22, the proposal: after a short dialogue the player swipes down in the
// middle of the screen (the boy kneels) and taps the boy: she says yes and a
// firework bursts. Tapping the girl at any time before that makes her run.
#include "GameScene.h"

class Level_24 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override { touchEnd(touch); }
    void onTouchCancelled(eng::Touch* touch) override { touchEnd(touch); }
    void touchEnd(eng::Touch* touch);

    // Shows line index (0..3) and plays its voice instead of the last one.
    void textChange(int index);
    void showHeartBefore();
    void showHeart();

    eng::Sprite* getGirl() const { return girl_; }
    eng::Sprite* getBoy() const { return boy_; }
    eng::LabelTTF* getDialogueLabel() const { return dialogue_; }
    bool isKnelt() const { return knelt_; }

    static constexpr int kDialogueTag = 10;
    static constexpr float kSwipeDistance = 200;
    // The middle band, relative to the window's centre line.
    static constexpr float kBandLeft = -175, kBandRight = 168;
    static const char* const kInitialLine;
    static const char* const kLines[4];

private:
    bool inBand(float x) const;

    eng::RefPtr<eng::Sprite> girl_;
    eng::RefPtr<eng::Sprite> boy_;
    eng::RefPtr<eng::LabelTTF> dialogue_;
    eng::RefPtr<eng::Touch> tracked_;  // the touch that may become the swipe
    eng::Vec2 swipeStart_;
    bool knelt_ = false;
    int talkSound_ = 0;
};
