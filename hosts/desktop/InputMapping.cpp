/*
 * Turns desktop pointer, key and window events into the engine's touches, key events and
 * accelerations. A press starts one finger, or two mirrored ones when shift is held, and that
 * choice lasts until release. In the background, input is held back from the engine; going there
 * cancels a running touch first, so the engine is not left with a finger down.
 */
#include "hosts/desktop/InputMapping.h"

#include <algorithm>
#include <cmath>

#include "GameApplication.h"
#include "engine/core/Director.h"

namespace hp::desktop {

namespace {

eng::Director* director() {
    return eng::Director::getInstance();
}

}  // namespace

InputMapping::Fingers InputMapping::fingers(eng::Vec2 p) const {
    if (!pinch_) return {{0, p}};
    // The pair mirrors around the press point, and p plays no part: spread_ must be current before
    // this is called.
    return {{0, start_ + spread_}, {1, start_ - spread_}};
}

void InputMapping::send(eng::TouchPhase phase, const Fingers& f) const {
    director()->getTouchDispatcher()->handle(phase, f);
}

void InputMapping::pointerDown(eng::Vec2 p, bool shift) {
    if (background_ || down_) return;
    down_ = true;
    pinch_ = shift;
    start_ = p;
    spread_ = eng::Vec2(kPinchHalfSpread, 0);
    send(eng::TouchPhase::Began, fingers(p));
}

void InputMapping::pointerMove(eng::Vec2 p) {
    if (background_ || !down_) return;
    if (!pinch_) {
        send(eng::TouchPhase::Moved, fingers(p));
        return;
    }
    // Moving the pointer 30 to the right adds 30 to the half spread, so the gap between the
    // fingers grows by 60.
    const eng::Vec2 spread = eng::Vec2(kPinchHalfSpread, 0) + (p - start_);
    // Fingers cannot pass through each other: where they would cross, they
    // lift and land again, so that drawing them further apart on the other
    // side is a spread with the left and right fingers where they are.
    const bool crossed = (spread.x < 0) != (spread_.x < 0);
    // Sent before spread_ changes, so the fingers lift where they last were.
    if (crossed) send(eng::TouchPhase::Ended, fingers(p));
    spread_ = spread;
    send(crossed ? eng::TouchPhase::Began : eng::TouchPhase::Moved, fingers(p));
}

void InputMapping::pointerUp(eng::Vec2 p) {
    if (background_ || !down_) return;
    // Brings the fingers to the release point first, so the end is not a jump from the last
    // reported move.
    pointerMove(p);
    send(eng::TouchPhase::Ended, fingers(p));
    down_ = pinch_ = false;
}

void InputMapping::backKey() {
    if (!background_) director()->getInputBroadcaster()->backKey();
}

void InputMapping::menuKey() {
    if (!background_) director()->getInputBroadcaster()->menuKey();
}

void InputMapping::shake() {
    if (!background_) tilt_.shake();
}

eng::Acceleration InputMapping::tick(const HeldKeys& keys, float dt, double now) {
    // Sampled in the background too, so the caller gets a value each tick; just the broadcast is
    // held back.
    eng::Acceleration a = tilt_.sample(keys, dt, now);
    if (!background_) director()->getInputBroadcaster()->accelerate(a);
    return a;
}

void InputMapping::cancelTouches() {
    if (down_) director()->getTouchDispatcher()->cancelAll();
    // With down_ cleared, a release that still arrives later is ignored.
    down_ = pinch_ = false;
}

void InputMapping::windowChanged(WindowChange change) {
    switch (change) {
        case WindowChange::FocusLost:
            // The button may come up where the window cannot see it.
            cancelTouches();
            break;
        case WindowChange::FocusGained:
            break;
        case WindowChange::Minimized:
        case WindowChange::Hidden:
            // Minimized and Hidden may both arrive; the flag lets the application enter the
            // background once.
            if (background_) break;
            cancelTouches();
            tilt_.stopShaking();
            background_ = true;
            GameApplication::shared()->applicationDidEnterBackground();
            break;
        case WindowChange::Restored:
        case WindowChange::Shown:
            // Mirrors the case above: the application returns to the foreground only if it had
            // left it.
            if (!background_) break;
            background_ = false;
            GameApplication::shared()->applicationWillEnterForeground();
            break;
    }
}

}  // namespace hp::desktop
