/*
 * Each ease keeps the time itself and bends its linear progress through ease() before the inner
 * action's update() sees it, so the inner action still does the work on the target. Subclasses add
 * a curve, and where needed its parameter, on top of the shared forwarding. init() has to supply
 * the inner action first, since the other calls go to it.
 */
#pragma once
// Eases reshape the time of an inner interval action.
#include "engine/actions/Action.h"

namespace eng {

namespace ease {
float backIn(float t);
float backOut(float t);
float bounceOut(float t);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float easeOut(float t, float rate);
}  // namespace ease

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { inner_->update(ease(t)); }
    void targetMovedBy(const Vec2& d) override { inner_->targetMovedBy(d); }
    // The result is passed on unclamped: a curve that leaves 0..1 carries an inner move beyond its
    // ends for a while.
    virtual float ease(float t) const = 0;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    RefPtr<ActionInterval> inner_;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);
    float ease(float t) const override { return ease::backIn(t); }
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);
    float ease(float t) const override { return ease::backOut(t); }
};

class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* inner);
    float ease(float t) const override { return ease::bounceOut(t); }
};

class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* inner, float period = 0.3f);
    float ease(float t) const override { return ease::elasticOut(t, period_); }
    float period_ = 0.3f;
};

class EaseElasticInOut : public ActionEase {
public:
    static EaseElasticInOut* create(ActionInterval* inner, float period = 0.3f);
    float ease(float t) const override { return ease::elasticInOut(t, period_); }
    float period_ = 0.3f;
};

// t to the power 1/rate.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* inner, float rate);
    // With a rate of 2, a quarter of the time gives half the way: the square root of 0.25 is 0.5.
    float ease(float t) const override { return ease::easeOut(t, rate_); }
    float rate_ = 2.0f;
};

}  // namespace eng
