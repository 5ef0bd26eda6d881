#include "formula/window/SingleFormulaPlacement.h"

#include <algorithm>

namespace tq {

SingleFormulaPlacement PlaceSingleFormula(const NodeRect& formula, const NodeRect& document,
                                          const NodeRect& workArea, std::int32_t barWidth,
                                          std::int32_t barHeight, std::int32_t storedLeft,
                                          std::int32_t storedTop, std::int32_t minWidth) {
    std::int32_t windowWidth = document.Width() + barWidth + 1;
    std::int32_t windowHeight = document.Height() + barHeight + 1;
    std::int32_t width = std::max(formula.Width() + barWidth + 40, minWidth);
    std::int32_t height = formula.Height() + barHeight + 55;
    std::int32_t x = workArea.right - width - kSingleFrameMargin;
    std::int32_t y = workArea.bottom - height - kSingleFrameMargin;
    if (storedLeft != -1) {
        x = std::min(storedLeft, x);
        y = std::min(storedTop, y);
    }
    // Left of or above the margin: the frame starts at the margin and, when
    // it then overhangs the far edge (a formula wider or higher than the
    // work area), loses what lies beyond it.
    const std::int32_t minX = workArea.left + kSingleFrameMargin;
    const std::int32_t minY = workArea.top + kSingleFrameMargin;
    if (x < minX) {
        const std::int32_t over = std::max(minX + width - (workArea.right - kSingleFrameMargin), 0);
        width -= over;
        windowWidth -= over;
        x = minX;
    }
    if (y < minY) {
        const std::int32_t over =
            std::max(minY + height - (workArea.bottom - kSingleFrameMargin), 0);
        height -= over;
        windowHeight -= over;
        y = minY;
    }
    return {{x, y, x + std::max(width, 0), y + std::max(height, 0)},
            {kSingleFormulaLeft, kSingleFormulaTop, kSingleFormulaLeft + std::max(windowWidth, 0),
             kSingleFormulaTop + std::max(windowHeight, 0)}};
}

}  // namespace tq
