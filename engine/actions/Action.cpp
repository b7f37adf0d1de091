/*
 * Keeps time for running actions. A step adds the frame's seconds to an interval's elapsed time,
 * turns the sum into a progress of 0 to 1 and hands that to update(); an instant action does its
 * work in one step and is then done. RepeatForever drives an inner interval through the same calls
 * and starts it again as each pass ends. startWithTarget() has to come before the first step, as
 * it sets the target and clears the time and the stopped flag.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace eng {

namespace {
// Summed float frame times land a hair away from exact durations.
constexpr double kDoneEpsilon = 1e-6;
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = originalTarget_ = target;
    stopped_ = false;
}

void Action::stop() {
    target_ = nullptr;
    stopped_ = true;
}

bool ActionInterval::initWithDuration(float d) {
    duration_ = std::max(0.0f, d);
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    updateElapsed(elapsed_ >= duration_ - kDoneEpsilon ? duration_ : elapsed_);
}

// Leaves elapsed_ alone: a child driven through advance() takes its time from its parent's clock.
void ActionInterval::updateElapsed(double now) {
    double t = duration_ > 0 ? now / duration_ : 1.0;
    if (now >= duration_ - kDoneEpsilon) t = 1.0;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

void ActionInterval::advance(FiniteTimeAction* action, double now) {
    if (auto* interval = dynamic_cast<ActionInterval*>(action)) {
        interval->updateElapsed(now);
        return;
    }
    // An instant action has a duration of 0 and so gets its full update(1) here, without the
    // division.
    double d = action->getDuration();
    action->update(d > 0 ? static_cast<float>(std::clamp(now / d, 0.0, 1.0)) : 1.0f);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    update(1.0f);
    done_ = true;
}

RepeatForever* RepeatForever::create(ActionInterval* inner) {
    return makeAutoreleased<RepeatForever>(inner);
}

bool RepeatForever::init(ActionInterval* inner) {
    inner_ = inner;
    return inner != nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // Whole passes may fit in one frame; carry what is left of the frame over.
    int guard = 0;
    // With a 0.5 s pass at 0.4 s, a frame of 0.25 s reaches 0.65 s: the pass starts again and
    // steps by the 0.15 s left. The guard bounds the passes of one frame, and an inner action of
    // no length gets one pass per frame.
    while (!stopped_ && inner_->isDone() && guard++ < 1000) {
        double overshoot = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0) break;
        inner_->step(static_cast<float>(std::max(0.0, overshoot)));
    }
}

void RepeatForever::targetMovedBy(const Vec2& d) {
    inner_->targetMovedBy(d);
}

RepeatForever* RepeatForever::reverse() const {
    auto* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

}  // namespace eng
