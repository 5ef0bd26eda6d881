#pragma once
// A whole-pixel rectangle by its edges, as a window places, scrolls and
// repaints formulas: right and bottom lie just outside, so (0, 0, 0, 0) is
// empty but still a point of any union. The boxes inside a formula are
// finer (LayoutBox, LayoutUnit.h).

#include <algorithm>
#include <cstdint>

namespace tq {

// Glyphs that grow with what they hold (a bracket 1.2 times its content, a
// sum's sign 7/6 of its limits) grow by a factor at each level of nesting and
// would leave the range of pixel coordinates long before the nesting bound:
// none grows past this many pixels.
inline constexpr std::int64_t kMaxGlyphExtent = std::int64_t{1} << 20;

struct NodeRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }

    constexpr void Offset(std::int32_t dx, std::int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr NodeRect Moved(std::int32_t dx, std::int32_t dy) const {
        NodeRect moved = *this;
        moved.Offset(dx, dy);
        return moved;
    }
    // Both rectangles' corners count, empty or not.
    constexpr NodeRect Union(const NodeRect& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }

    bool operator==(const NodeRect&) const = default;
};

}  // namespace tq
