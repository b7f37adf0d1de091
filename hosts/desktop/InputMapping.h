#pragma once
// The desktop window's input as the game's device input: the mouse as one
// finger (two with Shift: hp::ShiftDrag), arrow keys as tilt, Space as a shake, Enter as
// the confirm button of the dialog on top, and the
// window's minimise and restore as the app's background and foreground. No
// display is needed, so tests drive it as the window does.
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "hosts/input/KeyTilt.h"
#include "hosts/input/ShiftDrag.h"

namespace hp::desktop {

using HeldKeys = KeyTilt::Keys;

enum class WindowChange { FocusLost, FocusGained, Minimized, Hidden, Restored, Shown };

class InputMapping {
public:
    using Fingers = std::vector<std::pair<int, eng::Vec2>>;

    // Pointer positions are design points (origin bottom left).
    void pointerDown(eng::Vec2 p, bool shift);
    void pointerMove(eng::Vec2 p);
    void pointerUp(eng::Vec2 p);
    void backKey();
    void menuKey();
    // Presses the OK of the dialog on top, where it has one; nothing otherwise.
    void confirmKey();
    void shake();

    // Once a frame: the accelerometer sample of the held arrows (and a shake),
    // sent to the game and returned.
    eng::Acceleration tick(const HeldKeys& keys, float dt, double now);

    // Losing focus changes nothing: a desktop game keeps running. Minimising
    // or hiding sends the app to the background, where input is dropped
    // rather than kept for later; restoring or showing brings it back.
    void windowChanged(WindowChange change);
    bool inBackground() const { return background_; }
    bool pointerIsDown() const { return down_; }

private:
    void cancelTouches();

    bool down_ = false, background_ = false;
    ShiftDrag drag_;  // the same mapping as the web page's
    KeyTilt tilt_;
};

}  // namespace hp::desktop
