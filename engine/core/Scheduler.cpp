/*
 * Keeps two lists, per-frame updates and keyed timers, and advances both from update(), which runs
 * the action tick first, then the updates, then the timers. While update() runs, removal only sets
 * a flag: the loops walk copies of the lists, but the entries are shared, so a flag set by one
 * callback is seen before the next entry is called. Flagged entries are erased once the outermost
 * update() ends. Pausing is stored both on the entries and per target, so work scheduled for an
 * already paused target starts out paused.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {
namespace {
// Float deltas summed over a second at 60 fps can fall a hair short of 1.0.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Scheduler::scheduleUpdate(Ref* target, SchedulerFunc fn, int priority, bool paused) {
    for (auto& u : updates_) {
        if (u->target == target && !u->removed) {
            u->fn = std::move(fn);
            u->priority = priority;
            return;
        }
    }
    // A flagged entry is not reused, so a target that unschedules and schedules again inside a
    // callback gets a fresh entry. The pass in progress works on its copy of the list and does not
    // call it.
    auto u =
        std::make_shared<Update>(Update{target, std::move(fn), priority, paused || isTargetPaused(target)});
    // Stable by priority: lower priority values run first.
    auto it = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const std::shared_ptr<Update>& e) { return p < e->priority; });
    updates_.insert(it, std::move(u));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (auto& u : updates_)
        if (u->target == target) u->removed = true;
    if (!updating_) std::erase_if(updates_, [](auto& u) { return u->removed; });
}

bool Scheduler::hasUpdate(Ref* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [&](auto& u) { return u->target == target && !u->removed; });
}

void Scheduler::schedule(Ref* target, const std::string& key, SchedulerFunc fn, float interval,
                         unsigned repeat, float delay, bool paused) {
    for (auto& t : timers_) {
        if (t->target == target && t->key == key && !t->removed) {
            // Rescheduling keeps the timer's place but restarts its clock.
            t->fn = std::move(fn);
            t->interval = interval;
            t->repeat = repeat;
            t->delay = delay;
            t->elapsed = 0;
            t->waitingDelay = delay > 0;
            t->timesFired = 0;
            return;
        }
    }
    auto t = std::make_shared<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval;
    t->repeat = repeat;
    t->delay = delay;
    t->paused = paused || isTargetPaused(target);
    // Without a delay the first call comes after one interval. With delay 2 and interval 1 the
    // calls fall at 2, 3, 4 and so on.
    t->waitingDelay = delay > 0;
    t->serial = serial_++;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key) t->removed = true;
    if (!updating_) std::erase_if(timers_, [](auto& t) { return t->removed; });
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](auto& t) { return t->target == target && t->key == key && !t->removed; });
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& t : timers_)
        if (t->target == target) t->removed = true;
    unscheduleUpdate(target);
    if (!updating_) std::erase_if(timers_, [](auto& t) { return t->removed; });
}

void Scheduler::forgetTarget(Ref* target) {
    unscheduleAllForTarget(target);
    // The pause mark is keyed by address, so it must go with the target; a later object at the
    // same address would otherwise start out paused.
    pausedTargets_.erase(target);
}

void Scheduler::pauseTarget(Ref* target) {
    pausedTargets_[target] = true;
    for (auto& u : updates_)
        if (u->target == target) u->paused = true;
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    // This also wakes entries that were scheduled with paused set, not just those stopped by
    // pauseTarget.
    pausedTargets_.erase(target);
    for (auto& u : updates_)
        if (u->target == target) u->paused = false;
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(Ref* target) const {
    return pausedTargets_.count(target) != 0;
}

void Scheduler::update(float dt) {
    elapsed_ += dt;
    // A callback may call update() itself. The inner call then finds the flag set, restores it on
    // leaving and leaves the erasing to the outer one.
    bool wasUpdating = updating_;
    updating_ = true;

    if (actionTick_) actionTick_(dt);

    // Work on a snapshot: callbacks may schedule or unschedule anything.
    auto updates = updates_;
    for (auto& u : updates) {
        if (u->removed || u->paused) continue;
        RefPtr<Ref> alive(u->target);
        SchedulerFunc fn = u->fn;  // the call may reschedule, replacing u->fn
        fn(dt);
    }

    auto timers = timers_;
    for (auto& t : timers) {
        if (t->removed || t->paused) continue;
        RefPtr<Ref> alive(t->target);
        t->elapsed += dt;
        if (t->waitingDelay) {
            if (t->elapsed + kTimeEpsilon < t->delay) continue;
            // Time past the delay counts towards the first interval: a delay of 0.5 reached at
            // 0.51 leaves 0.01.
            t->elapsed -= t->delay;
            t->waitingDelay = false;
            SchedulerFunc fn = t->fn;  // the call may reschedule, replacing t->fn
            fn(static_cast<float>(t->delay));
            if (t->removed) continue;
            // repeat counts the calls after the first. With repeat 2, timesFired reads 0, 1 and 2
            // after the three calls, and 2 >= 2 retires the timer; with repeat 0 the first call is
            // also the last.
            if (t->repeat != kRepeatForever && t->timesFired++ >= t->repeat) {
                t->removed = true;
                continue;
            }
            continue;
        }
        if (t->elapsed + kTimeEpsilon < t->interval) continue;
        double fired = t->interval > 0 ? t->interval : t->elapsed;
        // A timer fires at most once per step and keeps the rest: interval 1 with 2.5 elapsed
        // leaves 1.5, so it fires again in the next step. The max stops the epsilon from leaving a
        // negative remainder.
        t->elapsed = t->interval > 0 ? std::max(0.0, t->elapsed - t->interval) : 0.0;
        SchedulerFunc fn = t->fn;
        fn(static_cast<float>(fired));
        if (t->removed) continue;
        if (t->repeat != kRepeatForever && t->timesFired++ >= t->repeat) t->removed = true;
    }

    updating_ = wasUpdating;
    if (!updating_) {
        std::erase_if(updates_, [](auto& u) { return u->removed; });
        std::erase_if(timers_, [](auto& t) { return t->removed; });
    }
}

}  // namespace eng
