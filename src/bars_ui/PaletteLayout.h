#pragma once
// The geometry of a math palette, without a window: its grid of cells, where
// it opens beside its toolbar button within the screen's available area, and
// which symbol a point of it names.

#include <cstdint>
#include <optional>

namespace tq {

struct PaletteRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class PaletteLayout {
public:
    // `count` symbols in `columns` columns of `imageWidth` x `imageHeight`
    // images, each cell one pixel wider and higher for its grid line.
    PaletteLayout(int count, int columns, int imageWidth, int imageHeight);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // The whole grid with its closing lines.
    int Width() const { return cellWidth_ * columns_ + 1; }
    int Height() const { return cellHeight_ * rows_ + 1; }

    // The palette's top-left corner for a button whose bottom-left corner is
    // at (x, y) and whose height is `buttonHeight`: below the button, above
    // it when it would pass the area's bottom, shifted left by its width when
    // it would pass the area's right edge.
    void PlaceAt(int x, int y, int buttonHeight, const PaletteRect& area, int& placedX,
                 int& placedY) const;

    // The index of the symbol whose cell holds the point (palette
    // coordinates); nothing for an empty cell, a grid line at the edge or a
    // point outside.
    std::optional<int> SymbolAt(int x, int y) const;
    // The cell's interior rectangle (inside its grid lines).
    PaletteRect CellInterior(int index) const;

private:
    int count_;
    int columns_;
    int rows_;
    int cellWidth_;
    int cellHeight_;
};

}  // namespace tq
