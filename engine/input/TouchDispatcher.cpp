/*
 * Turns raw finger events into tracked touches and delivers them to registered delegates;
 * accelerometer samples and keys use a simpler broadcast. handle() finds or creates touches in
 * active_, passes them to dispatch(), and retires ended or cancelled ones only afterwards.
 * dispatch() offers touches one by one to targeted handlers, then gives the unswallowed rest to
 * standard ones as a batch. Callbacks may change registrations, so while depth_ is above zero
 * additions wait in pendingAdd_ and removals only flag the listed handlers; the outermost dispatch
 * then applies both.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

namespace eng {

namespace {
// The object behind a registered delegate, held for the length of one call:
// a handler that removes its own layer (the last owner) finishes on a live one.
// Registered delegates are alive (they unregister when they die), so the cast
// is safe here.
template <class Delegate>
RefPtr<Ref> keepAlive(Delegate* d) {
    return RefPtr<Ref>(dynamic_cast<Ref*>(d));
}
}  // namespace

Touch* Touch::create(int id, const Vec2& location, uint64_t generation) {
    return makeAutoreleased<Touch>(id, location, generation);
}

void TouchDispatcher::insert(std::shared_ptr<Handler> h) {
    if (depth_ > 0) {
        pendingAdd_.push_back(std::move(h));
        return;
    }
    // upper_bound puts a handler behind its equals. With priority/order pairs 0/0 and 5/1 in the
    // list, a new 0/2 lands between them. Because order is given at registration, handlers that
    // waited in pendingAdd_ still sort by when they were added.
    auto it = std::upper_bound(handlers_.begin(), handlers_.end(), h, [](auto& a, auto& b) {
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->order < b->order;
    });
    handlers_.insert(it, std::move(h));
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows) {
    if (!d || hasDelegate(d)) return;
    auto h = std::make_shared<Handler>();
    h->targeted = d;
    h->priority = priority;
    h->swallows = swallows;
    h->order = order_++;
    insert(std::move(h));
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* d, int priority) {
    if (!d || hasDelegate(d)) return;
    auto h = std::make_shared<Handler>();
    h->standard = d;
    h->priority = priority;
    h->order = order_++;
    insert(std::move(h));
}

// d is compared with key() as a bare address, so it must be the pointer to the delegate interface
// that was registered; the address of the enclosing object may differ.
void TouchDispatcher::removeDelegate(void* d) {
    for (auto& h : handlers_)
        if (h->key() == d) h->removed = true;
    std::erase_if(pendingAdd_, [&](auto& h) { return h->key() == d; });
    if (depth_ == 0) std::erase_if(handlers_, [](auto& h) { return h->removed; });
}

void TouchDispatcher::removeAllDelegates() {
    for (auto& h : handlers_) h->removed = true;
    pendingAdd_.clear();
    if (depth_ == 0) handlers_.clear();
}

bool TouchDispatcher::hasDelegate(void* d) const {
    // A handler flagged as removed does not count, so a delegate removed during a dispatch can
    // register again within it and gets a fresh Handler without the old claims.
    auto match = [&](auto& h) { return h->key() == d && !h->removed; };
    return std::any_of(handlers_.begin(), handlers_.end(), match) ||
           std::any_of(pendingAdd_.begin(), pendingAdd_.end(), match);
}

void TouchDispatcher::applyPending() {
    if (depth_ != 0) return;
    std::erase_if(handlers_, [](auto& h) { return h->removed; });
    auto pending = std::move(pendingAdd_);
    pendingAdd_.clear();
    for (auto& h : pending) insert(std::move(h));
}

void TouchDispatcher::cancelActive(const std::vector<std::pair<int, Vec2>>& fingers) {
    // touches holds raw pointers; keep owns the objects through the callbacks and the erase loop,
    // which still calls getID() while active_ lets go of them.
    std::vector<RefPtr<Touch>> keep;
    TouchSet touches;
    for (auto& [id, location] : fingers) {
        auto it = active_.find(id);
        if (it == active_.end() ||
            std::find(touches.begin(), touches.end(), it->second.get()) != touches.end())
            continue;
        keep.push_back(it->second);
        touches.push_back(it->second.get());
    }
    if (touches.empty()) return;
    if (dispatchEvents_) dispatch(TouchPhase::Cancelled, touches);
    for (Touch* t : touches) active_.erase(t->getID());
}

void TouchDispatcher::handle(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& fingers) {
    // A finger that begins again without ending: whoever has its old touch
    // hears it cancelled before the new one begins.
    if (phase == TouchPhase::Began) cancelActive(fingers);
    std::vector<RefPtr<Touch>> keep;
    TouchSet touches;
    for (auto& [id, location] : fingers) {
        RefPtr<Touch> touch;
        auto it = active_.find(id);
        if (phase == TouchPhase::Began) {
            if (it != active_.end()) continue;  // the same id twice in one event: the first counts
            touch = Touch::create(id, location, ++generations_);
            active_[id] = touch;
        } else {
            if (it == active_.end()) continue;  // never began: ignore
            touch = it->second;
            touch->moveTo(location);
        }
        keep.push_back(touch);
        touches.push_back(touch.get());
    }
    if (touches.empty()) return;
    // With dispatching off, touches are still created, moved and retired; just no handler is
    // called.
    if (dispatchEvents_) dispatch(phase, touches);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (Touch* t : touches) active_.erase(t->getID());
}

void TouchDispatcher::cancelAll() {
    if (active_.empty()) return;
    std::vector<RefPtr<Touch>> keep;
    TouchSet touches;
    for (auto& [id, t] : active_) {
        keep.push_back(t);
        touches.push_back(t.get());
    }
    // active_ is cleared after the callbacks, so activeTouchCount() still includes the cancelled
    // touches while they run.
    if (dispatchEvents_) dispatch(TouchPhase::Cancelled, touches);
    active_.clear();
}

void TouchDispatcher::dispatch(TouchPhase phase, const TouchSet& touches) {
    ++depth_;
    // The loops walk their own list of shared pointers, but the Handler objects are the same, so a
    // removed flag set in a callback is seen at the next check.
    auto handlers = handlers_;
    TouchSet remaining = touches;

    for (Touch* touch : touches) {
        for (auto& h : handlers) {
            if (!h->targeted || h->removed) continue;
            RefPtr<Ref> alive = keepAlive(h->targeted);
            bool claimed = false;
            if (phase == TouchPhase::Began) {
                claimed = h->targeted->onTouchBegan(touch);
                // A handler that removed itself inside onTouchBegan records no claim, yet the
                // touch it just accepted is still withheld below if it swallows.
                if (claimed && !h->removed) h->claimed.insert(touch->getGeneration());
            } else if (h->claimed.count(touch->getGeneration())) {
                claimed = true;
                switch (phase) {
                    case TouchPhase::Moved:
                        h->targeted->onTouchMoved(touch);
                        break;
                    case TouchPhase::Ended:
                        h->targeted->onTouchEnded(touch);
                        break;
                    case TouchPhase::Cancelled:
                        h->targeted->onTouchCancelled(touch);
                        break;
                    default:
                        break;
                }
                if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
                    h->claimed.erase(touch->getGeneration());
            }
            // Example: touches A and B begin and a swallowing handler claims only A. The break
            // keeps A from later targeted handlers, and standard handlers receive just B. The
            // stored claim sets claimed again on later events, so A's moves and end take the same
            // course while the handler stays registered.
            if (claimed && h->swallows) {
                std::erase(remaining, touch);
                break;
            }
        }
    }

    if (!remaining.empty()) {
        for (auto& h : handlers) {
            if (!h->standard || h->removed) continue;
            RefPtr<Ref> alive = keepAlive(h->standard);
            switch (phase) {
                case TouchPhase::Began:
                    h->standard->onTouchesBegan(remaining);
                    break;
                case TouchPhase::Moved:
                    h->standard->onTouchesMoved(remaining);
                    break;
                case TouchPhase::Ended:
                    h->standard->onTouchesEnded(remaining);
                    break;
                case TouchPhase::Cancelled:
                    h->standard->onTouchesCancelled(remaining);
                    break;
            }
        }
    }
    --depth_;
    applyPending();
}

void InputBroadcaster::addAccelerometerDelegate(AccelerometerDelegate* d) {
    if (d && !hasAccelerometerDelegate(d)) accel_.push_back(d);
}
void InputBroadcaster::removeAccelerometerDelegate(AccelerometerDelegate* d) {
    std::erase(accel_, d);
}
bool InputBroadcaster::hasAccelerometerDelegate(AccelerometerDelegate* d) const {
    return std::find(accel_.begin(), accel_.end(), d) != accel_.end();
}
void InputBroadcaster::addKeypadDelegate(KeypadDelegate* d) {
    if (d && std::find(keys_.begin(), keys_.end(), d) == keys_.end()) keys_.push_back(d);
}
void InputBroadcaster::removeKeypadDelegate(KeypadDelegate* d) {
    std::erase(keys_, d);
}

// Walks a copy because a callback may add or remove delegates; one added now hears from the next
// sample on.
void InputBroadcaster::accelerate(const Acceleration& a) {
    auto delegates = accel_;
    for (auto* d : delegates) {
        // Checked before the pointer is used: a delegate removed by an earlier callback in this
        // round may already be destroyed.
        if (!hasAccelerometerDelegate(d)) continue;
        RefPtr<Ref> alive = keepAlive(d);
        d->didAccelerate(a);
    }
}

// Same scheme as accelerate(): a copy of the list, then a membership check before each call, so a
// delegate removed during this key press is skipped.
void InputBroadcaster::backKey() {
    auto delegates = keys_;
    for (auto* d : delegates) {
        if (std::find(keys_.begin(), keys_.end(), d) == keys_.end()) continue;
        RefPtr<Ref> alive = keepAlive(d);
        d->keyBackClicked();
    }
}

void InputBroadcaster::menuKey() {
    auto delegates = keys_;
    for (auto* d : delegates) {
        if (std::find(keys_.begin(), keys_.end(), d) == keys_.end()) continue;
        RefPtr<Ref> alive = keepAlive(d);
        d->keyMenuClicked();
    }
}

}  // namespace eng
