#pragma once
// The formula layout's length: a whole number of 1/64 of a device-independent
// pixel. Text metrics come in unrounded and land on the nearest unit, so that
// a row of many parts is as wide as its parts together, and a box edge falls
// between device pixels at a fractional scale factor instead of on a whole
// logical pixel. Sums, differences and comparisons stay exact (the caret and
// the hit tests compare coordinates); painting turns a length into pixels
// once, as it draws.

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

#include "formula/nodes/NodeRect.h"
#include "platform/gfx/Geometry.h"

namespace tq {

class LayoutUnit {
public:
    static constexpr std::int64_t kPerPixel = 64;

    constexpr LayoutUnit() = default;

    static constexpr LayoutUnit FromRaw(std::int64_t raw) { return LayoutUnit(raw); }
    // Whole pixels, exactly.
    static constexpr LayoutUnit Px(std::int64_t pixels) { return LayoutUnit(pixels * kPerPixel); }
    // The nearest unit to a length in pixels; what is not a number is none,
    // and a length no text reaches is held to 2^46 pixels.
    static LayoutUnit FromPixels(double pixels) {
        if (!std::isfinite(pixels))
            return {};
        constexpr double limit = 0x1p52;
        const double raw = std::round(pixels * static_cast<double>(kPerPixel));
        return LayoutUnit(static_cast<std::int64_t>(std::clamp(raw, -limit, limit)));
    }

    constexpr std::int64_t Raw() const { return raw_; }
    constexpr double ToPixels() const { return static_cast<double>(raw_) / kPerPixel; }
    // The whole pixel at or before / at or after the length.
    constexpr std::int32_t FloorPixels() const {
        return static_cast<std::int32_t>(raw_ >= 0 ? raw_ / kPerPixel
                                                   : -((-raw_ + kPerPixel - 1) / kPerPixel));
    }
    constexpr std::int32_t CeilPixels() const { return -(-*this).FloorPixels(); }
    // The nearest whole pixel, halves upwards.
    constexpr std::int32_t RoundPixels() const {
        return (*this + LayoutUnit(kPerPixel / 2)).FloorPixels();
    }
    // The length times a factor, to the nearest unit.
    LayoutUnit Scaled(double factor) const {
        return LayoutUnit(
            static_cast<std::int64_t>(std::llround(static_cast<double>(raw_) * factor)));
    }

    constexpr LayoutUnit operator-() const { return LayoutUnit(-raw_); }
    constexpr LayoutUnit& operator+=(LayoutUnit other) {
        raw_ += other.raw_;
        return *this;
    }
    constexpr LayoutUnit& operator-=(LayoutUnit other) {
        raw_ -= other.raw_;
        return *this;
    }
    friend constexpr LayoutUnit operator+(LayoutUnit a, LayoutUnit b) { return a += b; }
    friend constexpr LayoutUnit operator-(LayoutUnit a, LayoutUnit b) { return a -= b; }
    friend constexpr LayoutUnit operator*(LayoutUnit a, std::int64_t n) {
        return LayoutUnit(a.raw_ * n);
    }
    friend constexpr LayoutUnit operator*(std::int64_t n, LayoutUnit a) { return a * n; }
    // Rounds towards zero, as integer division does.
    friend constexpr LayoutUnit operator/(LayoutUnit a, std::int64_t n) {
        return LayoutUnit(a.raw_ / n);
    }
    // How many times b goes into a, as a fraction.
    friend constexpr double operator/(LayoutUnit a, LayoutUnit b) {
        return static_cast<double>(a.raw_) / static_cast<double>(b.raw_);
    }

    friend constexpr auto operator<=>(LayoutUnit, LayoutUnit) = default;

private:
    constexpr explicit LayoutUnit(std::int64_t raw) : raw_(raw) {}

    std::int64_t raw_ = 0;
};

// Whole pixels as layout units: window coordinates, the picture's pixel grid
// and image sizes. The formula's gaps count in its em (LayoutGaps.h).
constexpr LayoutUnit Px(std::int64_t pixels) {
    return LayoutUnit::Px(pixels);
}

// A glyph's extent held to kMaxGlyphExtent.
constexpr LayoutUnit CappedExtent(LayoutUnit extent) {
    return std::min(extent, Px(kMaxGlyphExtent));
}

// A box of the formula layout, by its edges: right and bottom lie just
// outside, so an empty box at the origin is still a point of any union.
struct LayoutBox {
    LayoutUnit left;
    LayoutUnit top;
    LayoutUnit right;
    LayoutUnit bottom;

    constexpr LayoutUnit Width() const { return right - left; }
    constexpr LayoutUnit Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

    constexpr void Offset(LayoutUnit dx, LayoutUnit dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr LayoutBox Moved(LayoutUnit dx, LayoutUnit dy) const {
        LayoutBox moved = *this;
        moved.Offset(dx, dy);
        return moved;
    }
    // Both boxes' corners count, empty or not.
    constexpr LayoutBox Union(const LayoutBox& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    // Whether the point lies inside; right and bottom edges are outside.
    constexpr bool Contains(LayoutUnit x, LayoutUnit y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }

    // A measured box, each edge to the nearest unit.
    static LayoutBox FromRectF(const gfx::RectF& r) {
        return {LayoutUnit::FromPixels(r.x), LayoutUnit::FromPixels(r.y),
                LayoutUnit::FromPixels(r.Right()), LayoutUnit::FromPixels(r.Bottom())};
    }
    // A measured size at the origin.
    static LayoutBox OfSize(double width, double height) {
        return {{}, {}, LayoutUnit::FromPixels(width), LayoutUnit::FromPixels(height)};
    }

    // The box in pixels, for drawing.
    constexpr gfx::RectF ToRectF() const {
        return gfx::RectF(left.ToPixels(), top.ToPixels(), Width().ToPixels(), Height().ToPixels());
    }
    // The smallest whole-pixel rectangle holding the box: what a window
    // places, scrolls and repaints.
    constexpr NodeRect PixelBounds() const {
        return {left.FloorPixels(), top.FloorPixels(), right.CeilPixels(), bottom.CeilPixels()};
    }

    // Each edge on its nearest whole pixel: a caret line stays a line, and
    // what the window draws over a box or hit-tests against it lies within
    // half a pixel of it.
    constexpr NodeRect RoundedPixels() const {
        return {left.RoundPixels(), top.RoundPixels(), right.RoundPixels(), bottom.RoundPixels()};
    }

    bool operator==(const LayoutBox&) const = default;
};

}  // namespace tq
