#pragma once
// The radial reveal's shape, the same for every renderer.
#include <vector>

#include "engine/base/Types.h"

namespace eng {

// Polygon (fan around vertex 0) of the part of `r` swept clockwise from 12
// o'clock around its centre, `percent` of a full turn. Node space, y up.
std::vector<Vec2> radialSector(const Rect& r, double percent);

}  // namespace eng
