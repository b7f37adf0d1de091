#pragma once
// Frame animations: frames shown one after another, each for its units times
// the animation's time per unit, the whole repeated `loops` times.
#include <vector>

#include "engine/actions/Action.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> frame;
        float units = 1;
    };
    static Animation* create(float delayPerUnit, unsigned loops = 1);
    bool init(float delayPerUnit, unsigned loops);
    void addFrame(SpriteFrame* frame, float units = 1);

    const std::vector<Frame>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    float getTotalUnits() const { return totalUnits_; }
    // One pass, in seconds.
    float getDuration() const { return totalUnits_ * delayPerUnit_; }

private:
    std::vector<Frame> frames_;
    float delayPerUnit_ = 0.1f;
    unsigned loops_ = 1;
    float totalUnits_ = 0;
};

// Shows the frames of an animation on a sprite.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }

private:
    RefPtr<Animation> animation_;
    int shown_ = -1;
};

}  // namespace eng
