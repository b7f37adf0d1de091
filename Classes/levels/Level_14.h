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

    virtual eng::Sprite* getSand() const { return sand_; }
    virtual void setSand(eng::Sprite* v) { sand_ = v; }
    virtual eng::Sprite* getHeart() const { return heart_; }
    virtual void setHeart(eng::Sprite* v) { heart_ = v; }

    bool judgeCurrentFrame(eng::Sprite* sprite, const std::string& frameName) const;
    // The sand animation towards the settled frame of the new orientation; the
    // caller runs it on the sand.
    eng::Action* forwardAnimate();
    eng::Action* backwardAnimate();
    void showHeart();

    bool isUpright() const { return upright_; }
    float getHeartTime() const { return heartTime_; }
    int getGlassTaps() const { return glassTaps_; }

    static constexpr int kGlassTag = 10;
    static constexpr int kCrackTag = 20;
    static constexpr int kHeartFillTag = 33;
    static constexpr double kTurnThreshold = 0.96;  // samples are doubles: compare as one
    static constexpr float kHeartSecondsToWin = 1.7f;

private:
    // The sand frames of the orientation from the one holding as much sand as
    // the sprite shows now, through the settled frame 5.
    eng::Action* sandRunInto(const char* fromPattern, const char* toPattern);
    void breakGlass();

    eng::RefPtr<eng::Sprite> sand_;
    eng::RefPtr<eng::Sprite> heart_;
    bool upright_ = true;
    float heartTime_ = 0;
    int glassTaps_ = 0;
};
