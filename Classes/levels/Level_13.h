#pragma once
// Tag 17, the apple: press the apple and let go well to its right (hand it to
// her); tapping any other item makes it vanish and her cry.
#include "GameScene.h"

class Level_13 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    void cry(eng::Node* sprite);
    void labelAppear();
    void showHeart();

    eng::Sprite* getApple() const { return apple_; }
    eng::Sprite* getBoy() const { return boy_; }
    eng::Sprite* getPerson() const { return person_; }
    eng::Sprite* getBlush() const { return blush_; }
    eng::Sprite* getHamburger() const { return hamburger_; }
    eng::Sprite* getBottle() const { return bottle_; }
    eng::Sprite* getCake() const { return cake_; }
    eng::Sprite* getTool() const { return tool_; }
    eng::Sprite* getFruit() const { return fruit_; }
    const eng::Vec2& getAppleHome() const { return appleHome_; }
    eng::ProgressTimer* getHeartFill() const { return heartFill_; }

    // Apple marks.
    static constexpr intptr_t kIdle = 1, kPressed = 2;
    // How far right of the apple (points) a release must be to hand it over.
    static constexpr float kHandOver = 100;
    static constexpr int kLineTag = 40;

private:
    eng::RefPtr<eng::Sprite> apple_;
    eng::RefPtr<eng::Sprite> heart_;
    eng::RefPtr<eng::Sprite> bear_;
    eng::RefPtr<eng::Sprite> boy_;
    eng::RefPtr<eng::Sprite> person_;
    eng::RefPtr<eng::Sprite> blush_;
    eng::RefPtr<eng::Sprite> hamburger_, bottle_, cake_, tool_, fruit_;
    eng::Vec2 appleHome_;
    eng::ProgressTimer* heartFill_ = nullptr;  // a child of the layer once made
};
