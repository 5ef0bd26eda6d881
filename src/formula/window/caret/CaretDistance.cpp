#include "formula/window/caret/CaretDistance.h"

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

float Length(gfx::Point from, gfx::Point to) {
    const auto dx = static_cast<float>(to.x - from.x);
    const auto dy = static_cast<float>(to.y - from.y);
    return std::sqrt(dx * dx + dy * dy);
}

std::int32_t RoundHalfDown(float d) {
    const float whole = std::floor(d);
    return static_cast<std::int32_t>(whole) + (d - whole > 0.5f ? 1 : 0);
}

}  // namespace

std::int32_t DistanceToSegment(gfx::Point p, gfx::Point a, gfx::Point b) {
    if (a == b)
        return RoundHalfDown(Length(p, a));
    float pa = Length(p, a);
    float pb = Length(p, b);
    const float ab = Length(a, b);
    const float s = (pa + pb + ab) / 2;
    // Rounding may leave a half-perimeter a hair below a side of a flat
    // triangle: Heron's product must not turn negative.
    pa = std::min(pa, s);
    pb = std::min(pb, s);
    const float height = 2 * std::sqrt(std::max(0.0f, s * (s - ab) * (s - pa) * (s - pb))) / ab;
    float d = height;
    if (ab < std::sqrt(std::max(0.0f, pa * pa - height * height)))
        d = pb;  // the foot of the height lies beyond B
    else if (ab < std::sqrt(std::max(0.0f, pb * pb - height * height)))
        d = pa;  // beyond A
    return RoundHalfDown(d);
}

std::int32_t DistanceToRectEdge(gfx::Point p, const NodeRect& r) {
    const gfx::Point topLeft{r.left, r.top};
    const gfx::Point topRight{r.right, r.top};
    const gfx::Point bottomLeft{r.left, r.bottom};
    const gfx::Point bottomRight{r.right, r.bottom};
    return std::min({DistanceToSegment(p, topLeft, bottomLeft),
                     DistanceToSegment(p, topLeft, topRight),
                     DistanceToSegment(p, topRight, bottomRight),
                     DistanceToSegment(p, bottomLeft, bottomRight)});
}

}  // namespace tq
