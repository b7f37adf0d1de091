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

    eng::Sprite* getDoll(int k) const;  // 1..6

    static constexpr int kLightTag = 10;
    static constexpr int kMenuTag = 30;
    static constexpr float kSpeed = 100;  // points a second
    // The winning drop, relative to the window's centre, both ends included.
    static constexpr float kWinFrom = 125, kWinTo = 140;

    // The claw with its hand over the six dolls, what it caught and where the drop stands.
    struct Pieces {
        eng::RefPtr<eng::Sprite> claw, hand;
        eng::RefPtr<eng::Array> dolls;  // doll k at k - 1
        eng::RefPtr<eng::Sprite> firstCaught, secondCaught;
        bool endGame = false, released = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    eng::Vec2 clawHome() const;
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

    Pieces pieces_;
    unsigned moveSound_ = 0;
    float firstOffset_ = 0, secondOffset_ = 0;
};
