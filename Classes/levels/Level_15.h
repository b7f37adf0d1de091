#pragma once
// Tag 4, the three cups: the middle cup shows the heart beneath it, then the
// cups are shuffled with 30 quick swaps; the cup that started in the middle
// wins, either other cup loses.
#include <string>
#include <tuple>
#include <vector>

#include "GameScene.h"

class Level_15 : public GameScene {
public:
    bool init() override;
    void initScene() override;
    void movePlacesBy(float dx) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void update(float dt) override;

    static constexpr int kSwaps = 30;
    static constexpr int kShownHeartTag = 10;
    static constexpr int kWinningCup = 1;

    // The cups (cup kWinningCup wins, whatever slot it ends in), the swaps made
    // and whether the last one has landed.
    struct Pieces {
        std::vector<eng::RefPtr<eng::Sprite>> cups;
        int swaps = 0;
        bool ready = true;
    };
    const Pieces& pieces() const { return pieces_; }

private:
    void starAnimation();
    void starGame();
    // One draw of a pair of list indices for a swap step: (same, first, second).
    // The same ordered pair never comes twice in a row, nor a hop after a hop.
    std::tuple<bool, int, int> getRandNum();
    eng::BezierConfig bezierByAnimation(eng::Node* a, eng::Node* b, bool forward) const;
    void convertAnimation();
    void convertCallBack() { pieces_.ready = true; }
    void liftCup(eng::Sprite* cup, bool winning);
    void gameOverAnimation() override;

    Pieces pieces_;
    eng::Vec2 slots_[3];
    int previousFirst_ = -1, previousSecond_ = -2;
};
