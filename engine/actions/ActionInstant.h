#pragma once
// Actions that happen at once: place, show, hide, remove, and call-backs.
#include <functional>

#include "engine/actions/Action.h"

namespace eng {

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position) {
        position_ = position;
        return true;
    }
    void update(float t) override;
    // A lap of places (a running light) goes on around the moved target.
    void targetMovedBy(const Vec2& d) override { position_ += d; }

private:
    Vec2 position_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    void update(float t) override;
    ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    void update(float t) override;
    ActionInstant* reverse() const override;
};

// Removes the target from its parent, cleaning it up.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    bool init() { return true; }
    void update(float t) override;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn) {
        fn_ = std::move(fn);
        return true;
    }
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Calls back with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    bool init(std::function<void(Node*)> fn) {
        fn_ = std::move(fn);
        return true;
    }
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

// Calls back with the target node and a data word given at creation.
class CallFuncND : public ActionInstant {
public:
    static CallFuncND* create(std::function<void(Node*, void*)> fn, void* data);
    bool init(std::function<void(Node*, void*)> fn, void* data) {
        fn_ = std::move(fn);
        data_ = data;
        return true;
    }
    void update(float t) override;

private:
    std::function<void(Node*, void*)> fn_;
    void* data_ = nullptr;
};

}  // namespace eng
