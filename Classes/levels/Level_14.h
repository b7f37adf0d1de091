#pragma once
// Tag 1, the hourglass: turn the device over and let the sand run until the
// heart in the glass has shown for a while; tapping the glass twice breaks it.
#include "GameScene.h"

class Level_14 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void didAccelerate(const eng::Acceleration& a) override;
    void update(float dt) override;

    static constexpr int kGlassTag = 10;
    static constexpr int kCrackTag = 20;
    static constexpr int kHeartFillTag = 33;
    static constexpr double kTurnThreshold = 0.96;  // samples are doubles: compare as one
    static constexpr float kHeartSecondsToWin = 1.7f;

    // The sand and the heart in the glass, which way up it stands, how long the
    // heart has shown and how often the glass was tapped.
    struct Pieces {
        eng::RefPtr<eng::Sprite> sand, heart;
        bool upright = true;
        float heartTime = 0;
        int glassTaps = 0;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    bool judgeCurrentFrame(eng::Sprite* sprite, const std::string& frameName) const;
    // The sand animation towards the settled frame of the new orientation; the
    // caller runs it on the sand.
    eng::Action* forwardAnimate();
    eng::Action* backwardAnimate();
    // The sand frames of the orientation from the one holding as much sand as
    // the sprite shows now, through the settled frame 5.
    eng::Action* sandRunInto(const char* fromPattern, const char* toPattern);
    void breakGlass();
    void showHeart();

    Pieces pieces_;
};
