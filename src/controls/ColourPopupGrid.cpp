/*
 * Lays out a popup of colour cells in eight columns, with an optional default cell above them and
 * an optional custom cell below, and answers hit tests and key moves on it. The constructor fixes
 * all the rectangles, and the other methods only read them. RowOf, ColumnOf and IndexAt translate
 * between cell numbers and grid positions, and Move is built on them. The negative codes of the
 * two text cells pass through that translation unchanged.
 */
#include "controls/ColourPopupGrid.h"

#include <algorithm>

#include "controls/ColourTable.h"

namespace tq {

// The row count rounds up, so 40 colours take 5 rows and 41 take 6.
ColourPopupGrid::ColourPopupGrid(int colourCount, int cellSize, int margin, bool hasDefault,
                                 bool hasCustom, QSize textSize)
    : count_(colourCount),
      rows_((colourCount + kColumns - 1) / kColumns),
      cell_(cellSize),
      margin_(margin),
      hasDefault_(hasDefault),
      hasCustom_(hasCustom) {
    // At least 5 pixels must remain after both margins and 2 more pixels. With margin 3, a size of
    // 10 leaves 2 and is raised to 13, which leaves exactly 5.
    if (cell_ - 2 * margin_ - 2 < 5)
        cell_ = 2 * margin_ + 7;
    int textWidth = 0;
    int textHeight = 0;
    if (hasDefault_ || hasCustom_) {
        textWidth = textSize.width() + 2 * margin_;
        textHeight = textSize.height() + 2 * margin_ + 2 * margin_ + 2;
    }
    int width = kColumns * cell_ + 2 * margin_;
    int height = rows_ * cell_ + 2 * margin_;
    // Rectangles as left, top, right and bottom edges, the right and bottom
    // ones outside.
    if (hasDefault_) {
        width = std::max(width, textWidth);
        // QRect's two-point form includes its second corner, hence the - 1 on each outside edge.
        defaultRect_ = QRect(QPoint(margin_, margin_),
                             QPoint(width - margin_ - 1, textHeight + 2 * margin_ - 1));
        height += defaultRect_.height() + 2 * margin_;
    }
    if (hasCustom_) {
        // Both text cells use the same textWidth, so this cannot widen the popup after
        // defaultRect_ was laid out.
        width = std::max(width, textWidth);
        customRect_ = QRect(QPoint(margin_, height),
                            QPoint(width - margin_ - 1, height + margin_ + textHeight - 1));
        height += customRect_.height() + 2 * margin_;
    }
    size_ = QSize(width, height);
}

QRect ColourPopupGrid::CellRect(int cell) const {
    if (cell == kDefaultCell)
        return hasDefault_ ? defaultRect_ : QRect();
    if (cell == kCustomCell)
        return hasCustom_ ? customRect_ : QRect();
    if (cell < 0 || cell >= count_)
        return QRect();
    // The default cell pushes the grid down by its height and one more margin: with margin 3 and a
    // default cell 20 high, row 0 starts at 3 + 20 + 3 = 26.
    const int top =
        (cell / kColumns) * cell_ + margin_ + (hasDefault_ ? defaultRect_.height() + margin_ : 0);
    return QRect((cell % kColumns) * cell_ + margin_, top, cell_, cell_);
}

int ColourPopupGrid::CellAt(QPoint point) const {
    if (hasCustom_ && customRect_.contains(point))
        return kCustomCell;
    if (hasDefault_ && defaultRect_.contains(point))
        return kDefaultCell;
    // The colour cells' grid starts where cell 0 does.
    const QPoint origin = CellRect(0).topLeft();
    const int x = point.x() - origin.x();
    const int y = point.y() - origin.y();
    // Tested before dividing, because integer division rounds toward zero and a point just left of
    // the grid would count as column 0.
    if (x < 0 || y < 0)
        return kNoCell;
    return IndexAt(y / cell_, x / cell_);
}

// An existing text cell is its own row, and in ColumnOf its own column, so that IndexAt can turn
// the pair back into the same cell.
int ColourPopupGrid::RowOf(int cell) const {
    if (cell == kCustomCell || cell == kDefaultCell)
        return (cell == kCustomCell ? hasCustom_ : hasDefault_) ? cell : kNoCell;
    return cell < 0 ? kNoCell : cell / kColumns;
}

int ColourPopupGrid::ColumnOf(int cell) const {
    if (cell == kCustomCell || cell == kDefaultCell)
        return (cell == kCustomCell ? hasCustom_ : hasDefault_) ? cell : kNoCell;
    return cell < 0 ? kNoCell : cell % kColumns;
}

int ColourPopupGrid::IndexAt(int row, int column) const {
    if ((row == kCustomCell || column == kCustomCell) && hasCustom_)
        return kCustomCell;
    if ((row == kDefaultCell || column == kDefaultCell) && hasDefault_)
        return kDefaultCell;
    if (row < 0 || column < 0 || column >= kColumns || row >= rows_)
        return kNoCell;
    const int index = row * kColumns + column;
    // The last row may be short: with 38 colours, row 4 and column 6 give 38, which is no cell.
    return index < count_ ? index : kNoCell;
}

// The moves form a ring: colours, custom cell, default cell, then the colours again, leaving out a
// text cell that does not exist. From kNoCell, Down and Right go to pastEnd, Up and Left to
// pastStart.
int ColourPopupGrid::Move(int cell, GridKey key) const {
    const int row = RowOf(cell);
    const int column = ColumnOf(cell);
    // Where a move past the grid's end goes, and past its start.
    const int pastEnd = hasCustom_ ? kCustomCell : hasDefault_ ? kDefaultCell : 0;
    const int pastStart = hasDefault_ ? kDefaultCell : hasCustom_ ? kCustomCell : Last();
    switch (key) {
        case GridKey::kDown: {
            if (cell == kDefaultCell)
                return 0;
            if (cell == kCustomCell)
                return hasDefault_ ? kDefaultCell : 0;
            // A gap in a short last row counts as past the end: with 38 colours, Down from cell 30
            // leaves the grid and does not stop at cell 37.
            const int below = IndexAt(row + 1, column);
            return below == kNoCell ? pastEnd : below;
        }
        case GridKey::kUp:
            if (cell == kDefaultCell)
                return hasCustom_ ? kCustomCell : Last();
            if (cell == kCustomCell)
                return Last();
            if (row > 0)
                return IndexAt(row - 1, column);
            return pastStart;
        case GridKey::kRight: {
            if (cell == kDefaultCell)
                return 0;
            if (cell == kCustomCell)
                return hasDefault_ ? kDefaultCell : 0;
            // Right runs on in reading order, from cell 7 to cell 8, and Left takes the same way
            // back.
            const int next = column + 1 < kColumns ? IndexAt(row, column + 1) : IndexAt(row + 1, 0);
            return next == kNoCell ? pastEnd : next;
        }
        case GridKey::kLeft:
            if (cell == kDefaultCell)
                return hasCustom_ ? kCustomCell : Last();
            if (cell == kCustomCell)
                return Last();
            if (column > 0)
                return IndexAt(row, column - 1);
            if (row > 0)
                return IndexAt(row - 1, kColumns - 1);
            return pastStart;
    }
    return cell;
}

// `colours` must hold at least count_ entries. Without a default cell, the default colour is
// looked up like any other.
int ColourPopupGrid::ChosenCellFor(ColorRef colour, const ColorRef* colours) const {
    if (colour == kDefaultColour && hasDefault_)
        return kDefaultCell;
    for (int i = 0; i < count_; ++i) {
        if (colours[i] == colour)
            return i;
    }
    return hasCustom_ ? kCustomCell : kNoCell;
}

}  // namespace tq
