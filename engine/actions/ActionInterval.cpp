/*
 * Implements the actions that change a node over a span of time, and the composites that run
 * others in a row, side by side or several times. Simple actions that begin from the target's
 * state record it in startWithTarget(), and update() computes the new value from that record and
 * t, so rounding does not pile up over the frames. Composites override updateElapsed() instead and
 * give each child its own seconds through advance(), starting and stopping the children
 * themselves. A call-back in a child can stop the whole action and clear target_, so the target is
 * checked again as the work goes on.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace eng {

namespace {
// Rounds to the nearest value before clamping: 127.5 gives 128 and 300 gives 255. Without the
// clamp a tint that runs past 255 would wrap round to a dark value.
uint8_t clampByte(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

// ---- move -------------------------------------------------------------------
MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return makeAutoreleased<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Vec2& delta) {
    initWithDuration(duration);
    delta_ = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

// Works from the recorded start, not from where the node is now, so a position set by other code
// during the move is overwritten at the next update. A shift from outside has to come in through
// targetMovedBy().
void MoveBy::update(float t) {
    if (!target_) return;
    target_->setPosition(start_ + delta_ * t);
}

void MoveBy::targetMovedBy(const Vec2& d) {
    start_ += d;
    previous_ += d;
}

// The copy holds just the opposite offset; it reads its start when it is itself started, so it
// brings the node back if it runs from where this move ended.
MoveBy* MoveBy::reverse() const {
    return create(duration_, -delta_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return makeAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    initWithDuration(duration);
    end_ = position;
    return true;
}

// Start and end shift together, so delta_ stays right for the move under way. Shifting end_ also
// matters to a move that has yet to start or will run again, as its delta_ is worked out from
// end_.
void MoveTo::targetMovedBy(const Vec2& d) {
    MoveBy::targetMovedBy(d);
    end_ += d;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out at the start, not at creation, because an earlier action in a sequence may have
    // moved the node by then.
    delta_ = end_ - target->getPosition();
}

// ---- jump -------------------------------------------------------------------
JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return makeAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    initWithDuration(duration);
    delta_ = delta;
    height_ = height;
    // With 0 jumps the fraction in update() would stay 0 and the node would slide without an arc.
    jumps_ = std::max(1, jumps);
    return true;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // The fraction is how far the current hop has come, and 4f(1 - f) is a parabola that is 0 at
    // both ends and 1 in the middle. With 2 jumps of height 50, t = 0.25 gives f = 0.5 and the
    // node is 50 above its straight path; at t = 0.5 it touches that path again.
    double frac = std::fmod(static_cast<double>(t) * jumps_, 1.0);
    if (t >= 1.0f) frac = 0;  // lands exactly
    double y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, static_cast<float>(y)));
}

void JumpBy::targetMovedBy(const Vec2& d) {
    start_ += d;
    previous_ += d;
}

JumpBy* JumpBy::reverse() const {
    return create(duration_, -delta_, height_, jumps_);
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    // The position fills delta_ for the moment; startWithTarget() replaces it with the real offset
    // from the node to end_.
    a->init(duration, position, height, jumps);
    a->end_ = position;
    a->autorelease();
    return a;
}

void JumpTo::targetMovedBy(const Vec2& d) {
    JumpBy::targetMovedBy(d);
    end_ += d;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// ---- bezier -----------------------------------------------------------------
namespace {
// One coordinate of a cubic Bezier curve. The four weights add up to 1; at t = 0.5 they are 1/8,
// 3/8, 3/8 and 1/8. Callers pass 0 as the first point because their points are relative to the
// start.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return makeAutoreleased<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    initWithDuration(duration);
    config_ = config;
    return true;
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    float x = bezierAt(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t);
    float y = bezierAt(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t);
    target_->setPosition(start_ + Vec2(x, y));
}

void BezierBy::targetMovedBy(const Vec2& d) {
    start_ += d;
    previous_ += d;
}

// The same curve seen from its other end: the control points swap places and all are measured from
// the old end. An end of (100, 0) with controls (20, 50) and (80, 50) becomes an end of (-100, 0)
// with controls (-20, 50) and (-80, 50).
BezierBy* BezierBy::reverse() const {
    BezierConfig r;
    r.endPosition = -config_.endPosition;
    r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
    r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
    return create(duration_, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->init(duration, config);
    // The points as given are kept apart, since each start overwrites config_ with offsets from
    // the node's position at that time.
    a->absolute_ = config;
    a->autorelease();
    return a;
}

void BezierTo::targetMovedBy(const Vec2& d) {
    BezierBy::targetMovedBy(d);
    absolute_.controlPoint1 += d;
    absolute_.controlPoint2 += d;
    absolute_.endPosition += d;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 s = target->getPosition();
    config_.controlPoint1 = absolute_.controlPoint1 - s;
    config_.controlPoint2 = absolute_.controlPoint2 - s;
    config_.endPosition = absolute_.endPosition - s;
}

// ---- scale ------------------------------------------------------------------
ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return makeAutoreleased<ScaleTo>(duration, sx, sy);
}

bool ScaleTo::init(float duration, float sx, float sy) {
    initWithDuration(duration);
    endX_ = sx;
    endY_ = sy;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->init(duration, sx, sy);
    a->autorelease();
    return a;
}

// Here endX_ and endY_ are factors, not final scales, so the deltas set by the base are replaced.
// A node at scale 2 with a factor of 1.5 gets a delta of 2 * 1.5 - 2 = 1 and ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

ScaleBy* ScaleBy::reverse() const {
    return create(duration_, 1.0f / endX_, 1.0f / endY_);
}

// ---- rotate -----------------------------------------------------------------
RotateTo* RotateTo::create(float duration, float degrees) {
    return makeAutoreleased<RotateTo>(duration, degrees);
}

bool RotateTo::init(float duration, float degrees) {
    initWithDuration(duration);
    end_ = degrees;
    return true;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The plain difference, not the shorter way round: from 350 to 10 degrees the node turns back
    // by 340.
    delta_ = end_ - start_;
}

void RotateTo::update(float t) {
    // The end is set as given, because start_ + delta_ can miss it by a float rounding.
    if (target_) target_->setRotation(t >= 1.0f ? end_ : start_ + delta_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return makeAutoreleased<RotateBy>(duration, degrees);
}

bool RotateBy::init(float duration, float degrees) {
    initWithDuration(duration);
    delta_ = degrees;
    return true;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::reverse() const {
    return create(duration_, -delta_);
}

// ---- fade and tint ----------------------------------------------------------
FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return makeAutoreleased<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    to_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Fades begin at the opacity the node has, so a FadeIn on a half-opaque node goes on from
    // there instead of dropping to 0 first.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(clampByte(from_ + (to_ - from_) * static_cast<double>(t)));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->init(duration, 255);
    a->autorelease();
    return a;
}

FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->init(duration, 0);
    a->autorelease();
    return a;
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return makeAutoreleased<TintTo>(duration, r, g, b);
}

bool TintTo::init(float duration, uint8_t r, uint8_t g, uint8_t b) {
    initWithDuration(duration);
    to_ = Color3B(r, g, b);
    return true;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(clampByte(from_.r + (to_.r - from_.r) * static_cast<double>(t)),
                              clampByte(from_.g + (to_.g - from_.g) * static_cast<double>(t)),
                              clampByte(from_.b + (to_.b - from_.b) * static_cast<double>(t))));
}

TintBy* TintBy::create(float duration, int dr, int dg, int db) {
    return makeAutoreleased<TintBy>(duration, dr, dg, db);
}

bool TintBy::init(float duration, int dr, int dg, int db) {
    initWithDuration(duration);
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return true;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Color3B c = target->getColor();
    fromR_ = c.r;
    fromG_ = c.g;
    fromB_ = c.b;
}

// Each channel is clamped as it is written, not in the stored start or change. A channel at 200
// with a change of 100 reaches 255 a little after half the time and stays there.
void TintBy::update(float t) {
    if (!target_) return;
    target_->setColor(Color3B(clampByte(fromR_ + dr_ * static_cast<double>(t)),
                              clampByte(fromG_ + dg_ * static_cast<double>(t)),
                              clampByte(fromB_ + db_ * static_cast<double>(t))));
}

// Undoes the change, not the clamping: a channel that went from 200 to 255 with a change of 100
// comes back to 155.
TintBy* TintBy::reverse() const {
    return create(duration_, -dr_, -dg_, -db_);
}

// ---- blink ------------------------------------------------------------------
Blink* Blink::create(float duration, int times) {
    return makeAutoreleased<Blink>(duration, times);
}

bool Blink::init(float duration, int times) {
    initWithDuration(duration);
    // At least one blink, as update() divides by this count.
    times_ = std::max(1, times);
    return true;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink is a slice of the progress, hidden in its first half and shown in its second.
    // With 2 blinks a slice is 0.5: the node is hidden up to t = 0.25, then shown until the next
    // slice begins at 0.5.
    double slice = 1.0 / times_;
    double m = std::fmod(static_cast<double>(t), slice);
    target_->setVisible(m > slice / 2);
}

void Blink::stop() {
    // A blink cut short may have left the node hidden. The visibility has to be put back before
    // the base call, which clears target_.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// ---- delay ------------------------------------------------------------------
DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    a->initWithDuration(duration);
    a->autorelease();
    return a;
}

DelayTime* DelayTime::reverse() const {
    return create(duration_);
}

// ---- sequence ---------------------------------------------------------------
Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Sequence>(actions);
}

// Lays the children end to end: durations of 1, 0 and 2 s give starts of 0, 1 and 1 and a total of
// 3. A null entry is skipped in both lists, so an index means the same child in each.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    actions_.clear();
    starts_.clear();
    for (auto* a : actions) {
        if (!a) continue;
        actions_.emplace_back(a);
        starts_.push_back(total);
        total += a->getDuration();
    }
    initWithDuration(static_cast<float>(total));
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started here. Each starts when the clock reaches it, so it reads the state that
    // the children before it left on the node.
    started_.assign(actions_.size(), 0);
    finished_.assign(actions_.size(), 0);
}

void Sequence::stop() {
    // Stops just the child that is under way; those finished were stopped as they ended. The size
    // check covers a sequence stopped before its first start, when started_ is still empty.
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (i < started_.size() && started_[i] && !finished_[i] && !actions_[i]->isStopped())
            actions_[i]->stop();
    ActionInterval::stop();
}

void Sequence::updateElapsed(double now) {
    // The sequence's own clock decides where each child stands, so a child's
    // overshoot flows into the next and long chains do not drift.
    bool atEnd = now >= duration_ - 1e-6;
    // One call may finish several children and stops at the first that still has time left. With
    // two children of 0.5 s and now at 0.7, the first is completed and the second is started and
    // brought to 0.2 s.
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        Node* target = target_;
        if (!target) return;  // stopped by a call-back
        FiniteTimeAction* a = actions_[i];
        double start = starts_[i];
        double end = start + a->getDuration();
        // At the end of the sequence the children left over are run whatever their start says: the
        // total was rounded to float, so it can fall slightly short of the summed starts.
        if (now + 1e-9 < start && !atEnd) return;
        if (!started_[i]) {
            started_[i] = 1;
            a->startWithTarget(target);
        }
        if (now >= end - 1e-6 || atEnd) {
            // The child gets its full duration before it is stopped, so its end value is reached
            // even when the frame jumped past it.
            advance(a, a->getDuration());
            finished_[i] = 1;
            // A call-back in the child may have stopped the whole sequence, and this child with
            // it; the check avoids a second stop.
            if (!a->isStopped()) a->stop();
            continue;
        }
        advance(a, now - start);
        return;
    }
}

void Sequence::targetMovedBy(const Vec2& d) {
    // Children that have not started need this too: a MoveTo later in the row has to aim at the
    // shifted place.
    for (auto& a : actions_) a->targetMovedBy(d);
}

// Reverses each child as well as their order. One child without a reverse makes the whole result
// null, so callers must check it.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithVector(reversed);
}

// ---- spawn ------------------------------------------------------------------
Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    actions_.clear();
    for (auto* a : actions) {
        if (!a) continue;
        actions_.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    initWithDuration(longest);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), 0);
    // All children read the node's state at the same moment. If two of them set the same property,
    // the later one in the list wins, as it writes last in each update.
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i] && !actions_[i]->isStopped()) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::updateElapsed(double now) {
    bool atEnd = now >= duration_ - 1e-6;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // target_ is looked at for each child because a call-back in the one before may have
        // stopped the spawn.
        if (finished_[i] || !target_) continue;
        FiniteTimeAction* a = actions_[i];
        double d = a->getDuration();
        // A child shorter than the spawn is completed and stopped at its own end while the others
        // go on. One without a duration runs in full on the first update.
        if (d <= 0 || now >= d - 1e-6 || atEnd) {
            advance(a, d);
            finished_[i] = 1;
            if (!a->isStopped()) a->stop();
        } else {
            advance(a, now);
        }
    }
}

void Spawn::targetMovedBy(const Vec2& d) {
    for (auto& a : actions_) a->targetMovedBy(d);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto& a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithVector(reversed);
}

// ---- repeat -----------------------------------------------------------------
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return makeAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    inner_ = action;
    times_ = std::max(1u, times);
    initWithDuration(action->getDuration() * static_cast<float>(times_));
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last pass the inner action has already been stopped, so there is nothing left to
    // stop.
    if (completed_ < times_ && !inner_->isStopped()) inner_->stop();
    ActionInterval::stop();
}

void Repeat::updateElapsed(double now) {
    double d = inner_->getDuration();
    // Counts the passes that should be over by now. With 3 passes of 0.5 s and now at 1.1, that is
    // floor(2.2) = 2, and the third pass then stands at 0.1 s. An inner action of no length has
    // all its passes due at once.
    unsigned reached =
        d > 0 ? static_cast<unsigned>(std::min<double>(times_, std::floor((now + 1e-6) / d))) : times_;
    if (now >= duration_ - 1e-6) reached = times_;
    while (completed_ < reached && target_) {
        advance(inner_, d);
        if (!inner_->isStopped()) inner_->stop();
        ++completed_;
        // Starting again makes the inner action read the node afresh, so a MoveBy of 10 repeated 3
        // times carries it 30.
        if (completed_ < times_ && target_) inner_->startWithTarget(target_);
    }
    // The tolerance above can count a pass as over just before its time, which would make this
    // slightly negative; the max holds it at 0.
    if (completed_ < times_ && target_ && d > 0) advance(inner_, std::max(0.0, now - completed_ * d));
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

// ---- progress ---------------------------------------------------------------
ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    return makeAutoreleased<ProgressFromTo>(duration, from, to);
}

bool ProgressFromTo::init(float duration, float from, float to) {
    initWithDuration(duration);
    from_ = from;
    to_ = to;
    return true;
}

void ProgressFromTo::update(float t) {
    // The cast leads from the node to its percentage interface; a target without one, or no
    // target, is left alone.
    if (auto* p = dynamic_cast<PercentageTarget*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::reverse() const {
    return create(duration_, to_, from_);
}

ProgressTo* ProgressTo::create(float duration, float to) {
    auto* a = new ProgressTo();
    // The 0 holds the place until startWithTarget() reads the target's own percentage: from 40 to
    // 100, half the time shows 70.
    a->init(duration, 0, to);
    a->autorelease();
    return a;
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    if (auto* p = dynamic_cast<PercentageTarget*>(target)) from_ = p->getPercentage();
}

}  // namespace eng
