#pragma once
// Routes touches to handlers. Targeted (single-touch) handlers go first, by
// priority (lower first; equal priorities in the order they were added): a
// handler that claims a touch on began receives its later events, and a
// swallowing handler keeps claimed touches from every handler after it; a
// handler that refused a touch hears nothing more of it. Touches are known
// by their identity (finger id and generation), never by address. A finger
// id that begins again while its touch is active first cancels that touch,
// for every handler that has it, then begins a new one.
// Standard (multi-touch) handlers then get the touches nobody swallowed.
// Handlers added or removed while a touch is being dispatched take effect
// after it (a removed one gets nothing more at once). Registrations do not own
// their objects (a layer unregisters itself when it dies); the object called
// is kept alive until its call returns.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/input/Touch.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class TouchDispatcher {
public:
    void addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows);
    void addStandardDelegate(StandardTouchDelegate* d, int priority);
    void removeDelegate(void* d);
    void removeAllDelegates();
    bool hasDelegate(void* d) const;

    // Transitions turn dispatching off while scenes slide.
    void setDispatchEvents(bool on) { dispatchEvents_ = on; }
    bool isDispatchEvents() const { return dispatchEvents_; }

    // One touch event with the given fingers (id, location in points). Began
    // creates the touches (cancelling any still active under the same ids),
    // moved updates them, ended and cancelled retire them.
    void handle(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers);
    // Cancels every active touch (the app goes to the background).
    void cancelAll();
    std::size_t activeTouchCount() const { return active_.size(); }

private:
    struct Handler {
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        int priority = 0;
        bool swallows = false;
        unsigned long long order = 0;
        std::set<uint64_t> claimed;  // generations
        bool removed = false;
        void* key() const { return targeted ? static_cast<void*>(targeted) : static_cast<void*>(standard); }
    };

    void dispatch(TouchPhase phase, const TouchSet& touches);
    // Cancels and retires the active touches of these fingers.
    void cancelActive(const std::vector<std::pair<int, Vec2>>& fingers);
    void insert(std::shared_ptr<Handler> h);
    void applyPending();

    std::vector<std::shared_ptr<Handler>> handlers_;
    std::vector<std::shared_ptr<Handler>> pendingAdd_;
    std::map<int, RefPtr<Touch>> active_;
    unsigned long long order_ = 0;
    uint64_t generations_ = 0;
    int depth_ = 0;
    bool dispatchEvents_ = true;
};

// Accelerometer samples and the back and menu keys go to every registered
// delegate, in the order they registered.
class InputBroadcaster {
public:
    void addAccelerometerDelegate(AccelerometerDelegate* d);
    void removeAccelerometerDelegate(AccelerometerDelegate* d);
    void addKeypadDelegate(KeypadDelegate* d);
    void removeKeypadDelegate(KeypadDelegate* d);
    bool hasAccelerometerDelegate(AccelerometerDelegate* d) const;

    void accelerate(const Acceleration& a);
    void backKey();
    void menuKey();

private:
    std::vector<AccelerometerDelegate*> accel_;
    std::vector<KeypadDelegate*> keys_;
};

}  // namespace eng
