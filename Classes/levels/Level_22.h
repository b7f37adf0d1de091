#pragma once
// Tag 14, the claw machine: the claw travels over six dolls and the one button
// drops it. Only a drop in the narrow gap between the fourth and the fifth doll
// lifts both and wins; any other drop loses.
#include "GameScene.h"

class Level_22 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    void update(float dt) override;

    void createBaby();
    void dotAnimation();
    void clampMoving();
    void clickItem(eng::Ref* sender);
    void judgeSet();
    void clampMoveBack();
    void clampBackCallBack();
    void showLayer();
    void showHeart();
    void failure();
    void updateFrame();
    bool isSameWithClampFrame(const std::string& name) const;
    void changeClampHandFrame(const std::string& name);

    eng::Sprite* getClaw() const { return claw_; }
    eng::Sprite* getClawHand() const { return hand_; }
    eng::Sprite* getDoll(int k) const;  // 1..6
    eng::Sprite* getFirstCaught() const { return first_; }
    eng::Sprite* getSecondCaught() const { return second_; }
    bool isEndGame() const { return endGame_; }
    bool isReleased() const { return released_; }

    static constexpr int kLightTag = 10;
    static constexpr int kMenuTag = 30;
    static constexpr float kSpeed = 100;  // points a second
    // The winning drop, relative to the window's centre, both ends included.
    static constexpr float kWinFrom = 125, kWinTo = 140;

private:
    eng::Vec2 clawHome() const;

    bool endGame_ = false;
    unsigned moveSound_ = 0;
    eng::RefPtr<eng::Sprite> claw_, hand_;
    eng::RefPtr<eng::Array> dolls_;
    eng::RefPtr<eng::Sprite> first_, second_;
    float firstOffset_ = 0, secondOffset_ = 0;
    bool released_ = false;
};
