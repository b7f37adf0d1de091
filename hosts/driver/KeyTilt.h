#pragma once
// The device's tilt from four held keys, for hosts on a keyboard: lying flat
// face up (z = -1 g) at rest, each axis approaching the held direction at
// ~1.5 g/s, so holding a key for a second turns that axis past 0.96 g. A shake
// swings y hard for a moment.
#include <algorithm>
#include <cmath>

#include "engine/input/Touch.h"

namespace hp {

class KeyTilt {
public:
    struct Keys {
        bool left = false, right = false, up = false, down = false;
    };

    eng::Acceleration sample(Keys keys, float dt, double now) {
        approach(x_, (keys.right ? 1.0 : 0.0) - (keys.left ? 1.0 : 0.0), dt);
        approach(y_, (keys.up ? 1.0 : 0.0) - (keys.down ? 1.0 : 0.0), dt);
        double z = -std::sqrt(std::max(0.0, 1.0 - std::min(1.0, x_ * x_ + y_ * y_)));
        double y = y_;
        if (shake_ > 0) {
            shake_ -= dt;
            y = (++shakeFlip_ % 2 ? 1.6 : -1.6);
        }
        return {x_, y, z, now};
    }
    void shake() { shake_ = 0.4f; }

private:
    static void approach(double& v, double target, float dt) {
        double step = 1.5 * dt;
        v = v < target ? std::min(target, v + step) : std::max(target, v - step);
    }
    double x_ = 0, y_ = 0;
    float shake_ = 0;
    unsigned shakeFlip_ = 0;
};

}  // namespace hp
