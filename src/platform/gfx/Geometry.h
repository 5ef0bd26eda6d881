#pragma once
// Points, sizes and rectangles of the drawing layer: floating point for
// drawing and measuring, integers for pixel boxes. y grows downwards.

#include <cmath>
#include <cstdint>

namespace tq::gfx {

struct PointF {
    double x = 0;
    double y = 0;

    constexpr PointF() = default;
    constexpr PointF(double px, double py) : x(px), y(py) {}
    bool operator==(const PointF&) const = default;
};

struct SizeF {
    double width = 0;
    double height = 0;
    bool operator==(const SizeF&) const = default;
};

struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr RectF() = default;
    constexpr RectF(double left, double top, double w, double h)
        : x(left), y(top), width(w), height(h) {}
    constexpr double Right() const { return x + width; }
    constexpr double Bottom() const { return y + height; }
    bool operator==(const RectF&) const = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    constexpr std::int32_t Right() const { return x + width; }
    constexpr std::int32_t Bottom() const { return y + height; }
    bool operator==(const Rect&) const = default;
};

// The smallest pixel box that holds the rectangle: left and top round down,
// right and bottom round up.
inline Rect RoundOut(const RectF& r) {
    const double left = std::floor(r.x);
    const double top = std::floor(r.y);
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(std::ceil(r.Right()) - left),
                static_cast<std::int32_t>(std::ceil(r.Bottom()) - top)};
}

}  // namespace tq::gfx
