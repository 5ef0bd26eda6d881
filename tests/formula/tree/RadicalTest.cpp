/*
 * Covers the square root and the n-th root as formula nodes: their engine and display texts, where
 * sign and rows are placed, the path drawn for the sign, the order of caret stops, insertion and
 * dissolving. The square root has one row; the n-th root has its index in row 0 and its radicand
 * in row 1. Tests that use the main row clear it, add a node and lay it out again before they read
 * anything.
 */
#include <gtest/gtest.h>

#include "StructureFixture.h"
#include "formula/nodes/kinds/CRadicalFormulaNodes.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using InsertCase = test::EditFixture::InsertCase;

using CaretAt = test::EditFixture::CaretAt;

class RadicalTest : public test::StructureFixture {};

TEST_F(RadicalTest, EngineTexts) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_SQUARE_ROOT, {u"x"});
    Relayout();
    EXPECT_EQ(EngineText(), u"(sqrt( x ))");
    EXPECT_EQ(DisplayText(), u"sqrt(x)");
    MainRow().DeleteAll();
    // The rows are stored index first, while the texts put the radicand first: rows 3 and x give
    // root(x,3).
    AddNode(MainRow(), NODE_TYPE_NTH_ROOT, {u"3", u"x"});
    Relayout();
    EXPECT_EQ(EngineText(), u"(root( x , 3 ))") << "radicand first";
    EXPECT_EQ(DisplayText(), u"root(x,3)");
}

TEST_F(RadicalTest, Geometry) {
    const auto square = LaidOut(NODE_TYPE_SQUARE_ROOT, {u"x"});
    EXPECT_EQ(square->GetOwnRect(), (PxBoxF(0, 0, 8.171875, 26)));
    // The radicand starts 4 after the sign: 8.171875 + 4 is 12.171875.
    EXPECT_EQ(RectOf(*square, 0, 0).left, PxF(12.171875));
    EXPECT_EQ(RectOf(*square, 0, 0).top, 8);
    EXPECT_EQ(square->GetBaseline(), Px(17));

    const auto cube = LaidOut(NODE_TYPE_NTH_ROOT, {u"3", u"x"});
    EXPECT_EQ(cube->GetOwnRect().Height(), 26);
    EXPECT_EQ(RectOf(*cube, 0, 0).left, 2);
    EXPECT_EQ(RectOf(*cube, 0, 0).top, PxF(5.5));
    EXPECT_EQ(cube->GetOwnRect().left, 10) << "the sign after the index";

    // A radicand 22 high: a sign 10 by 30, the radicand 4 after it, 8 below its top.
    std::unique_ptr<CFormulaNode> tall = tree_->CreateNode(Root(), NODE_TYPE_SQUARE_ROOT, 0);
    tall->GetRows().GetAt(0)->Append(Box(10, 22, 11));
    LayOut(*tall);
    EXPECT_EQ(tall->GetOwnRect(), (PxBox(0, 0, 10, 30)));
    EXPECT_EQ(RectOf(*tall, 0, 0), (PxBox(14, 8, 24, 30)));

    // An index taller than the radicand decides the sign's height.
    std::unique_ptr<CFormulaNode> nth = tree_->CreateNode(Root(), NODE_TYPE_NTH_ROOT, 0);
    nth->GetRows().GetAt(0)->Append(Box(5, 40, 10));
    nth->GetRows().GetAt(1)->Append(Box(6, 18, 9));
    LayOut(*nth);
    // The index is 40 high with its baseline at 10, which leaves 30 below the baseline; twice that
    // and the 8 on top make a sign 68 high. Half of 68 is the 34 below, and the radicand, whose
    // baseline is at 9, starts at 34 - 9 + 4 = 29.
    EXPECT_EQ(nth->GetOwnRect().Height(), 2 * 30 + 8);
    EXPECT_EQ(RectOf(*nth, 1, 0).top, 34 - 9 + 4) << "centred in the sign, 4 low";
}

TEST_F(RadicalTest, TheSignTakesAPixelPastAQuarter) {
    const auto square = LaidOut(NODE_TYPE_SQUARE_ROOT, {u"x"});
    gfx::RecordingGraphics graphics;
    square->DrawSelf(graphics);
    ASSERT_EQ(graphics.Calls().size(), 2u);
    const auto& path = graphics.Calls()[1].path;
    ASSERT_EQ(path.size(), 11u);
    // Offsets from the box: 0.722 of its 8.17 wide is past a quarter pixel,
    // 0.001 of 26 high is not.
    const LayoutBox box = square->GetOwnRect();
    // 0.722 of 8.17 is about 5.9, so the extra pixel applies; 0.001 of 26 is 0.026, so point 9
    // stays where it is.
    EXPECT_DOUBLE_EQ(path[1].point.x, box.left.ToPixels() + 0.722 * box.Width().ToPixels() + 1);
    EXPECT_DOUBLE_EQ(path[9].point.y, box.top.ToPixels() + 0.001 * 26);
    // The bar ends 11 pixels to the right of the sign's own rectangle, so drawing is not confined
    // to that rectangle.
    EXPECT_DOUBLE_EQ(path[8].point.x, box.right.ToPixels() + 6 + 5)
        << "the bar runs over the radicand";
}

TEST_F(RadicalTest, CaretOrders) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_SQUARE_ROOT, {u"x"});
    Relayout();
    const std::vector<CaretAt> square{{u"sqrt{x}", CARET_BEFORE, -1},
                                      {u"sqrt{x}", CARET_ON_GLYPH, -1},
                                      {u"x", CARET_IN_TEXT, 0},
                                      {u"x", CARET_IN_TEXT, 1},
                                      {u"sqrt{x}", CARET_AFTER, -1}};
    // The whole vectors are compared, so a surplus, missing or swapped stop fails the test.
    EXPECT_EQ(Chain(10), square);

    // The setting is off, and the n-th root still passes through both rows: index, sign, then
    // radicand.
    services_.settings->FullRound = 0;
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_NTH_ROOT, {u"3", u"x"});
    Relayout();
    const std::vector<CaretAt> nth{
        {u"root{3|x}", CARET_BEFORE, -1},   {u"3", CARET_IN_TEXT, 0}, {u"3", CARET_IN_TEXT, 1},
        {u"root{3|x}", CARET_ON_GLYPH, -1}, {u"x", CARET_IN_TEXT, 0}, {u"x", CARET_IN_TEXT, 1},
        {u"root{3|x}", CARET_AFTER, -1}};
    EXPECT_EQ(Chain(10), nth) << "always the full round";
}

// The last number goes with the row where the caret ends, which the caret's text alone cannot tell
// in root{_|_}, where both rows read _. A square root around abc keeps the caret at character 2,
// while an n-th root around 12 moves it from character 1 to 0. Before an element, the square root
// takes the caret into its radicand, but the n-th root leaves it in front of itself.
const InsertCase kInsertCases[] = {
    {"square root of a selection",
     u"a b c",
     0,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_SQUARE_ROOT,
     u"sqrt{a b} c",
     {u"sqrt{a b}", CARET_BEFORE, -1},
     0},
    {"square root of a placeholder",
     u"_",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_SQUARE_ROOT,
     u"sqrt{_}",
     {u"_", CARET_BEFORE, -1},
     0},
    {"square root of a text",
     u"abc",
     0,
     CARET_IN_TEXT,
     2,
     0,
     NODE_TYPE_SQUARE_ROOT,
     u"sqrt{abc}",
     {u"abc", CARET_IN_TEXT, 2},
     0},
    {"square root before an element",
     u"a",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_SQUARE_ROOT,
     u"sqrt{_} a",
     {u"_", CARET_BEFORE, -1},
     0},
    {"square root after an element",
     u"a",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_SQUARE_ROOT,
     u"a sqrt{_}",
     {u"_", CARET_BEFORE, -1},
     0},
    {"n-th root of a selection",
     u"a b",
     0,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_NTH_ROOT,
     u"root{_|a b}",
     {u"_", CARET_BEFORE, -1},
     0},
    {"n-th root of a placeholder",
     u"_",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_NTH_ROOT,
     u"root{_|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"n-th root of a text",
     u"12",
     0,
     CARET_IN_TEXT,
     1,
     0,
     NODE_TYPE_NTH_ROOT,
     u"root{_|12}",
     {u"12", CARET_IN_TEXT, 0},
     1},
    {"n-th root before a number",
     u"12",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_NTH_ROOT,
     u"root{_|_} 12",
     {u"root{_|_}", CARET_BEFORE, -1},
     0},
    {"n-th root after a number",
     u"12",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_NTH_ROOT,
     u"12 root{_|_}",
     {u"_", CARET_BEFORE, -1},
     1},
};

class RadicalInsertionTest : public RadicalTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RadicalInsertionTest, Insertions) {
    const InsertCase& c = kInsertCases[GetParam()];
    ExpectInsertion(c);
}

INSTANTIATE_TEST_SUITE_P(Inserted, RadicalInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

// Dissolving takes the structure away and leaves its contents in the main row. With two rows both
// survive in row order, and the caret goes to the start of the radicand, not of the index.
TEST_F(RadicalTest, Dissolving) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_SQUARE_ROOT, {u"a + b"});
    Relayout();
    ASSERT_TRUE(DissolveAt(0));
    EXPECT_EQ(Dump(), u"a + b");
    EXPECT_EQ(Caret(), (CaretAt{u"a", CARET_IN_TEXT, 0}));

    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_NTH_ROOT, {u"3", u"x"});
    Relayout();
    ASSERT_TRUE(DissolveAt(0));
    EXPECT_EQ(Dump(), u"3 x");
    EXPECT_EQ(Caret(), (CaretAt{u"x", CARET_IN_TEXT, 0}));
    EXPECT_EQ(At(0)->GetSizeLevel(), 0) << "the index takes the radicand's level";
}

}  // namespace
}  // namespace tq
