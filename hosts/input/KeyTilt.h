#pragma once
// The device's tilt from four held keys and a shake key, for hosts on a
// keyboard: lying flat face up (z = -1 g) at rest, each axis approaching the
// held direction at kTiltRate g/s, so holding a key for a second turns that
// axis past 0.96 g. A shake swings y hard for a moment, the device held up in
// the hand, so gravity no longer lies along z alone (a level that asks for
// |z| < 1 while shaken takes it).
#include <algorithm>
#include <cmath>

#include "engine/input/Touch.h"

namespace hp {

class KeyTilt {
public:
    struct Keys {
        bool left = false, right = false, up = false, down = false;
    };

    // A shake: hard swings along y, turning every kShakeSwing seconds.
    static constexpr float kShakeSeconds = 0.4f, kShakeSwing = 0.1f;
    static constexpr double kShakeY = 1.6;
    static constexpr double kTiltRate = 1.5;

    eng::Acceleration sample(const Keys& keys, float dt, double now) {
        approach(x_, (keys.right ? 1.0 : 0.0) - (keys.left ? 1.0 : 0.0), kTiltRate * dt);
        approach(y_, (keys.up ? 1.0 : 0.0) - (keys.down ? 1.0 : 0.0), kTiltRate * dt);
        eng::Acceleration a{x_, y_, -std::sqrt(std::max(0.0, 1.0 - std::min(1.0, x_ * x_ + y_ * y_))), now};
        if (shakeLeft_ > 0) {
            const int swing = static_cast<int>((kShakeSeconds - shakeLeft_) / kShakeSwing);
            shakeLeft_ -= dt;
            a.y = swing % 2 == 0 ? kShakeY : -kShakeY;
            a.z *= 0.5;
        }
        return a;
    }
    void shake() { shakeLeft_ = kShakeSeconds; }
    void stopShaking() { shakeLeft_ = 0; }

private:
    static void approach(double& v, double target, double step) {
        v = v < target ? std::min(target, v + step) : std::max(target, v - step);
    }
    double x_ = 0, y_ = 0;
    float shakeLeft_ = 0;
};

}  // namespace hp
