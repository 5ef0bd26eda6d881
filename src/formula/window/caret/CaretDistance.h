#pragma once
// How far a mouse point lies from a caret line: the distances by which the
// caret controller finds the stop nearest to a point.

#include <cstdint>

#include "formula/nodes/NodeRect.h"
#include "platform/gfx/Geometry.h"

namespace tq {

// From the point to the segment A-B, computed in single precision from the
// triangle's height, rounded half down (2.5 gives 2, 2.6 gives 3).
std::int32_t DistanceToSegment(gfx::Point p, gfx::Point a, gfx::Point b);
// The smallest distance to one of the rectangle's four edges, also from
// inside it; for a zero-width caret line, the distance to the line.
std::int32_t DistanceToRectEdge(gfx::Point p, const NodeRect& rect);

}  // namespace tq
