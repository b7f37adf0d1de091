#pragma once
// Tag 15, the garden: drag the seed into the pot, slide the cloud off the sun
// and water the pot with the leftmost can; the other two cans only raise steam
// and a ghost.
#include "GameScene.h"

class Level_20 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override { touchEnd(touch); }
    void onTouchCancelled(eng::Touch* touch) override { touchEnd(touch); }
    void update(float dt) override;

    void canAnimation(bool correct);
    void rightCallBack();
    void canCallBack();
    void touchEnd(eng::Touch* touch);

    eng::Sprite* getCorrectCan() const { return correctCan_; }
    eng::Sprite* getMiddleCan() const { return middleCan_; }
    eng::Sprite* getRightmostCan() const { return rightmostCan_; }
    eng::Sprite* getSunFace() const { return sunFace_; }
    eng::Sprite* getCloud() const { return cloud_; }
    eng::Sprite* getSeed() const { return seed_; }
    bool isPouring() const { return pouring_; }
    bool isPlanted() const { return planted_; }
    bool isWatered() const { return watered_; }
    bool isSunShining() const { return sunShining_; }
    bool isDragging() const { return dragging_; }

    // Offsets from the window centre.
    static eng::Vec2 correctCanHome() { return {-300, -253}; }
    static eng::Vec2 rightmostCanHome() { return {-100, -253}; }
    static eng::Vec2 middleCanHome() { return {-200, -253}; }
    static eng::Vec2 pouringPlace() { return {219, -45}; }
    static eng::Vec2 seedHome() { return {142, -279}; }
    static eng::Vec2 seedInPot() { return {20, -253}; }
    static constexpr float kPouringRotation = -19.0f;

private:
    void pour(eng::Sprite* can, bool correct);
    // The pot's opening and body, lower-left corner and size, in layer space.
    eng::Rect potRect() const;
    void grow();

    eng::RefPtr<eng::Sprite> rightmostCan_;
    eng::RefPtr<eng::Sprite> middleCan_;
    eng::RefPtr<eng::Sprite> correctCan_;
    eng::RefPtr<eng::Sprite> sunFace_;
    eng::RefPtr<eng::Sprite> seed_;
    eng::RefPtr<eng::Sprite> cloud_;
    eng::Node* dragged_ = nullptr;
    eng::Touch* tracked_ = nullptr;
    bool pouring_ = false;
    bool planted_ = false;
    bool watered_ = false;
    bool sunShining_ = false;
    bool dragging_ = false;
};
