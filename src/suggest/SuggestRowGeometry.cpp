/*
 * Computes the suggestion list's scrolling and the popup's size and place from plain numbers,
 * keeping no state. Scroll positions are pixels from the top of the first row, and the methods
 * turn them into rows by summing heights.
 */
#include "suggest/SuggestRowGeometry.h"

#include <algorithm>
#include <numeric>

namespace tq {

namespace {

constexpr std::int32_t kMinWidth = 100;
constexpr std::int32_t kMaxWidth = 250;
// Rows up to this high show whole; the popup stops at kScrolledHeight.
constexpr std::int32_t kMaxUnscrolled = 106;
constexpr std::int32_t kScrolledHeight = 100;
// The border and the list's inset, above and below.
constexpr std::int32_t kFrame = 6;

}  // namespace

std::int32_t SuggestRows::Total() const {
    return std::accumulate(heights.begin(), heights.end(), std::int32_t{0});
}

// The index is clamped: a negative one gives 0, one past the end the total. Heights 20, 30, 25 put
// row 2 at 50.
std::int32_t SuggestRows::TopOf(std::int32_t index) const {
    const auto end =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), heights.size());
    return std::accumulate(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(end),
                           std::int32_t{0});
}

std::int32_t SuggestRows::FirstBelow(std::int32_t position) const {
    std::int32_t bottom = 0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        bottom += heights[i];
        // Strictly greater, so a row ending exactly at the position counts as scrolled out: with
        // heights 20, 30, 25, position 20 gives row 1.
        if (bottom > position)
            return static_cast<std::int32_t>(i);
    }
    return static_cast<std::int32_t>(heights.size());
}

std::int32_t SuggestRows::Scroll(RowScroll code, std::int32_t position, std::int32_t visible,
                                 std::int32_t thumb) const {
    const std::int32_t total = Total();
    switch (code) {
        case RowScroll::kLineUp:
        case RowScroll::kLineDown: {
            const std::int32_t first = FirstBelow(position);
            if (first >= static_cast<std::int32_t>(heights.size()))
                break;
            // A line step is the height of the first row in view, in both directions. Going up
            // from 20 with heights 20, 30, 25 subtracts 30, and the clamp at the end makes it 0.
            const std::int32_t step = heights[static_cast<std::size_t>(first)];
            if (code == RowScroll::kLineUp) {
                position -= step;
            } else if (total - TopOf(first) > visible) {
                position += step;
            }
            break;
        }
        case RowScroll::kPageUp:
            position -= visible;
            break;
        case RowScroll::kPageDown:
            // With less than a page left below the view, it stops at the end: total 300, view 100,
            // position 120 gives 200.
            position = total - position - visible < visible ? total - visible : position + visible;
            break;
        case RowScroll::kThumb:
            position = thumb;
            break;
    }
    return std::max(position, 0);
}

std::optional<std::int32_t> SuggestRows::EnsureVisible(std::int32_t index, std::int32_t position,
                                                       std::int32_t visible) const {
    if (index < 0 || index >= static_cast<std::int32_t>(heights.size()))
        return std::nullopt;
    const std::int32_t top = TopOf(index);
    const std::int32_t h = heights[static_cast<std::size_t>(index)];
    if (top < position)
        return top;
    if (position + visible >= top + h)
        return std::nullopt;
    // Aligns the row's bottom with the view's: top 50, height 25, view 40 gives 35. A row that
    // fills the view or more is aligned by its top.
    return h < visible ? top + h - visible : top;
}

std::int32_t SuggestRows::HitTest(std::int32_t position, std::int32_t y) const {
    // Checked before adding the position, which could otherwise hit a row scrolled out above.
    if (y < 0)
        return -1;
    const std::int32_t row = FirstBelow(position + y);
    return row < static_cast<std::int32_t>(heights.size()) ? row : -1;
}

PopupSize SizeSuggestPopup(std::int32_t widestRow, std::int32_t totalHeight,
                           std::int32_t scrollBarWidth) {
    PopupSize size;
    size.width = std::clamp(widestRow, kMinWidth, kMaxWidth);
    if (totalHeight > kMaxUnscrolled) {
        // Added after the clamp, so the bar takes nothing from the rows: 250 with a bar of 16
        // becomes 268.
        size.width += scrollBarWidth + 2;
        size.height = kScrolledHeight;
        size.scrollBar = true;
    } else {
        size.height = totalHeight + kFrame;
    }
    return size;
}

gfx::Rect PlaceSuggestPopup(gfx::Point at, PopupSize size, std::int32_t lineHeight,
                            const gfx::Rect& workArea) {
    gfx::Rect rect{at.x, at.y, size.width, size.height};
    if (rect.Bottom() > workArea.Bottom())
        rect.y = at.y - size.height - lineHeight;
    if (rect.Right() > workArea.Right())
        rect.x = at.x - size.width;
    return rect;
}

}  // namespace tq
