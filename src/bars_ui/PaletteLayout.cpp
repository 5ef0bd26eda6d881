/*
 * Computes the palette's grid with integer arithmetic alone; drawing and hit testing share the
 * same cell sizes, so they agree.
 */
#include "bars_ui/PaletteLayout.h"

#include <algorithm>

namespace tq {

// Clamping columns to 1 prevents division by zero. Rows round up: 13 symbols in 5 columns give (13
// + 4) / 5 = 3.
PaletteLayout::PaletteLayout(int count, int columns, int imageWidth, int imageHeight)
    : count_(std::max(count, 0)),
      columns_(std::max(columns, 1)),
      rows_((count_ + columns_ - 1) / columns_),
      cellWidth_(std::max(imageWidth, 0) + 1),
      cellHeight_(std::max(imageHeight, 0) + 1) {}

void PaletteLayout::PlaceAt(int x, int y, int buttonHeight, const PaletteRect& area, int& placedX,
                            int& placedY) const {
    placedX = x;
    placedY = y;
    if (placedY + Height() > area.bottom)
        placedY = y - buttonHeight - Height();
    if (placedX + Width() > area.right)
        placedX = x - Width();
}

std::optional<int> PaletteLayout::SymbolAt(int x, int y) const {
    // The last column and row of pixels are the closing grid lines.
    if (x < 0 || y < 0 || x >= Width() - 1 || y >= Height() - 1)
        return std::nullopt;
    // With 5 columns and 21-pixel cells, point (45, 30) is row 1, column 2, so index 7.
    const int index = (y / cellHeight_) * columns_ + x / cellWidth_;
    if (index >= count_)
        return std::nullopt;
    return index;
}

PaletteRect PaletteLayout::CellInterior(int index) const {
    const int row = index / columns_;
    const int column = index % columns_;
    return {column * cellWidth_ + 1, row * cellHeight_ + 1, (column + 1) * cellWidth_,
            (row + 1) * cellHeight_};
}

}  // namespace tq
