/*
 * Collects touches, keys and tilt from the host under one mutex and replays them on the engine
 * thread. The push methods add to a deque or overwrite the single tilt slot, and deliver() empties
 * both in one locked swap, then dispatches with the lock released.
 */
#include "jni/InputQueue.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace hp::jni {
namespace {

// Compares ids position by position, so the same fingers listed in another order do not match and
// their moves stay separate events.
bool sameFingerIds(const InputQueue::Fingers& a, const InputQueue::Fingers& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first) return false;
    return true;
}

}  // namespace

void InputQueue::pushTouches(eng::TouchPhase phase, Fingers fingers) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A move only matters for where it ends until a frame looks at it.
    if (phase == eng::TouchPhase::Moved && !events_.empty()) {
        // Only the newest event may absorb a move: reaching further back would carry a position
        // across a press, a release or a key.
        if (auto* last = std::get_if<Touches>(&events_.back());
            last && last->phase == eng::TouchPhase::Moved && sameFingerIds(last->fingers, fingers)) {
            last->fingers = std::move(fingers);
            return;
        }
    }
    pushLocked(Touches{phase, std::move(fingers)});
}

void InputQueue::pushKey(Key key) {
    std::lock_guard<std::mutex> lock(mutex_);
    pushLocked(key);
}

void InputQueue::pushAcceleration(double x, double y, double z) {
    std::lock_guard<std::mutex> lock(mutex_);
    tilt_ = Tilt{x, y, z};
}

void InputQueue::pushLocked(Event event) {
    // With 256 held, the next push removes the front one and the size stays 256. Callers must hold
    // mutex_, which is not recursive.
    if (events_.size() >= kMaxEvents) {
        events_.pop_front();
        ++dropped_;
    }
    events_.push_back(std::move(event));
}

void InputQueue::deliver(eng::Director* director) {
    std::deque<Event> events;
    std::optional<Tilt> tilt;
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Handlers below may push or clear without deadlocking, as the lock is gone by then; what
        // they push waits for the next call.
        events.swap(events_);
        tilt = std::exchange(tilt_, std::nullopt);
        dropped = std::exchange(dropped_, 0);
    }
    if (dropped)
        ENG_LOGW("jni: %zu input events came without a frame to take them; the oldest %zu were dropped",
                 dropped + events.size(), dropped);
    for (const Event& event : events) {
        if (const auto* touches = std::get_if<Touches>(&event)) {
            Fingers points;
            points.reserve(touches->fingers.size());
            for (const auto& [id, pixel] : touches->fingers)
                points.push_back({id, director->convertToGL(pixel)});
            director->getTouchDispatcher()->handle(touches->phase, points);
        } else if (std::get<Key>(event) == Key::Back) {
            director->getInputBroadcaster()->backKey();
        } else {
            director->getInputBroadcaster()->menuKey();
        }
    }
    // Stamped with the time of delivery, not of the sample.
    if (tilt)
        director->getInputBroadcaster()->accelerate({tilt->x, tilt->y, tilt->z, director->getTotalTime()});
}

void InputQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    tilt_.reset();
    dropped_ = 0;
}

std::size_t InputQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size() + (tilt_ ? 1 : 0);
}

}  // namespace hp::jni
