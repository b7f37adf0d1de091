#pragma once
// Per-frame updates and timed callbacks. Everything is keyed by a target (the
// node that owns it) so that a node's timers can be paused with it and removed
// when it is cleaned up. Time is accumulated in double precision and a timer
// keeps its sub-frame overshoot, so a 1 s timer at 60 fps fires every 60 frames.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max();

    // Runs fn(dt) every frame for target, in the order targets were added.
    void scheduleUpdate(void* target, SchedulerFunc fn, int priority = 0, bool paused = false);
    void unscheduleUpdate(void* target);
    bool hasUpdate(void* target) const;

    // fn(elapsed) every interval seconds (0 = every frame), repeated repeat more
    // times after the first call (kRepeatForever for ever), first after delay.
    void schedule(void* target, const std::string& key, SchedulerFunc fn, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0.0f, bool paused = false);
    void scheduleOnce(void* target, const std::string& key, SchedulerFunc fn, float delay, bool paused = false) {
        schedule(target, key, std::move(fn), 0.0f, 0, delay, paused);
    }
    void unschedule(void* target, const std::string& key);
    bool isScheduled(void* target, const std::string& key) const;
    // Timers and the per-frame update of a target.
    void unscheduleAllForTarget(void* target);

    // Drops everything known about a target that is going away.
    void forgetTarget(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // The action manager runs before every per-frame update.
    void setActionTick(std::function<void(float)> tick) { actionTick_ = std::move(tick); }

    void update(float dt);
    double getElapsedTime() const { return elapsed_; }

private:
    struct Update {
        void* target;
        SchedulerFunc fn;
        int priority;
        bool paused;
        bool removed = false;
    };
    struct Timer {
        void* target;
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
    std::map<void*, bool> pausedTargets_;
    std::function<void(float)> actionTick_;
    double elapsed_ = 0;
    long long serial_ = 0;
    bool updating_ = false;
};

}  // namespace eng
