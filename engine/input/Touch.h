#pragma once
// One finger on the screen, in design points (origin bottom left).
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

// Which touch a touch is: its finger's id and the generation the dispatcher
// gave it when it began. Two touches never share one (an address can: a new
// touch may be made where a finished one lay), so a handler keeps this, not
// the pointer, to know a touch again. Empty (false) for none.
struct TouchIdentity {
    int id = 0;
    uint64_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const TouchIdentity&) const = default;
};

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location, uint64_t generation = 0);
    bool init(int id, const Vec2& location, uint64_t generation) {
        id_ = id;
        generation_ = generation;
        location_ = previous_ = start_ = location;
        return true;
    }

    int getID() const { return id_; }
    // Given by the dispatcher, never twice; 0 for a touch made by hand.
    uint64_t getGeneration() const { return generation_; }
    TouchIdentity identity() const { return {id_, generation_}; }
    bool is(const TouchIdentity& identity) const { return identity && identity == this->identity(); }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // A new sample of the same finger: the old location becomes the previous one.
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_ = 0;
    uint64_t generation_ = 0;
    Vec2 location_, previous_, start_;
};

using TouchSet = std::vector<Touch*>;

// Handles one touch at a time; claims a touch by returning true from began.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* /*touch*/) {}
    virtual void onTouchEnded(Touch* /*touch*/) {}
    virtual void onTouchCancelled(Touch* /*touch*/) {}
};

// Receives sets of touches (multi-touch).
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void onTouchesBegan(const TouchSet& /*touches*/) {}
    virtual void onTouchesMoved(const TouchSet& /*touches*/) {}
    virtual void onTouchesEnded(const TouchSet& /*touches*/) {}
    virtual void onTouchesCancelled(const TouchSet& /*touches*/) {}
};

struct Acceleration {
    double x = 0, y = 0, z = 0;  // units of gravity
    double timestamp = 0;
};

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void didAccelerate(const Acceleration& a) = 0;
};

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace eng
