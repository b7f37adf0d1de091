#pragma once
// The mouse as a finger, and with Shift as two, for the window and the page
// alike: the two start 200 points apart, mirrored about where the drag began;
// dragging outwards spreads them, inwards pinches, and drawn on past each
// other they lift and land again, so that going further is a spread with the
// left and right fingers where they are.
#include <utility>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace hp {

class ShiftDrag {
public:
    using Fingers = std::vector<std::pair<int, eng::Vec2>>;
    struct Event {
        eng::TouchPhase phase;
        Fingers fingers;
    };
    // Half the distance between the two fingers when a Shift+drag starts.
    static constexpr float kHalfSpread = 100;

    // A drag from p with the finger `id` (and `id + 1` with Shift).
    std::vector<Event> down(eng::Vec2 p, bool shift, int id = 0) {
        id_ = id;
        pinch_ = shift;
        start_ = p;
        spread_ = eng::Vec2(kHalfSpread, 0);
        return {{eng::TouchPhase::Began, fingers(p)}};
    }
    std::vector<Event> move(eng::Vec2 p) {
        if (!pinch_) return {{eng::TouchPhase::Moved, fingers(p)}};
        const eng::Vec2 spread = eng::Vec2(kHalfSpread, 0) + (p - start_);
        const bool crossed = (spread.x < 0) != (spread_.x < 0);
        std::vector<Event> out;
        if (crossed) out.push_back({eng::TouchPhase::Ended, fingers(p)});
        spread_ = spread;
        out.push_back({crossed ? eng::TouchPhase::Began : eng::TouchPhase::Moved, fingers(p)});
        return out;
    }
    std::vector<Event> up(eng::Vec2 p) {
        std::vector<Event> out = move(p);
        out.push_back({eng::TouchPhase::Ended, fingers(p)});
        pinch_ = false;
        return out;
    }
    bool pinching() const { return pinch_; }

    static void send(eng::TouchDispatcher& to, const std::vector<Event>& events) {
        for (const Event& e : events) to.handle(e.phase, e.fingers);
    }

private:
    Fingers fingers(eng::Vec2 p) const {
        if (!pinch_) return {{id_, p}};
        return {{id_, start_ + spread_}, {id_ + 1, start_ - spread_}};
    }

    int id_ = 0;
    bool pinch_ = false;
    eng::Vec2 start_;
    // The two fingers' offset from the start: the mouse's finger at +, the mirrored one at -.
    eng::Vec2 spread_;
};

}  // namespace hp
