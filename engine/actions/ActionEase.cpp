/*
 * Supplies the easing curves and the life cycle of the actions that apply them. An ease runs on
 * its own clock and only forwards bent progress, so it must start and stop the inner action
 * itself.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace eng {

namespace ease {

// Dips below zero first: backIn(0.5) is about -0.088, so the inner action briefly runs backwards.
float backIn(float t) {
    const float s = 1.70158f;
    return t * t * ((s + 1) * t - s);
}

// Equals 1 - backIn(1 - t), so it overshoots 1 before settling.
float backOut(float t) {
    const float s = 1.70158f;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}

// Four parabolas that meet at height 1, with low points of 0.75, 0.9375 and 0.984375 between the
// bounces.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // The quarter-period shift puts the sine at -1 when t is 0, so the curve starts from 0.
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    t = t * 2;
    // The period is a divisor below, so zero becomes 0.45.
    if (period == 0) period = 0.3f * 1.5f;
    float s = period / 4;
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

// With rate 2, a t of 0.25 gives 0.5.
float easeOut(float t, float rate) {
    return rate == 0 ? t : std::pow(t, 1 / rate);
}

}  // namespace ease

bool ActionEase::init(ActionInterval* inner) {
    if (!inner) return false;
    inner_ = inner;
    // The duration is copied once; later changes to the inner action's duration are not followed.
    initWithDuration(inner->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (!inner_->isStopped()) inner_->stop();
    ActionInterval::stop();
}

namespace {
// Returns null when init refuses a null inner action, so callers check before setting parameters.
template <class T>
T* makeEase(ActionInterval* inner) {
    auto* e = new T();
    if (!e->init(inner)) {
        delete e;
        return nullptr;
    }
    e->autorelease();
    return e;
}
}  // namespace

EaseBackIn* EaseBackIn::create(ActionInterval* inner) {
    return makeEase<EaseBackIn>(inner);
}
EaseBackOut* EaseBackOut::create(ActionInterval* inner) {
    return makeEase<EaseBackOut>(inner);
}
EaseBounceOut* EaseBounceOut::create(ActionInterval* inner) {
    return makeEase<EaseBounceOut>(inner);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* inner, float period) {
    auto* e = makeEase<EaseElasticOut>(inner);
    if (e) e->period_ = period;
    return e;
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* inner, float period) {
    auto* e = makeEase<EaseElasticInOut>(inner);
    if (e) e->period_ = period;
    return e;
}

EaseOut* EaseOut::create(ActionInterval* inner, float rate) {
    auto* e = makeEase<EaseOut>(inner);
    if (e) e->rate_ = rate;
    return e;
}

}  // namespace eng
