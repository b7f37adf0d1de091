#pragma once
// Tag 19, typing: press I, love, you in turn until 27 words fill a heart on
// the screen before time runs out; pulling the plug or knocking the coffee
// over switches the computer off.
#include <array>

#include "GameScene.h"

class Level_2 : public GameScene {
public:
    bool init() override;
    void initScene() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;

    void broken();
    void computerClose();

    eng::Sprite* getKeyI() const { return keyI_; }
    eng::Sprite* getKeyLove() const { return keyLove_; }
    eng::Sprite* getKeyYou() const { return keyYou_; }
    eng::Sprite* getPlug() const { return plug_; }
    eng::Sprite* getCoffee() const { return coffee_; }
    eng::Sprite* getScreenLine() const { return screenLine_; }
    eng::ProgressTimer* getHeart() const { return heart_; }
    int getTypedCount() const { return typed_; }
    eng::Vec2 getPlace(int n) const { return places_[n]; }

    static constexpr int kWords = 27;
    // Sprite marks.
    static constexpr int kUp = 1, kDown = 2;
    static constexpr int kPlugged = 1, kPulled = 2;
    static constexpr int kStanding = 1;

private:
    void switchOff();  // what both ways of losing share, before their animations
    void typeWord(const char* frame);
    void startWin();

    eng::RefPtr<eng::Sprite> keyI_, keyLove_, keyYou_;
    eng::RefPtr<eng::Sprite> mouse_, plug_, coffee_;
    eng::RefPtr<eng::Sprite> screenLine_;
    eng::RefPtr<eng::ProgressTimer> heart_;
    std::array<eng::Vec2, 28> places_{};
    int typed_ = 0;
    int word_ = 0;
};
