#pragma once
// The colour popup's geometry and keyboard moves, without a window: cell
// rectangles, the cell under a point, the cell a key goes to and the cell a
// colour marks. A cell is a colour's index, or one of the codes below.

#include <QRect>
#include <QSize>
#include <cstdint>

#include "platform/ColorRef.h"

namespace tq {

enum ColourCell : int { kNoCell = -1, kCustomCell = -2, kDefaultCell = -3 };

enum class GridKey : std::uint8_t { kUp, kDown, kLeft, kRight };

class ColourPopupGrid {
public:
    static constexpr int kColumns = 8;

    // `textSize` is the larger of the two cells' texts as measured (empty
    // when neither exists); a cell exists when its text does.
    ColourPopupGrid(int colourCount, int cellSize, int margin, bool hasDefault, bool hasCustom,
                    QSize textSize);

    int ColourCount() const { return count_; }
    int Rows() const { return rows_; }
    bool HasDefault() const { return hasDefault_; }
    bool HasCustom() const { return hasCustom_; }
    // The client size of the popup.
    QSize WindowSize() const { return size_; }
    QRect DefaultRect() const { return defaultRect_; }
    QRect CustomRect() const { return customRect_; }
    // The rectangle of any cell; empty for a cell that does not exist.
    QRect CellRect(int cell) const;
    // The cell under a client point; kNoCell outside every cell.
    int CellAt(QPoint point) const;
    // Where a key moves the hot cell from `cell`.
    int Move(int cell, GridKey key) const;
    // The cell that marks a colour as chosen: the default cell for the
    // default colour, else the first cell of that colour, else the custom
    // cell; kNoCell when none of those exists.
    int ChosenCellFor(ColorRef colour, const ColorRef* colours) const;

private:
    int RowOf(int cell) const;
    int ColumnOf(int cell) const;
    int IndexAt(int row, int column) const;
    int Last() const { return count_ - 1; }

    int count_;
    int rows_;
    int cell_;
    int margin_;
    bool hasDefault_;
    bool hasCustom_;
    QSize size_;
    QRect defaultRect_;
    QRect customRect_;
};

}  // namespace tq
