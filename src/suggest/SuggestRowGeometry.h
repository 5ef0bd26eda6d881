#pragma once
// The arithmetic of the suggestion list and its popup, apart from any
// window: rows of their own heights scrolled by pixels, which row a point
// hits, how far to scroll to show a row, and the popup's size and place
// from the rows' measures.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/gfx/Geometry.h"

namespace tq {

enum class RowScroll : std::uint8_t { kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

struct SuggestRows {
    std::span<const std::int32_t> heights;

    std::int32_t Total() const;
    std::int32_t TopOf(std::int32_t index) const;
    // The first row whose bottom lies below `position`; the count when none.
    std::int32_t FirstBelow(std::int32_t position) const;
    // The position after a scroll of `visible` pixels' view; never negative.
    std::int32_t Scroll(RowScroll code, std::int32_t position, std::int32_t visible,
                        std::int32_t thumb = 0) const;
    // The position that shows row `index` whole where it can; nothing when
    // it shows already.
    std::optional<std::int32_t> EnsureVisible(std::int32_t index, std::int32_t position,
                                              std::int32_t visible) const;
    // The row at `y` pixels below the list's top; -1 past the last.
    std::int32_t HitTest(std::int32_t position, std::int32_t y) const;
};

// The popup's size: as wide as its widest row within 100 and 250, as high
// as its rows and border, or 100 with a scroll bar when they are higher.
struct PopupSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool scrollBar = false;
};
PopupSize SizeSuggestPopup(std::int32_t widestRow, std::int32_t totalHeight,
                           std::int32_t scrollBarWidth);

// Below the caret line whose bottom left is `at`, above it when the work
// area ends first, left of `at` when it ends on the right.
gfx::Rect PlaceSuggestPopup(gfx::Point at, PopupSize size, std::int32_t lineHeight,
                            const gfx::Rect& workArea);

}  // namespace tq
