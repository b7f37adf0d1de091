/*
 * Trims a window to the allowed aspect range by shortening one side and centring the result.
 */
#include "engine/core/ViewFit.h"

#include <algorithm>
#include <cmath>

namespace eng {

ViewRect fitView(int windowWidth, int windowHeight, AspectRange aspects) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const double aspect = double(windowWidth) / windowHeight;
    ViewRect view{0, 0, windowWidth, windowHeight};
    if (aspect < aspects.min) {
        // With a minimum of 16:9, a 1600x1200 window gives a view 900 high at y 150. The clamp
        // keeps at least one pixel.
        view.height =
            std::clamp(static_cast<int>(std::lround(windowWidth / double(aspects.min))), 1, windowHeight);
        view.y = (windowHeight - view.height) / 2;
    } else if (aspect > aspects.max) {
        view.width =
            std::clamp(static_cast<int>(std::lround(windowHeight * double(aspects.max))), 1, windowWidth);
        view.x = (windowWidth - view.width) / 2;
    }
    return view;
}

}  // namespace eng
