#pragma once
// The desktop window's input as the game's device input: the mouse as one
// finger (two with Shift), arrow keys as tilt, Space as a shake, and the
// window's minimise and restore as the app's background and foreground. No
// display is needed, so tests drive it as the window does.
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

namespace hp::desktop {

struct HeldKeys {
    bool left = false, right = false, up = false, down = false;
};

enum class WindowChange { FocusLost, FocusGained, Minimized, Hidden, Restored, Shown };

class InputMapping {
public:
    using Fingers = std::vector<std::pair<int, eng::Vec2>>;

    // Half the distance between the two fingers of a Shift+drag when it starts.
    static constexpr float kPinchHalfSpread = 100;
    // A shake: hard swings along y, turning every kShakeSwing seconds.
    static constexpr float kShakeSeconds = 0.4f, kShakeSwing = 0.1f;
    static constexpr double kShakeY = 1.6;
    // Arrow keys turn the device at this many g per second.
    static constexpr double kTiltRate = 1.5;

    // Pointer positions are design points (origin bottom left).
    void pointerDown(eng::Vec2 p, bool shift);
    void pointerMove(eng::Vec2 p);
    void pointerUp(eng::Vec2 p);
    void backKey();
    void menuKey();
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
    Fingers fingers(eng::Vec2 p) const;
    void send(eng::TouchPhase phase, const Fingers& f) const;
    void cancelTouches();

    bool down_ = false, pinch_ = false, background_ = false;
    eng::Vec2 start_;
    // The two fingers' offset from the start, the mouse's finger at +, the
    // mirrored one at -.
    eng::Vec2 spread_;
    double tiltX_ = 0, tiltY_ = 0;
    float shakeLeft_ = 0;
};

}  // namespace hp::desktop
