#pragma once
// Where the single formula's frame stands and how large it and its formula
// window are: fitted around the formula, at the work area's bottom-right
// corner 5 pixels from its edges unless the user dragged it elsewhere, and
// kept on the work area, narrower or lower than the formula when the
// formula does not fit.

#include <cstdint>

#include "formula/nodes/NodeRect.h"

namespace tq {

struct SingleFormulaPlacement {
    // The frame in screen coordinates.
    NodeRect frame;
    // The formula window in the frame's coordinates.
    NodeRect formulaWindow;
    bool operator==(const SingleFormulaPlacement&) const = default;
};

// The frame's margin from the work area's edges.
inline constexpr std::int32_t kSingleFrameMargin = 5;
// The formula window's place in the frame, below the title strip.
inline constexpr std::int32_t kSingleFormulaLeft = 20;
inline constexpr std::int32_t kSingleFormulaTop = 35;

// `formula` the formula's rectangle, `document` the formula window's
// document extent, `workArea` the screen's available area, `barWidth` and
// `barHeight` the scroll bars' thickness; `storedLeft` and `storedTop` the
// position the user dragged the frame to, -1 when never; `minWidth` the
// width the title strip needs, so that a short formula does not cut it.
SingleFormulaPlacement PlaceSingleFormula(const NodeRect& formula, const NodeRect& document,
                                          const NodeRect& workArea, std::int32_t barWidth,
                                          std::int32_t barHeight, std::int32_t storedLeft,
                                          std::int32_t storedTop, std::int32_t minWidth = 0);

}  // namespace tq
