/*
 * Cuts the swept sector out of a rectangle by casting rays from its centre to its edges and adding
 * the corners passed in between.
 */
#include "engine/render/RadialSweep.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<Vec2> radialSector(const Rect& r, double percent) {
    constexpr double kEps = 1e-6;
    const double cx = r.getMidX(), cy = r.getMidY();
    const double hw = r.size.width / 2, hh = r.size.height / 2;
    const double sweep = percent / 100.0 * 2.0 * M_PI;
    auto edgePoint = [&](double angle) {
        // Clockwise from up in a y-up space: direction (sin, cos).
        double dx = std::sin(angle), dy = std::cos(angle);
        // A ray nearly parallel to a side gets 1e300 for it, so the other side wins and nothing is
        // divided by nearly zero.
        double t = std::min(std::fabs(dx) > kEps ? hw / std::fabs(dx) : 1e300,
                            std::fabs(dy) > kEps ? hh / std::fabs(dy) : 1e300);
        return Vec2(static_cast<float>(cx + dx * t), static_cast<float>(cy + dy * t));
    };
    const double corner = std::atan2(hw, hh);
    const double cornerAngles[4] = {corner, M_PI - corner, M_PI + corner, 2 * M_PI - corner};
    const Vec2 cornerPoints[4] = {{r.getMaxX(), r.getMaxY()},
                                  {r.getMaxX(), r.getMinY()},
                                  {r.getMinX(), r.getMinY()},
                                  {r.getMinX(), r.getMaxY()}};
    std::vector<Vec2> fan;
    fan.emplace_back(static_cast<float>(cx), static_cast<float>(cy));
    fan.push_back(edgePoint(0));
    // On a 200 by 100 rect the first corner lies at 63.4 degrees, so 50 percent passes those at
    // 63.4 and 116.6 and ends at the bottom middle.
    for (int i = 0; i < 4; ++i)
        if (cornerAngles[i] < sweep) fan.push_back(cornerPoints[i]);
    fan.push_back(edgePoint(sweep));
    return fan;
}

}  // namespace eng
