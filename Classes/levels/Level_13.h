#pragma once
// Tag 17, the apple: press the apple and let go well to its right (hand it to
// her); tapping any other item makes it vanish and her cry.
#include "GameScene.h"

class Level_13 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    void movePlacesBy(float dx) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    // Apple marks.
    static constexpr intptr_t kIdle = 1, kPressed = 2;
    // How far right of the apple (points) a release must be to hand it over.
    static constexpr float kHandOver = 100;
    static constexpr int kLineTag = 40;

    // The two of them, the apple between them and the treats on the table.
    struct Pieces {
        eng::RefPtr<eng::Sprite> apple, boy, person, blush;
        eng::RefPtr<eng::Sprite> hamburger, bottle, cake, tool, fruit;
        eng::Vec2 appleHome;
        eng::RefPtr<eng::ProgressTimer> heartFill;  // once the apple is handed over
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void cry(eng::Node* sprite);
    void labelAppear();
    void showHeart();

    Pieces pieces_;
    eng::RefPtr<eng::Sprite> heart_;
    eng::RefPtr<eng::Sprite> bear_;
};
