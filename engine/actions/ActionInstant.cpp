/*
 * Applies one-off effects to the target node. The work sits in update, which ignores its argument
 * and acts again on every call, so whoever drives an action must call it once per run. A stopped
 * action has a null target_ and does nothing.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace eng {

Place* Place::create(const Vec2& position) {
    return makeAutoreleased<Place>(position);
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

Show* Show::create() {
    return makeAutoreleased<Show>();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}

Hide* Hide::create() {
    return makeAutoreleased<Hide>();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}

RemoveSelf* RemoveSelf::create() {
    return makeAutoreleased<RemoveSelf>();
}
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(true);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return makeAutoreleased<CallFunc>(std::move(fn));
}
void CallFunc::update(float) {
    // Calling an empty std::function would throw, so it is tested first.
    if (fn_ && target_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    return makeAutoreleased<CallFuncN>(std::move(fn));
}
void CallFuncN::update(float) {
    if (fn_ && target_) fn_(target_);
}

// The data pointer is only stored and passed on, so the caller must keep what it points to alive.
CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> fn, void* data) {
    return makeAutoreleased<CallFuncND>(std::move(fn), data);
}
void CallFuncND::update(float) {
    if (fn_ && target_) fn_(target_, data_);
}

}  // namespace eng
