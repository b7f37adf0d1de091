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

    bool onTouchBegan(eng::Touch* touch) override;
    void update(float dt) override;

    void starAnimation();
    void starGame();
    // One draw of a pair of list indices for a swap step: (same, first, second).
    // The same ordered pair never comes twice in a row, nor a hop after a hop.
    std::tuple<bool, int, int> getRandNum();
    eng::BezierConfig bezierByAnimation(eng::Node* a, eng::Node* b, bool forward) const;
    void convertAnimation();
    void convertCallBack() { ready_ = true; }
    void gameOverAnimation() override;

    // Cup 1 is the winning cup, whatever slot it ends in.
    eng::Sprite* getCup(int i) const { return cups_[i]; }
    int getSwaps() const { return swaps_; }
    bool isReady() const { return ready_; }

    static constexpr int kSwaps = 30;
    static constexpr int kShownHeartTag = 10;
    static constexpr int kWinningCup = 1;

private:
    void liftCup(eng::Sprite* cup, bool winning);

    std::vector<eng::RefPtr<eng::Sprite>> cups_;
    eng::Vec2 slots_[3];
    int swaps_ = 0;
    bool ready_ = true;
    int previousFirst_ = -1, previousSecond_ = -2;
};
