// A math palette's grid: its size, where it opens beside its button within
// the available area, and which clicks name a symbol.

#include <gtest/gtest.h>

#include "bars_ui/PaletteLayout.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Ten symbols fill two rows of four and leave two for a third. A cell is one pixel larger than its
// 20 x 16 symbol for the grid line, and one closing line is added on each axis, which gives 85 x
// 52.
TEST(PaletteLayoutTest, TenSymbolsInFourColumnsGiveThreeRowsAndTwoEmptyCells) {
    const PaletteLayout layout(10, 4, 20, 16);
    EXPECT_EQ(layout.Rows(), 3);
    EXPECT_EQ(layout.CellWidth(), 21);
    EXPECT_EQ(layout.CellHeight(), 17);
    EXPECT_EQ(layout.Width(), 21 * 4 + 1);
    EXPECT_EQ(layout.Height(), 17 * 3 + 1);
    // The last row: two symbols, then two empty cells.
    EXPECT_EQ(layout.SymbolAt(21 * 1 + 5, 17 * 2 + 5), 9);
    // Row 2, column 2 would be index 2 * 4 + 2 = 10, the first one past the last symbol.
    EXPECT_EQ(layout.SymbolAt(21 * 2 + 5, 17 * 2 + 5), std::nullopt);
    EXPECT_EQ(layout.SymbolAt(21 * 3 + 5, 17 * 2 + 5), std::nullopt);
}

// Ten symbols in four columns of cells 20 x 16, and the grid's size.
const PaletteLayout kTenInFour(10, 4, 20, 16);
// Must stay below kTenInFour and above kPointRows: objects in one source file are initialised from
// top to bottom.
const int kW = kTenInFour.Width(), kH = kTenInFour.Height();

struct PointRow {
    int x, y;
    std::optional<int> symbol;
};
// A cell owns its leading grid line, so x 20 is still column 0 and x 21 begins column 1. The point
// kW - 2 = 83 falls in column 3 and, at y 17, in row 1: symbol 7. Negative points need a test of
// their own, because -1 / 21 is 0 in C++ and would name the first column.
const PointRow kPointRows[] = {
    {0, 0, 0},
    {20, 16, 0},
    {21, 0, 1},
    {0, 17, 4},
    {kW - 2, 17, 7},
    // The closing grid lines: the last pixel column and row.
    {kW - 1, 5, std::nullopt},
    {5, kH - 1, std::nullopt},
    {kW - 1, kH - 1, std::nullopt},
    {-1, 5, std::nullopt},
    {5, -1, std::nullopt},
    {kW, 5, std::nullopt},
    {5, kH, std::nullopt},
};

class PalettePointsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PalettePointsTest, OnlyAPointInACellWithASymbolNamesOne) {
    const PointRow& row = kPointRows[GetParam()];
    EXPECT_EQ(kTenInFour.SymbolAt(row.x, row.y), row.symbol) << row.x << "," << row.y;
}

INSTANTIATE_TEST_SUITE_P(Points, PalettePointsTest, test::Rows(kPointRows),
                         test::RowNames(kPointRows, [](const PointRow& row) {
                             return "at " + std::to_string(row.x) + " " + std::to_string(row.y);
                         }));

TEST(PaletteLayoutTest, AnEmptyGroupNamesNoSymbol) {
    EXPECT_EQ(PaletteLayout(0, 4, 20, 16).SymbolAt(0, 0), std::nullopt) << "an empty group";
}

struct PlacementRow {
    const char* what;
    int x, y;
    int placedX, placedY;
};
// The palette is 85 x 52 and the area 800 x 600. From y 548 it ends exactly at 600 and fits; from
// 549 it would reach 601, so it moves to 475. From x 716 it would reach 801 and moves to 631. The
// last row shows that both axes are decided independently.
constexpr PlacementRow kPlacementRows[] = {
    {"room below and right", 100, 100, 100, 100},
    {"exactly to the bottom", 100, 548, 100, 548},
    {"past the bottom: above the 22-pixel button", 100, 549, 100, 549 - 22 - 52},
    {"past the right edge: left by its width", 716, 100, 716 - 85, 100},
    {"both", 790, 590, 790 - 85, 590 - 22 - 52},
};

class PalettePlacementTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PalettePlacementTest, ItOpensBelowElseAboveAndShiftsLeftAtTheRightEdge) {
    const PlacementRow& row = kPlacementRows[GetParam()];
    const PaletteLayout layout(10, 4, 20, 16);  // 85 x 52
    const PaletteRect area{0, 0, 800, 600};
    int x = 0, y = 0;
    layout.PlaceAt(row.x, row.y, 22, area, x, y);
    EXPECT_EQ(x, row.placedX) << row.what;
    EXPECT_EQ(y, row.placedY) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Places, PalettePlacementTest, test::Rows(kPlacementRows),
                         test::RowNames(kPlacementRows, [](const PlacementRow& row) {
                             return std::string(row.what);
                         }));

}  // namespace
}  // namespace tq
