#pragma once
// Where the game's picture sits in a window. The design height fills the
// window's height and the width follows the window, as long as the window's
// aspect (width / height) lies in [minAspect, maxAspect]. A narrower window
// keeps the narrowest view, filling its width with bars above and below; a
// wider one keeps the widest, filling its height with bars at the sides.
#include <limits>

namespace eng {

struct AspectRange {
    float min = 0;
    float max = std::numeric_limits<float>::infinity();
};

// Phones' screens run from 16:9 to 21:9; desktop windows are held to that.
inline constexpr AspectRange kPhoneAspects{16.0f / 9.0f, 21.0f / 9.0f};

// The view in window pixels, origin at the window's top left.
struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ViewRect&) const = default;
};

// A window of no area gives a view of no area.
ViewRect fitView(int windowWidth, int windowHeight, AspectRange aspects = {});

}  // namespace eng
