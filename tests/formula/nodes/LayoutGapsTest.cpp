// The layout's gaps in the formula's em: whole pixels at the default size,
// in proportion at any other, each gap of the table named once.

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string_view>

#include "formula/LayoutValues.h"
#include "formula/nodes/LayoutGaps.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::RowNames;
using test::Rows;

TEST(LayoutGapsTest, TheDefaultEmIsTheSettingsDefaultSizeSixteenPixels) {
    EXPECT_EQ(FormulaEm().Points(), 12);
    EXPECT_EQ(FormulaEm().Size(), Px(16));
}

// Each gap of the table at the default size is the whole pixels it counts in
// sixteenths, so that nothing in a formula moves at the default size.
TEST(LayoutGapsTest, EveryGapIsNamedOnceAndIsWholePixelsAtTheDefaultSize) {
    std::set<std::string_view> names;
    for (const LayoutGapRow& row : LayoutGapTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_GT(row.sixteenths, 0) << row.name;
        EXPECT_EQ(FormulaEm().Of(row.gap), Px(row.sixteenths)) << row.name;
        EXPECT_EQ(FormulaEm::OfPoints(24).Of(row.gap), Px(2 * row.sixteenths)) << row.name;
    }
}

struct EmCase {
    std::int32_t points;
    std::int64_t sixteenths;
    // Exactly, in 1/64 pixel.
    std::int64_t raw;
};

// A sixteenth of a 12-point em is one pixel (64 units); other sizes round
// once, to the nearest unit.
constexpr EmCase kEmCases[] = {
    {12, 1, 64},  {12, 11, 704}, {24, 3, 384},    {36, 2, 384}, {9, 4, 192}, {10, 1, 53},
    {10, 2, 107}, {8, 3, 128},   {100, 11, 5867}, {1, 1, 5},    {12, 0, 0},  {12, -3, -192},
};

class FormulaEmTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FormulaEmTest, SixteenthsOfTheEmToTheNearestUnit) {
    const EmCase& c = kEmCases[GetParam()];
    EXPECT_EQ(FormulaEm::OfPoints(c.points).Sixteenths(c.sixteenths), LayoutUnit::FromRaw(c.raw));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormulaEmTest, Rows(kEmCases),
                         RowNames(kEmCases, [](const EmCase& c) {
                             return std::to_string(c.sixteenths) + " sixteenths at " +
                                    std::to_string(c.points) + " points";
                         }));

}  // namespace
}  // namespace tq
