#pragma once
// Tag 19, typing: press I, love, you in turn until 27 words fill a heart on
// the screen before time runs out; pulling the plug or knocking the coffee
// over switches the computer off.
#include <array>

#include "GameScene.h"

class Level_2 : public GameScene {
public:
    void initScene() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    static constexpr int kWords = 27;
    // Sprite marks.
    static constexpr int kUp = 1, kDown = 2;
    static constexpr int kPlugged = 1, kPulled = 2;
    static constexpr int kStanding = 1;

    // The keyboard, the desk's plug and coffee, and the heart of words on the screen.
    struct Pieces {
        eng::RefPtr<eng::Sprite> keyI, keyLove, keyYou;
        eng::RefPtr<eng::Sprite> mouse, plug, coffee;
        eng::RefPtr<eng::Sprite> screenLine;
        eng::RefPtr<eng::ProgressTimer> heart;
        std::array<eng::Vec2, 28> places{};  // where the words go, in typing order
        int typed = 0;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void liftKeys();
    void switchOff();  // what both ways of losing share, before their animations
    void typeWord(const char* frame);
    void startWin();
    void broken();
    void computerClose();

    Pieces pieces_;
    int word_ = 0;
};
