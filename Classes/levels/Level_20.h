#pragma once
// Tag 15, the garden: drag the seed into the pot, slide the cloud off the sun
// and water the pot with the leftmost can; the other two cans only raise steam
// and a ghost.
#include "GameScene.h"

class Level_20 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override { onTouchEnded(touch); }
    void update(float dt) override;

    // Offsets from the window centre.
    static eng::Vec2 correctCanHome() { return {-300, -253}; }
    static eng::Vec2 rightmostCanHome() { return {-100, -253}; }
    static eng::Vec2 middleCanHome() { return {-200, -253}; }
    static eng::Vec2 pouringPlace() { return {219, -45}; }
    static eng::Vec2 seedHome() { return {142, -279}; }
    static eng::Vec2 seedInPot() { return {20, -253}; }
    static constexpr float kPouringRotation = -19.0f;

    // The three cans, the sun behind its cloud and the seed, and how far the garden has come.
    struct Pieces {
        eng::RefPtr<eng::Sprite> correctCan, middleCan, rightmostCan;
        eng::RefPtr<eng::Sprite> sunFace, cloud, seed;
        bool pouring = false, planted = false, watered = false, sunShining = false;
        bool dragging = false;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void pour(eng::Sprite* can, bool correct);
    void canAnimation(bool correct);
    void rightCallBack();
    void canCallBack();
    // The pot's opening and body, lower-left corner and size, in layer space.
    eng::Rect potRect() const;
    void grow();

    Pieces pieces_;
    eng::Node* dragged_ = nullptr;  // the cloud or the seed
    eng::TouchIdentity tracked_;
};
