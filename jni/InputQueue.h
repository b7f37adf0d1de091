#pragma once
// Input that the host hands over between frames, from any thread, held until
// the engine thread's next frame. Bounded however long the host goes without
// drawing: tilt keeps only its newest sample, a run of moves of the same
// fingers keeps only its last position, and past kMaxEvents the oldest events
// are dropped (with a log line when they are handed over).
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/TouchDispatcher.h"

namespace eng {
class Director;
}

namespace hp::jni {

class InputQueue {
public:
    static constexpr std::size_t kMaxEvents = 256;

    enum class Key { Back, Menu };
    // Finger positions in surface pixels, origin top left: turned into points
    // when delivered, with the frame size of that moment.
    using Fingers = std::vector<std::pair<int, eng::Vec2>>;

    void pushTouches(eng::TouchPhase phase, Fingers fingers);
    void pushKey(Key key);
    void pushAcceleration(double x, double y, double z);

    // Hands everything held to the director, in arrival order, then the newest
    // tilt sample. On the engine thread.
    void deliver(eng::Director* director);
    // Forgets everything held (the app went to the background: its touches
    // were cancelled, and an old tilt means nothing on return).
    void clear();

    std::size_t size() const;

private:
    struct Touches {
        eng::TouchPhase phase;
        Fingers fingers;
    };
    using Event = std::variant<Touches, Key>;
    struct Tilt {
        double x, y, z;
    };

    void pushLocked(Event event);

    mutable std::mutex mutex_;
    std::deque<Event> events_;
    std::optional<Tilt> tilt_;
    std::size_t dropped_ = 0;
};

}  // namespace hp::jni
