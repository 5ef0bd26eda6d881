#pragma once
// Layout lengths and boxes as the tests state and print them: in pixels.

#include <cstdint>
#include <iomanip>
#include <ostream>

#include "formula/nodes/LayoutUnit.h"

namespace tq {

inline void PrintTo(LayoutUnit value, std::ostream* out) {
    *out << std::setprecision(12) << value.ToPixels() << "px";
}

inline void PrintTo(const LayoutBox& box, std::ostream* out) {
    *out << std::setprecision(12) << "{" << box.left.ToPixels() << ", " << box.top.ToPixels()
         << ", " << box.right.ToPixels() << ", " << box.bottom.ToPixels() << "}";
}

// A whole number in an expectation on a layout length is whole pixels,
// exactly.
constexpr bool operator==(LayoutUnit value, std::int64_t pixels) {
    return value == Px(pixels);
}
constexpr auto operator<=>(LayoutUnit value, std::int64_t pixels) {
    return value <=> Px(pixels);
}

// A length in pixels, exactly: a multiple of 1/64.
constexpr LayoutUnit PxF(double pixels) {
    return LayoutUnit::FromRaw(static_cast<std::int64_t>(pixels * LayoutUnit::kPerPixel));
}

// A box on whole pixels.
constexpr LayoutBox PxBox(std::int64_t left, std::int64_t top, std::int64_t right,
                          std::int64_t bottom) {
    return {Px(left), Px(top), Px(right), Px(bottom)};
}

// A box whose edges are exact multiples of 1/64 pixel.
constexpr LayoutBox PxBoxF(double left, double top, double right, double bottom) {
    return {PxF(left), PxF(top), PxF(right), PxF(bottom)};
}

}  // namespace tq
