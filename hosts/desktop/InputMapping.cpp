/*
 * Passes the window's pointer, keys and state changes on to the game: as touches through the touch
 * dispatcher, as key and tilt events through the input broadcaster, and as background and
 * foreground calls on the application. background_ holds input back while the window is away, and
 * down_ marks a press in progress, so moves and releases without one are dropped.
 */
#include "hosts/desktop/InputMapping.h"

#include <algorithm>
#include <cmath>

#include "GameApplication.h"
#include "ModalLayer.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace hp::desktop {

namespace {

eng::Director* director() {
    return eng::Director::getInstance();
}

}  // namespace

void InputMapping::pointerDown(eng::Vec2 p, bool shift) {
    if (background_ || down_) return;
    down_ = true;
    ShiftDrag::send(*director()->getTouchDispatcher(), drag_.down(p, shift));
}

void InputMapping::pointerMove(eng::Vec2 p) {
    if (background_ || !down_) return;
    ShiftDrag::send(*director()->getTouchDispatcher(), drag_.move(p));
}

void InputMapping::pointerUp(eng::Vec2 p) {
    if (background_ || !down_) return;
    ShiftDrag::send(*director()->getTouchDispatcher(), drag_.up(p));
    down_ = false;
}

void InputMapping::backKey() {
    if (!background_) director()->getInputBroadcaster()->backKey();
}

void InputMapping::menuKey() {
    if (!background_) director()->getInputBroadcaster()->menuKey();
}

void InputMapping::confirmKey() {
    if (!background_) ModalLayer::offerConfirmKey(director()->getRunningScene());
}

void InputMapping::shake() {
    if (!background_) tilt_.shake();
}

eng::Acceleration InputMapping::tick(const HeldKeys& keys, float dt, double now) {
    // Sampled and returned in the background too; only the broadcast to the game is held back.
    eng::Acceleration a = tilt_.sample(keys, dt, now);
    if (!background_) director()->getInputBroadcaster()->accelerate(a);
    return a;
}

void InputMapping::cancelTouches() {
    if (down_) director()->getTouchDispatcher()->cancelAll();
    down_ = false;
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
            // Only the first of these changes counts, so the sequence Minimized, Hidden, Restored,
            // Shown gives one background call and one foreground call.
            if (background_) break;
            // Touches are cancelled before the game is told that it enters the background. This
            // also clears down_, so a release that arrives after the return is ignored.
            cancelTouches();
            tilt_.stopShaking();
            background_ = true;
            GameApplication::shared()->applicationDidEnterBackground();
            break;
        case WindowChange::Restored:
        case WindowChange::Shown:
            if (!background_) break;
            background_ = false;
            GameApplication::shared()->applicationWillEnterForeground();
            break;
    }
}

}  // namespace hp::desktop
