/*
 * Checks the factorial and modulus nodes from the text they give the engine down to the calls they
 * draw with. Most tests empty the main row, add a node, relay the formula out and then read its
 * text, dump or caret chain; the relayout has to come before the reading. The geometry and drawing
 * tests instead lay out a node that is not in the main row and that the test owns itself.
 * Insertions run from a table, where a case starts from a short formula and a caret position and
 * names the dump and caret expected afterwards.
 */
#include <gtest/gtest.h>

#include "StructureFixture.h"
#include "formula/nodes/kinds/CFactorialModulusFormulaNodes.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using CaretAt = test::EditFixture::CaretAt;
using InsertCase = test::EditFixture::InsertCase;

class FactorialModulusTest : public test::StructureFixture {
protected:
    // Gives a laid out node whose first row holds one box 10 wide with its baseline at half its
    // height, so that the expected numbers depend on the height alone. The node has the root as
    // its parent but is not appended to the main row, so the caller owns it and must keep it alive
    // while using pointers into it.
    std::unique_ptr<CFormulaNode> AroundBox(FormulaNodeType type, std::int32_t height) {
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(Root(), type, 0);
        node->GetRows().GetAt(0)->Append(Box(10, height, height / 2));
        LayOut(*node);
        return node;
    }
};

struct EngineTextCase {
    FormulaNodeType type;
    std::u16string_view argument;
    std::u16string_view expected;
};
// A factorial puts an argument of several elements in brackets, so a + b gains [ ] while x stays
// bare. A modulus adds none, since abs( ) already encloses its argument, but it keeps a pair that
// was typed: ( a + b ) comes out as [ a + b ] inside the call.
constexpr EngineTextCase kEngineTextCases[] = {
    {NODE_TYPE_FACTORIAL, u"a + b", u"(fact([ a + b ]))"},
    {NODE_TYPE_FACTORIAL, u"x", u"(fact( x ))"},
    {NODE_TYPE_MODULUS, u"a + b", u"(abs( a + b ))"},
    {NODE_TYPE_MODULUS, u"( a + b )", u"(abs([ a + b ]))"},
};

class FactorialModulusTextTest : public FactorialModulusTest,
                                 public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FactorialModulusTextTest, EngineTexts) {
    const EngineTextCase& c = kEngineTextCases[GetParam()];
    MainRow().DeleteAll();
    AddNode(MainRow(), c.type, {c.argument});
    Relayout();
    EXPECT_EQ(EngineText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Argument, FactorialModulusTextTest, test::Rows(kEngineTextCases),
                         test::RowNames(kEngineTextCases, [](const EngineTextCase& c) {
                             return std::u16string(c.argument);
                         }));

// The display text closes up the spaces and writes the typed pair with round brackets, where the
// engine text of the same argument has square ones.
TEST_F(FactorialModulusTest, DisplayTextOfAModulus) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_MODULUS, {u"( a + b )"});
    Relayout();
    EXPECT_EQ(DisplayText(), u"(abs((a+b)))");
}

// Both arguments hold a square root around a bracketed x. The factorial passes the removal down,
// so the pair below it goes; the modulus leaves everything under it as typed. In a dump ([x )]
// stands for a bracket pair with its content.
TEST_F(FactorialModulusTest, OnlyTheModulusKeepsBracketsBelowIt) {
    MainRow().DeleteAll();
    CFormulaNode* factorial = AddNode(MainRow(), NODE_TYPE_FACTORIAL, {u""});
    AddNode(*factorial->GetRows().GetAt(0), NODE_TYPE_SQUARE_ROOT, {u"( x )"});
    CFormulaNode* modulus = AddNode(MainRow(), NODE_TYPE_MODULUS, {u""});
    AddNode(*modulus->GetRows().GetAt(0), NODE_TYPE_SQUARE_ROOT, {u"( x )"});
    Relayout();
    factorial->RemoveRedundantBraces();
    modulus->RemoveRedundantBraces();
    EXPECT_EQ(Dump(), u"fact{sqrt{x}} abs{sqrt{([x )]}}");
}

TEST_F(FactorialModulusTest, Geometry) {
    // The argument starts 4 pixels in and x is 6 wide, so the mark begins at 10. The mark is 12
    // wide for a height of 44, hence 18 * 12 / 44 = 4.909 here, cut down to 4.90625, a whole
    // number of 64ths.
    const auto mark = LaidOut(NODE_TYPE_FACTORIAL, {u"x"});
    EXPECT_EQ(mark->GetOwnRect(), (PxBoxF(10, 0, 14.90625, 18)));
    EXPECT_EQ(mark->GetBaseline(), Px(9));

    // The bars are 1.2 times as high as the argument: 18 * 1.2 = 21.6, cut to 21.59375. At this
    // size they have no width. The right one stands 3 after the argument, at 4 + 6 + 3 = 13, and
    // the subtree reaches one pixel further.
    const auto bars = LaidOut(NODE_TYPE_MODULUS, {u"x"});
    auto* modulus = static_cast<CModulusFormulaNode*>(bars.get());
    EXPECT_EQ(modulus->GetOwnRect(), (PxBoxF(0, 0, 0, 21.59375)));
    EXPECT_EQ(modulus->GetRightBar(), (PxBoxF(13, 0, 13, 21.59375)));
    EXPECT_EQ(modulus->GetSubtreeRect().right, 14);
    EXPECT_EQ(modulus->GetBaseline(), PxF(10.796875));

    // An argument 44 high.
    const auto tall = AroundBox(NODE_TYPE_FACTORIAL, 44);
    EXPECT_EQ(tall->GetOwnRect(), (PxBox(14, 0, 26, 44)));
    EXPECT_EQ(tall->GetBaseline(), Px(22));
    // Bars of 52.796875 exceed the argument by 8.796875, and half of that, cut to 64ths, is the
    // 4.390625 the argument is moved down.
    const auto thin = AroundBox(NODE_TYPE_MODULUS, 44);
    EXPECT_EQ(thin->GetOwnRect(), (PxBoxF(0, 0, 0, 52.796875)));
    EXPECT_EQ(RectOf(*thin, 0, 0).left, 4);
    EXPECT_EQ(RectOf(*thin, 0, 0).top, PxF(4.390625));
    // At 60 * 1.2 = 72 high the bars are a pixel wide, which moves the argument to 5 and the right
    // bar to 5 + 10 + 3 = 18.
    const auto wide = AroundBox(NODE_TYPE_MODULUS, 60);
    const auto* widened = static_cast<const CModulusFormulaNode*>(wide.get());
    EXPECT_EQ(widened->GetOwnRect(), (PxBox(0, 0, 1, 72)));
    EXPECT_EQ(widened->GetRightBar(), (PxBox(18, 0, 19, 72))) << "3 after the argument";
    EXPECT_EQ(widened->GetSubtreeRect().right, 20);

    // Bars around more than their largest size stop growing: nested, they
    // would grow by 1.2 at each level and leave the pixel range.
    const auto largest = static_cast<std::int32_t>(kMaxGlyphExtent);
    // The argument is half as high again as the largest extent, so the bars end up shorter than
    // it. Its offset is still half of what the bars add to that largest extent, and the baseline
    // is this offset plus half of the argument's height: 104857.59375 + 786432 = 891289.59375.
    const auto huge = AroundBox(NODE_TYPE_MODULUS, largest * 3 / 2);
    EXPECT_EQ(huge->GetOwnRect().Height(), PxF(1258291.1875));
    EXPECT_EQ(RectOf(*huge, 0, 0).top, PxF(104857.59375));
    EXPECT_EQ(huge->GetBaseline(), PxF(891289.59375));

    // The right bar is a rectangle apart from the node's own one, so moving the node has to move
    // both. The drawing below relies on this move: the filled bar is expected at 23, 7.
    wide->Offset(Px(5), Px(7));
    EXPECT_EQ(widened->GetRightBar(), (PxBox(23, 7, 24, 79))) << "the right bar moves along";

    // Bars without width are drawn as lines, since a filled rectangle of width 0 would show
    // nothing; bars with a width are filled as rectangles.
    gfx::RecordingGraphics hairlines;
    thin->DrawSelf(hairlines);
    ASSERT_EQ(hairlines.Calls().size(), 2u);
    EXPECT_EQ(hairlines.Calls()[0].kind, gfx::CallKind::DrawLine);
    gfx::RecordingGraphics filled;
    wide->DrawSelf(filled);
    ASSERT_EQ(filled.Calls().size(), 2u);
    EXPECT_EQ(filled.Calls()[1].rect, gfx::RectF(23, 7, 1, 72));
}

// The mark is 12 wide and starts at 14, so the dot begins at 14 + 4.32 + 1 = 19.32 and the
// stroke's path at 14 + 6.12 + 1 = 21.12. The 1 is a whole pixel on top of the scaled shape.
TEST_F(FactorialModulusTest, TheMarkTakesAPixelPastAQuarter) {
    const auto mark = AroundBox(NODE_TYPE_FACTORIAL, 44);
    gfx::RecordingGraphics graphics;
    mark->DrawSelf(graphics);
    ASSERT_EQ(graphics.Calls().size(), 3u);
    const double left = mark->GetOwnRect().left.ToPixels();
    EXPECT_DOUBLE_EQ(graphics.Calls()[0].rect.x, left + 0.36 * 12 + 1) << "the dot";
    EXPECT_DOUBLE_EQ(graphics.Calls()[0].rect.width, 0.4 * 12);
    const auto& path = graphics.Calls()[2].path;
    ASSERT_EQ(path.size(), 13u);
    EXPECT_DOUBLE_EQ(path[0].point.x, left + 0.51 * 12 + 1);
    EXPECT_DOUBLE_EQ(path[0].point.y, 44 - 0.23 * 44);
}

// The stop on the glyph follows the order of the drawing: the factorial's mark comes after its
// argument, the modulus's left bar before it. Ten stops are asked for and five expected, so a
// surplus stop would fail the comparison too. Stops outside a text have position -1.
TEST_F(FactorialModulusTest, CaretOrders) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_FACTORIAL, {u"x"});
    Relayout();
    const std::vector<CaretAt> factorial{{u"fact{x}", CARET_BEFORE, -1},
                                         {u"x", CARET_IN_TEXT, 0},
                                         {u"x", CARET_IN_TEXT, 1},
                                         {u"fact{x}", CARET_ON_GLYPH, -1},
                                         {u"fact{x}", CARET_AFTER, -1}};
    EXPECT_EQ(Chain(10), factorial);

    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_MODULUS, {u"x"});
    Relayout();
    const std::vector<CaretAt> modulus{{u"abs{x}", CARET_BEFORE, -1},
                                       {u"abs{x}", CARET_ON_GLYPH, -1},
                                       {u"x", CARET_IN_TEXT, 0},
                                       {u"x", CARET_IN_TEXT, 1},
                                       {u"abs{x}", CARET_AFTER, -1}};
    EXPECT_EQ(Chain(10), modulus);
}

// A case gives the starting formula, the element and caret position in it, the number of selected
// elements, the type inserted, and the dump and caret that result. A caret inside a text wraps the
// whole text: abc at 1 becomes fact{abc}. Beside an element the two kinds differ, as the factorial
// takes that element for its argument while the modulus opens an empty placeholder.
const InsertCase kInsertCases[] = {
    {"factorial before an element",
     u"a b",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_FACTORIAL,
     u"fact{a} b",
     {u"b", CARET_IN_TEXT, 0}},
    {"factorial after the last element",
     u"a b",
     1,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_FACTORIAL,
     u"a fact{b}",
     {u"fact{b}", CARET_AFTER, -1}},
    {"factorial inside a text",
     u"abc",
     0,
     CARET_IN_TEXT,
     1,
     0,
     NODE_TYPE_FACTORIAL,
     u"fact{abc}",
     {u"fact{abc}", CARET_AFTER, -1}},
    {"factorial of a selection",
     u"a + b c",
     0,
     CARET_BEFORE,
     -1,
     3,
     NODE_TYPE_FACTORIAL,
     u"fact{([a + b )]} c",
     {u"c", CARET_IN_TEXT, 0}},
    {"modulus of a placeholder",
     u"_",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_MODULUS,
     u"abs{_}",
     {u"_", CARET_BEFORE, -1}},
    {"modulus before an element",
     u"a",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_MODULUS,
     u"abs{_} a",
     {u"_", CARET_BEFORE, -1}},
    {"modulus after the last element",
     u"a",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_MODULUS,
     u"a abs{_}",
     {u"_", CARET_BEFORE, -1}},
    {"modulus inside a text",
     u"abc",
     0,
     CARET_IN_TEXT,
     2,
     0,
     NODE_TYPE_MODULUS,
     u"abs{abc}",
     {u"abc", CARET_IN_TEXT, 2}},
    {"modulus of a selection",
     u"a b c",
     0,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_MODULUS,
     u"abs{a b} c",
     {u"c", CARET_IN_TEXT, 0}},
};

class FactorialModulusInsertionTest : public FactorialModulusTest,
                                      public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FactorialModulusInsertionTest, Insertions) {
    const InsertCase& c = kInsertCases[GetParam()];
    ExpectInsertion(c);
}

INSTANTIATE_TEST_SUITE_P(Inserted, FactorialModulusInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

// Dissolving puts the argument's elements in the node's place, and the caret goes before the first
// of them. The c that follows shows that the neighbours keep their order.
TEST_F(FactorialModulusTest, Dissolving) {
    struct Case {
        FormulaNodeType type;
        std::u16string_view argument;
        std::u16string_view result;
    } cases[] = {
        {NODE_TYPE_FACTORIAL, u"a", u"a c"},
        {NODE_TYPE_MODULUS, u"a b", u"a b c"},
    };
    for (const Case& c : cases) {
        MainRow().DeleteAll();
        AddNode(MainRow(), c.type, {c.argument});
        Fill(MainRow(), u"c");
        Relayout();
        ASSERT_TRUE(DissolveAt(0));
        EXPECT_EQ(Dump(), c.result);
        EXPECT_EQ(Caret(), (CaretAt{u"a", CARET_IN_TEXT, 0}));
    }
}

}  // namespace
}  // namespace tq
