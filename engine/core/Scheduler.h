#pragma once
// Per-frame updates and timed callbacks. Everything is keyed by a target (the
// node that owns it) so that a node's timers can be paused with it and removed
// when it is cleaned up. The scheduler does not own its targets (a target
// forgets its timers when it dies), but keeps each one alive while calling it,
// so a call-back that removes its own node finishes on a live one. Time is accumulated in double precision
// and a timer keeps its sub-frame overshoot, so a 1 s timer at 60 fps fires every 60 frames.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    // Runs fn(dt) every frame for target, in the order targets were added.
    void scheduleUpdate(Ref* target, SchedulerFunc fn, int priority = 0, bool paused = false);
    void unscheduleUpdate(Ref* target);
    bool hasUpdate(Ref* target) const;

    // fn(elapsed) every interval seconds (0 = every frame), repeated repeat more
    // times after the first call (kRepeatForever for ever), first after delay.
    void schedule(Ref* target, const std::string& key, SchedulerFunc fn, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f, bool paused = false);
    void scheduleOnce(Ref* target, const std::string& key, SchedulerFunc fn, float delay,
                      bool paused = false) {
        schedule(target, key, std::move(fn), 0.0f, 0, delay, paused);
    }
    void unschedule(Ref* target, const std::string& key);
    bool isScheduled(Ref* target, const std::string& key) const;
    // Timers and the per-frame update of a target.
    void unscheduleAllForTarget(Ref* target);

    // Drops everything known about a target that is going away.
    void forgetTarget(Ref* target);

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(Ref* target) const;

    // The action manager runs before every per-frame update.
    void setActionTick(std::function<void(float)> tick) { actionTick_ = std::move(tick); }

    void update(float dt);
    double getElapsedTime() const { return elapsed_; }

private:
    struct Update {
        Ref* target;
        SchedulerFunc fn;
        int priority;
        bool paused;
        bool removed = false;
    };
    struct Timer {
        Ref* target;
        std::string key;
        SchedulerFunc fn;
        double interval;
        unsigned repeat;
        double delay;
        bool paused;
        double elapsed = 0;
        bool waitingDelay;
        unsigned timesFired = 0;
        bool removed = false;
        long long serial;
    };

    std::vector<std::shared_ptr<Update>> updates_;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::map<Ref*, bool> pausedTargets_;
    std::function<void(float)> actionTick_;
    double elapsed_ = 0;
    long long serial_ = 0;
    bool updating_ = false;
};

}  // namespace eng
