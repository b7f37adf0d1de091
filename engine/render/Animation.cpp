/*
 * Turns an action's progress from 0 to 1 into the sprite frame due at that moment. Animation
 * collects frames and sums their units; Animate fixes its duration from that sum at init, so
 * frames must be added before it is created. Each update then finds the frame afresh from the
 * progress.
 */
#include "engine/render/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Sprite.h"

namespace eng {

Animation* Animation::create(float delayPerUnit, unsigned loops) {
    return makeAutoreleased<Animation>(delayPerUnit, loops);
}

bool Animation::init(float delayPerUnit, unsigned loops) {
    delayPerUnit_ = delayPerUnit;
    // Zero loops would give a zero duration, so at least one pass is kept.
    loops_ = std::max(1u, loops);
    return true;
}

void Animation::addFrame(SpriteFrame* frame, float units) {
    frames_.push_back({frame, units});
    totalUnits_ += units;
}

Animate* Animate::create(Animation* animation) {
    return makeAutoreleased<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    return true;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shown_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    // Stays the last frame at t = 1, where the fraction below would wrap to the first.
    int index = static_cast<int>(frames.size()) - 1;
    if (t < 1.0f) {
        double pass = static_cast<double>(t) * animation_->getLoops();
        // With 2 loops of 3 units, t = 0.75 gives pass 1.5 and units 1.5, the second one-unit
        // frame.
        double units = (pass - std::floor(pass)) * animation_->getTotalUnits();
        double start = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A frame shows from its start time up to the next frame's start.
            if (units + 1e-6 < start + frames[i].units) {
                index = static_cast<int>(i);
                break;
            }
            start += frames[i].units;
        }
    }
    // Also reapplies the frame if other code changed the sprite's picture meanwhile.
    if (index != shown_ || sprite->getDisplayFrame() != frames[index].frame.get()) {
        shown_ = index;
        if (frames[index].frame) sprite->setDisplayFrame(frames[index].frame);
    }
}

}  // namespace eng
