#pragma once
// Actions change a node over time. An action runs on one target; the action
// manager steps every running action once per frame, before the per-frame
// updates.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const = 0;
    // dt in seconds since the last step.
    virtual void step(float dt) = 0;
    // t in 0..1 of the action's progress.
    virtual void update(float /*t*/) {}
    // A fresh copy that runs the other way (the By actions, delays, sequences).
    virtual Action* reverse() const { return nullptr; }
    // The target was moved by d from outside (its screen laid out again):
    // moves go on from there, and end d further than they would have.
    virtual void targetMovedBy(const Vec2& /*d*/) {}

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isStopped() const { return stopped_; }
    // The target is being destroyed: stopped, without touching it.
    virtual void forgetTarget() {
        target_ = originalTarget_ = nullptr;
        stopped_ = true;
    }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
    bool stopped_ = false;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    bool isDone() const override { return elapsed_ >= duration_ - 1e-7; }
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }
    ActionInterval* reverse() const override { return nullptr; }
    // Brings the action to `now` seconds after its start. Composites override it
    // so their children are driven by exact times, not by rounded fractions.
    virtual void updateElapsed(double now);
    // Drives any finite action to `now` seconds after its start.
    static void advance(FiniteTimeAction* action, double now);

protected:
    double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    bool done_ = false;
};

// Repeats an interval action for ever; the overshoot of each pass carries into
// the next, so the period stays exact.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* inner);
    bool init(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* reverse() const override;
    void targetMovedBy(const Vec2& d) override;
    ActionInterval* getInnerAction() const { return inner_; }

private:
    RefPtr<ActionInterval> inner_;
};

}  // namespace eng
