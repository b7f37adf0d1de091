/*
 * Declares actions that change a node gradually, and composites that run other finite-time
 * actions. Each is built by a static create and given its node later, in startWithTarget, so
 * whatever depends on the node's current state can be settled only there. ActionManager then steps
 * the action and calls stop when it is done or removed early. The composites turn the fraction
 * passed to update into elapsed time and do their work in updateElapsed. The position actions also
 * take part in targetMovedBy, by which a move made from outside reaches a running action.
 */
#pragma once
// Actions that take time: movement, scaling, rotation, fading, tinting,
// blinking, progress, and the composites (sequence, spawn, repeat, delay).
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* reverse() const override;
    // Needed because a position computed from a captured start would undo an outside move at the
    // next update. With start 100, delta 50 and t 0.5 the node stands at 125; after a move by 10,
    // the same sum would put it back at 125 unless d is taken into account.
    void targetMovedBy(const Vec2& d) override;

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    // A destination does not tell where the move began, so there is no reverse. Callers must be
    // ready for null, even when they hold the action as a MoveBy.
    MoveTo* reverse() const override { return nullptr; }
    void targetMovedBy(const Vec2& d) override;

private:
    // Kept apart from the inherited delta_, because the offset to a fixed position depends on
    // where the target stands, and no target is known in create or init.
    Vec2 end_;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* reverse() const override;
    void targetMovedBy(const Vec2& d) override;

protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    // Null for the same reason as in MoveTo: the starting point is not part of the action's
    // description.
    JumpTo* reverse() const override { return nullptr; }
    void targetMovedBy(const Vec2& d) override;

private:
    Vec2 end_;
};

struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    BezierBy* reverse() const override;
    void targetMovedBy(const Vec2& d) override;

protected:
    BezierConfig config_;
    Vec2 start_, previous_;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    BezierTo* reverse() const override { return nullptr; }
    void targetMovedBy(const Vec2& d) override;

private:
    // The offsets a BezierBy works with depend on the target's start, so the absolute points need
    // a place of their own beside the inherited config_. Overwriting them would tie the action to
    // its first starting point.
    BezierConfig absolute_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The defaults amount to no change: from 1 to 1 with a delta of 0.
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Shares init and update with ScaleTo and replaces only startWithTarget. The factors must
// therefore be turned into ordinary start, end and delta values there, since the inherited update
// does not know which of the two classes it serves.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    ScaleBy* reverse() const override;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_ = 0, start_ = 0, delta_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* reverse() const override;

private:
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The difference of the two must not be stored in a byte. Fading from 255 to 0 gives -255 in
    // int arithmetic, but 1 once converted to uint8_t.
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    // Typed as FadeTo because an overriding return type must be a complete class at this point,
    // and FadeOut is declared only further down.
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    bool init(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B to_, from_;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int dr, int dg, int db);
    bool init(float duration, int dr, int dg, int db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* reverse() const override;

private:
    // Plain ints, since a change may be negative and a sum may leave the byte range: 200 + 100 is
    // 300 here, but would wrap to 44 in a uint8_t.
    int dr_ = 0, dg_ = 0, db_ = 0;
    int fromR_ = 0, fromG_ = 0, fromB_ = 0;
};

// Toggles visibility `times` times over the duration; restores the original
// visibility when it ends.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    bool init(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // ActionManager calls stop for a finished action and for one removed halfway, so this is also
    // the place to leave the node right when a blink is cut short in its hidden phase.
    void stop() override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    // Nothing to apply to the target; only the passing of the duration matters, for instance to
    // hold back the next action of a Sequence.
    void update(float) override {}
    DelayTime* reverse() const override;
};

// Plays its actions one after another.
class Sequence : public ActionInterval {
public:
    // The argument count comes from the pack, so no closing null is needed, and a bare nullptr
    // does not compile because A cannot be deduced from it. Calling it without arguments passes an
    // empty vector on.
    template <class... A>
    static Sequence* create(A*... actions) {
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    // With duration_ 2, a t of 0.25 becomes an elapsed time of 0.5. The product is taken in
    // double, so it is not rounded to float before it meets the double values in starts_.
    void update(float t) override { updateElapsed(static_cast<double>(t) * duration_); }
    void updateElapsed(double now) override;
    Sequence* reverse() const override;
    void targetMovedBy(const Vec2& d) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Children lasting 1, 2 and 0.5 begin at 0, 1 and 3, for a total of 3.5.
    std::vector<double> starts_;
    // One long step can pass over a whole child, as from 0.9 to 3.2 with the durations above, so
    // progress is recorded for each child. Using char avoids the packed bits and proxy references
    // of vector<bool>.
    std::vector<char> started_, finished_;
};

// Plays its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... A>
    static Spawn* create(A*... actions) {
        return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateElapsed(static_cast<double>(t) * duration_); }
    void updateElapsed(double now) override;
    Spawn* reverse() const override;
    void targetMovedBy(const Vec2& d) override;

private:
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // No start times are needed as in Sequence, since the children begin together. Shorter ones
    // end early, though: with durations 1 and 3, the first is over for the last two thirds, and
    // its flag tells it from the one still running.
    std::vector<char> finished_;
};

// Plays an action n times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { updateElapsed(static_cast<double>(t) * duration_); }
    void updateElapsed(double now) override;
    // Decided by rounds completed, not by elapsed time, so updateElapsed has to count the last
    // round before the action can end. A times_ of 0 counts as done from the outset.
    bool isDone() const override { return completed_ >= times_; }
    Repeat* reverse() const override;
    // Dereferences inner_ without a check, so init must have set it before the action is used.
    void targetMovedBy(const Vec2& d) override { inner_->targetMovedBy(d); }

private:
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_ = 1;
    unsigned completed_ = 0;
};

// Implemented by nodes whose drawing shows a percentage (the radial progress node).
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual void setPercentage(float percent) = 0;
    virtual float getPercentage() const = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    bool init(float duration, float from, float to);
    void update(float t) override;
    ProgressFromTo* reverse() const override;

protected:
    float from_ = 0, to_ = 100;
};

class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float to);
    // Only the end value is given to create, so from_ has to be settled here, once the target is
    // known; update is inherited and works from from_ and to_ alike.
    void startWithTarget(Node* target) override;
    ProgressTo* reverse() const override { return nullptr; }
};

}  // namespace eng
