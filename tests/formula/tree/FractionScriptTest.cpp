/*
 * Checks fractions, powers and subscripts: their texts, rectangles, drawing, caret order,
 * insertion, dissolving and the shape a layout gives them. Tests fill the main row, or build a
 * node apart from it, and lay it out before reading anything, because the layout also
 * restructures: it puts a base of several elements in brackets. Several tests lay out twice and
 * compare, since a layout that changes its own input would give another formula the second time.
 * Engine texts, insertions and digit groups run from tables, with one test for a row.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "StructureFixture.h"
#include "formula/nodes/kinds/CDivisionFormulaNode.h"
#include "formula/nodes/kinds/CScriptFormulaNodes.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using InsertCase = test::EditFixture::InsertCase;

using test::EditFixture;
using CaretAt = EditFixture::CaretAt;

class FractionScriptTest : public test::StructureFixture {};

TEST_F(FractionScriptTest, NestedBasesAreRestructuredOncePerLayout) {
    // Each subscript's base holds the next subscript and a letter, so each
    // base is put in a new bracket pair: restructured again there, the
    // innermost would be restructured 2^depth times.
    std::int32_t restructured = 0;
    // Sits in the innermost base and adds to the counter when it is restructured, so the total
    // shows how often the layout came down to it.
    std::unique_ptr<CFormulaNode> inner =
        std::make_unique<test::RestructureCounter>(tree_.get(), &restructured);
    // Wraps from the inside out: the node built so far moves into the base of a new subscript, and
    // the letter beside it makes two elements, which forces the brackets. At 16 levels a doubling
    // at each would give 65536 calls instead of one.
    for (int depth = 0; depth < 16; ++depth) {
        std::unique_ptr<CFormulaNode> subscript = tree_->CreateNode(Root(), NODE_TYPE_SUBSCRIPT, 0);
        NodeRow& base = *subscript->GetRows().GetAt(0);
        base.Append(std::move(inner));
        Fill(base, u"a");
        Fill(*subscript->GetRows().GetAt(1), u"i", 1);
        inner = std::move(subscript);
    }
    ExpectRestructuredOncePerLayout(std::move(inner), restructured);
}

// A case lists the parts of the main row from left to right, each with its type and the texts of
// its rows. The vectors allocate, so the table is const and not constexpr.
struct EngineTextCase {
    const char* what;
    std::vector<std::pair<FormulaNodeType, std::vector<std::u16string_view>>> parts;
    std::u16string_view expected;
};
// Several texts depend on the neighbours. Degrees followed by minutes are joined by a plus sign,
// but not in the other order. A power of sin draws the following bracket into itself, so that the
// sine of x is squared, while the unknown name g leaves the bracket outside. In the same way log
// with a subscript takes the next element as its argument.
const EngineTextCase kEngineTextCases[] = {
    {"a fraction", {{NODE_TYPE_DIVISION, {u"a", u"b"}}}, u"(( a ) / ( b ))"},
    {"a mixed number",
     {{NODE_TYPE_EDIT_STRING, {u"2"}}, {NODE_TYPE_DIVISION, {u"1", u"2"}}},
     u" ( 2(( 1 ) / ( 2 )) )"},
    {"a power", {{NODE_TYPE_POWER_TO, {u"x", u"2"}}}, u"(pow( x , ( 2 )))"},
    {"degrees then minutes",
     {{NODE_TYPE_POWER_TO, {u"30", u"°"}}, {NODE_TYPE_POWER_TO, {u"15", u"′"}}},
     u"(degrees( 30 ))+(arcminutes( 15 ))"},
    {"minutes then degrees",
     {{NODE_TYPE_POWER_TO, {u"15", u"′"}}, {NODE_TYPE_POWER_TO, {u"30", u"°"}}},
     u"(arcminutes( 15 ))(degrees( 30 ))"},
    {"a known function's power takes its bracket",
     {{NODE_TYPE_POWER_TO, {u"sin", u"2"}}, {NODE_TYPE_OPEN_BRACE, {u"( x )"}}},
     u"(pow( sin [ x ], ( 2 )))"},
    {"an unknown name's power leaves it",
     {{NODE_TYPE_POWER_TO, {u"g", u"2"}}, {NODE_TYPE_OPEN_BRACE, {u"( x )"}}},
     u"(pow( g , ( 2 )))[ x ]"},
    {"an indexed name", {{NODE_TYPE_SUBSCRIPT, {u"a", u"i j"}}}, u" a { i  j }"},
    {"a number base", {{NODE_TYPE_SUBSCRIPT, {u"101", u"2"}}}, u"bin( 101 )"},
    {"any other subscript", {{NODE_TYPE_SUBSCRIPT, {u"x", u"k"}}}, u"unit( x ,  k )"},
    {"a logarithm's base takes its argument",
     {{NODE_TYPE_SUBSCRIPT, {u"log", u"2"}}, {NODE_TYPE_EDIT_STRING, {u"x"}}},
     u" log ( 2 ,  x )"},
};

class FractionScriptTextTest : public FractionScriptTest,
                               public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FractionScriptTextTest, EngineTexts) {
    const EngineTextCase& c = kEngineTextCases[GetParam()];
    MainRow().DeleteAll();
    for (const auto& [type, rows] : c.parts) {
        // Texts and brackets go straight into the row from their first string. The structured
        // kinds need exactly two strings, one for each row; a part with another number would add
        // nothing.
        if (type == NODE_TYPE_EDIT_STRING || type == NODE_TYPE_OPEN_BRACE)
            Fill(MainRow(), rows.front());
        else if (rows.size() == 2)
            AddNode(MainRow(), type, {rows[0], rows[1]});
    }
    Relayout();
    EXPECT_EQ(EngineText(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Built, FractionScriptTextTest, test::Rows(kEngineTextCases),
                         test::RowNames(kEngineTextCases, [](const EngineTextCase& c) {
                             return std::string(c.what);
                         }));

// A single element stands without brackets in the display text, but a numerator of several needs
// them: a+b/c would read as another formula.
TEST_F(FractionScriptTest, DisplayTextsOfFractions) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_DIVISION, {u"a", u"b"});
    Relayout();
    EXPECT_EQ(DisplayText(), u"a/b");
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_DIVISION, {u"a + b", u"c"});
    Relayout();
    EXPECT_EQ(DisplayText(), u"(a+b)/c");
}

TEST_F(FractionScriptTest, FractionGeometry) {
    // The fraction is 4 + 6 + 4 = 14 wide. The numerator ends at 18, the bar starts 2 below it,
    // and the denominator follows 2 below the bar. The baseline is the middle of the bar: half of
    // 1.796875, cut to 64ths, is 0.890625, which gives 20.890625.
    const auto ab = LaidOut(NODE_TYPE_DIVISION, {u"a", u"b"});
    EXPECT_EQ(ab->GetOwnRect(), (PxBoxF(0, 20, 14, 21.796875))) << "the bar";
    EXPECT_EQ(ab->GetBaseline(), PxF(20.890625));
    EXPECT_EQ(RectOf(*ab, 0, 0), (PxBox(4, 0, 10, 18)));
    EXPECT_EQ(RectOf(*ab, 1, 0), (PxBoxF(4, 23.796875, 10, 41.796875)));

    // The wider row sets the width and the other is centred under it: six letters are 36 wide, so
    // the single one starts at 4 + (36 - 6) / 2 = 19, and the whole is 4 + 36 + 4 = 44 wide.
    const auto wide = LaidOut(NODE_TYPE_DIVISION, {u"abcdef", u"a"});
    EXPECT_EQ(RectOf(*wide, 0, 0).left, 4);
    EXPECT_EQ(RectOf(*wide, 1, 0).left, 19);
    EXPECT_EQ(wide->GetOwnRect().left, 0);
    EXPECT_EQ(wide->GetOwnRect().right, 44);

    // Forty pixels over ten.
    std::unique_ptr<CFormulaNode> fraction = tree_->CreateNode(Root(), NODE_TYPE_DIVISION, 0);
    for (const std::int32_t width : {40, 10}) {
        auto box = std::make_unique<test::TestNode>(tree_.get(), 0);
        box->SetBox(width, 20, 10);
        fraction->GetRows().GetAt(width == 40 ? 0 : 1)->Append(std::move(box));
    }
    LayOut(*fraction);
    EXPECT_EQ(RectOf(*fraction, 0, 0).left, 4);
    EXPECT_EQ(RectOf(*fraction, 1, 0).left, 19);
    EXPECT_EQ(fraction->GetOwnRect().right, 48);

    gfx::RecordingGraphics graphics;
    ab->DrawSelf(graphics);
    ASSERT_EQ(graphics.Calls().size(), 1u);
    // The bar is 1.796875 thick in the layout but is drawn one whole pixel high.
    EXPECT_EQ(graphics.Calls()[0].rect, gfx::RectF(0, 20, 14, 1)) << "a bar of at least a pixel";
}

TEST_F(FractionScriptTest, ScriptGeometry) {
    // The exponent is 15 high at the smaller size and overlaps the base by 4, so the base starts
    // at 11 and its baseline moves from 9 to 20. The node's own strip begins 3 after the base, is
    // 2 wide and ends where the exponent starts.
    const auto square = LaidOut(NODE_TYPE_POWER_TO, {u"x", u"2"});
    EXPECT_EQ(square->GetOwnRect(), (PxBox(9, 0, 11, 29)));
    EXPECT_EQ(square->GetBaseline(), Px(20));
    EXPECT_EQ(RectOf(*square, 0, 0), (PxBox(0, 11, 6, 29))) << "the base hangs lower";
    EXPECT_EQ(RectOf(*square, 1, 0), (PxBox(11, 0, 16, 15)));

    // A subscript hangs below instead: it starts at 14, again overlapping the base of 18 by 4. The
    // base stays at the top, so the baseline remains 9.
    const auto indexed = LaidOut(NODE_TYPE_SUBSCRIPT, {u"a", u"i"});
    EXPECT_EQ(RectOf(*indexed, 1, 0).left, 13);
    EXPECT_EQ(RectOf(*indexed, 1, 0).top, 14);
    EXPECT_EQ(indexed->GetBaseline(), Px(9));

    // Index elements touch; base elements stand 3 pixels apart.
    const auto two = LaidOut(NODE_TYPE_SUBSCRIPT, {u"a", u"i j"});
    EXPECT_EQ(RectOf(*two, 1, 1).left, RectOf(*two, 1, 0).right);
}

TEST_F(FractionScriptTest, ALayoutIsTheSameTheSecondTime) {
    // Script rows whose height depends on the baseline shifts: a tall
    // power beside a subscript that hangs low.
    MainRow().DeleteAll();
    for (FormulaNodeType type : {NODE_TYPE_POWER_TO, NODE_TYPE_SUBSCRIPT}) {
        // The empty second text leaves the script row free for the nodes added next. They are made
        // at levels 1 and 2, as the last argument tells, to match their depth.
        CFormulaNode* outer = AddNode(MainRow(), type, {u"x", u""});
        NodeRow& script = *outer->GetRows().GetAt(1);
        CFormulaNode* power = AddNode(script, NODE_TYPE_POWER_TO, {u"y", u""}, 1);
        AddNode(*power->GetRows().GetAt(1), NODE_TYPE_DIVISION, {u"1", u"2"}, 2);
        AddNode(script, NODE_TYPE_SUBSCRIPT, {u"a", u"i"}, 1);
    }
    Relayout();
    const auto first = Rectangles();
    Relayout();
    EXPECT_EQ(Rectangles(), first);
    // A clone starts without shifts and still lays out alike.
    tree_->SetRoot(Root()->Clone(tree_.get()));
    Relayout();
    EXPECT_EQ(Rectangles(), first);
}

// A base holding a bracket without its partner is not put into a new pair:
// once the next layout flattened the pair, its brackets matched others, so
// that every layout gave another formula and other rectangles.
TEST_F(FractionScriptTest, ABaseWithAnUnpairedBracketLaysOutAlikeTwice) {
    // The four bases have a closing bracket alone, an opening one alone, a closing one left over
    // after a pair, and an opening one left over before a pair. The test asks only that the second
    // layout repeats the first, and does not fix what the dump looks like.
    for (std::u16string_view base : {u"a )", u"( a b", u"( 2 x ) x )", u"a ( b ( c )"}) {
        MainRow().DeleteAll();
        AddNode(MainRow(), NODE_TYPE_POWER_TO, {base, u"2"});
        Relayout();
        const std::u16string nested = Dump();
        const auto first = Rectangles();
        Relayout();
        // The characters are narrowed one by one for the failure message, which works because the
        // bases are plain ASCII.
        const std::string what(base.begin(), base.end());
        EXPECT_EQ(Dump(), nested) << what;
        EXPECT_EQ(Rectangles(), first) << what;
    }
}

// The stop on the glyph lies between the two rows, so the caret goes through the first row, over
// the bar or the script's strip, and then through the second.
TEST_F(FractionScriptTest, CaretOrders) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_DIVISION, {u"a", u"b"});
    Relayout();
    const std::vector<CaretAt> round{
        {u"frac{a|b}", CARET_BEFORE, -1},   {u"a", CARET_IN_TEXT, 0}, {u"a", CARET_IN_TEXT, 1},
        {u"frac{a|b}", CARET_ON_GLYPH, -1}, {u"b", CARET_IN_TEXT, 0}, {u"b", CARET_IN_TEXT, 1},
        {u"frac{a|b}", CARET_AFTER, -1}};
    EXPECT_EQ(Chain(10), round);

    // Without the full round the caret passes from the numerator straight behind the fraction,
    // skipping both the bar and the denominator.
    services_.settings->FullRound = 0;
    Relayout();
    const std::vector<CaretAt> numeratorOnly{{u"frac{a|b}", CARET_BEFORE, -1},
                                             {u"a", CARET_IN_TEXT, 0},
                                             {u"a", CARET_IN_TEXT, 1},
                                             {u"frac{a|b}", CARET_AFTER, -1}};
    EXPECT_EQ(Chain(10), numeratorOnly);
    // The denominator is left towards the fraction's neighbours.
    CFormulaNode* denominator = At(0)->GetRows().GetAt(1)->GetAt(0);
    const CaretStop* end = host_.caret.FindStop(denominator, CARET_IN_TEXT, 1);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(ChainFrom(end, 2).back(), (CaretAt{u"frac{a|b}", CARET_AFTER, -1}));
    // Set back before the power is laid out, as its expected chain is the full one.
    services_.settings->FullRound = 1;

    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"x", u"2"});
    Relayout();
    const std::vector<CaretAt> power{
        {u"pow{x|2}", CARET_BEFORE, -1},   {u"x", CARET_IN_TEXT, 0}, {u"x", CARET_IN_TEXT, 1},
        {u"pow{x|2}", CARET_ON_GLYPH, -1}, {u"2", CARET_IN_TEXT, 0}, {u"2", CARET_IN_TEXT, 1},
        {u"pow{x|2}", CARET_AFTER, -1}};
    EXPECT_EQ(Chain(10), power);
}

// The last number is the row in which the caret is expected. It is needed because the dump of a
// placeholder is the same in both rows: in frac{_|_} the caret may stand in either. Before an
// element a fraction starts in its numerator, 0, while a power or subscript starts in the script,
// 1. Powers and subscripts bracket a selection of several elements; a fraction does not, as its
// bar already groups them.
const InsertCase kInsertCases[] = {
    {"fraction of a selection",
     u"a b c",
     0,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_DIVISION,
     u"frac{a b|_} c",
     {u"_", CARET_BEFORE, -1},
     1},
    {"fraction of a text",
     u"abc",
     0,
     CARET_IN_TEXT,
     2,
     0,
     NODE_TYPE_DIVISION,
     u"frac{abc|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"fraction of an empty formula",
     u"_",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_DIVISION,
     u"frac{_|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"fraction after an element",
     u"a b",
     1,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_DIVISION,
     u"a frac{b|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"fraction before an element",
     u"a b",
     1,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_DIVISION,
     u"a frac{_|_} b",
     {u"_", CARET_BEFORE, -1},
     0},
    {"power of a selection",
     u"a + b",
     0,
     CARET_BEFORE,
     -1,
     3,
     NODE_TYPE_POWER_TO,
     u"pow{([a + b )]|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"power of a text",
     u"x",
     0,
     CARET_IN_TEXT,
     1,
     0,
     NODE_TYPE_POWER_TO,
     u"pow{x|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"power before an element",
     u"a b",
     1,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_POWER_TO,
     u"a pow{_|_} b",
     {u"_", CARET_BEFORE, -1},
     1},
    {"power after an element",
     u"a",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_POWER_TO,
     u"pow{a|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"subscript of one selected element",
     u"a b",
     0,
     CARET_BEFORE,
     -1,
     1,
     NODE_TYPE_SUBSCRIPT,
     u"sub{a|_} b",
     {u"_", CARET_BEFORE, -1},
     1},
    {"subscript of two",
     u"a b",
     0,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_SUBSCRIPT,
     u"sub{([a b )]|_}",
     {u"_", CARET_BEFORE, -1},
     1},
    {"subscript before an element",
     u"a b",
     1,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_SUBSCRIPT,
     u"a sub{_|_} b",
     {u"_", CARET_BEFORE, -1},
     1},
};

class FractionScriptInsertionTest : public FractionScriptTest,
                                    public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FractionScriptInsertionTest, Insertions) {
    const InsertCase& c = kInsertCases[GetParam()];
    ExpectInsertion(c);
}

INSTANTIATE_TEST_SUITE_P(Inserted, FractionScriptInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

TEST_F(FractionScriptTest, ATemplatesExponentAndNothingOnAGlyph) {
    // A template's exponent text: the caret stands before it.
    Build(u"x");
    PlaceCaret(At(0), CARET_IN_TEXT, 1);
    CFormulaNode* created = nullptr;
    CFormulaNode* oldParent = nullptr;
    CaretSnapshot snapshot;
    // The insertion only prepares the edit: it returns the changed clone and fills in the parent
    // to replace and the caret to restore. Nothing changes in the formula until Apply is given all
    // three.
    auto clone = InsertPower(&host_.caret, &created, &oldParent, &snapshot, u"°");
    ASSERT_TRUE(Apply(std::move(clone), oldParent, snapshot));
    EXPECT_EQ(Dump(), u"pow{x|°}");
    EXPECT_EQ(Caret(), (CaretAt{u"°", CARET_IN_TEXT, 0}));

    for (FormulaNodeType type : {NODE_TYPE_DIVISION, NODE_TYPE_POWER_TO, NODE_TYPE_SUBSCRIPT}) {
        Build(u"a");
        Fill(MainRow(), u"( b )");
        Relayout();
        // Element 1 is the bracket pair. A caret on its glyph marks neither an element to wrap nor
        // a place between elements, so the insertion is refused.
        PlaceCaret(At(1), CARET_ON_GLYPH);
        EXPECT_FALSE(Insert(type)) << "nothing on a glyph, type " << type;
    }
}

// Dissolving lines up the contents of both rows in the place of the node, and the caret goes
// before what came from the second row. For a over b this gives a b with the caret before b.
TEST_F(FractionScriptTest, Dissolving) {
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_DIVISION, {u"a", u"b"});
    Relayout();
    ASSERT_TRUE(DissolveAt(0));
    EXPECT_EQ(Dump(), u"a b");
    EXPECT_EQ(Caret(), (CaretAt{u"b", CARET_IN_TEXT, 0}));

    for (FormulaNodeType type : {NODE_TYPE_POWER_TO, NODE_TYPE_SUBSCRIPT}) {
        MainRow().DeleteAll();
        AddNode(MainRow(), type, {u"x", u"2"});
        Relayout();
        ASSERT_TRUE(DissolveAt(0));
        EXPECT_EQ(Dump(), u"x 2");
        EXPECT_EQ(Caret(), (CaretAt{u"2", CARET_IN_TEXT, 0}));
        // The exponent was laid out at level 1. Without resetting it the freed 2 would stay small
        // beside the x.
        EXPECT_EQ(At(1)->GetSizeLevel(), 0) << "the script returns to the row's level";
    }
}

TEST_F(FractionScriptTest, ScriptsKeepTheirShape) {
    // A second base element puts the base in brackets.
    MainRow().DeleteAll();
    AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"a b", u"2"});
    Relayout();
    EXPECT_EQ(Dump(), u"pow{([a b )]|2}");

    // Scripts shrink to the smallest level and no further.
    MainRow().DeleteAll();
    CFormulaNode* outer = AddNode(MainRow(), NODE_TYPE_POWER_TO, {u"x", u""});
    CFormulaNode* middle = AddNode(*outer->GetRows().GetAt(1), NODE_TYPE_POWER_TO, {u"y", u""}, 1);
    // The exponent n lies three scripts deep but must stay at level 2, the same as the power that
    // holds it.
    CFormulaNode* inner = AddNode(*middle->GetRows().GetAt(1), NODE_TYPE_POWER_TO, {u"z", u"n"}, 2);
    Relayout();
    EXPECT_EQ(middle->GetSizeLevel(), 1);
    EXPECT_EQ(inner->GetSizeLevel(), 2);
    EXPECT_EQ(inner->GetRows().GetAt(1)->GetAt(0)->GetSizeLevel(), 2);
}

struct DigitGroupCase {
    std::u16string_view number;
    std::u16string_view base;
    std::vector<std::int32_t> gaps;
};
// A gap is given by the index of the digit before it. Base 2 and base 16 group by four, so
// 10110011 splits after index 3 into 1011 0011. Base 8 groups by three from the right: 1 234 567
// has gaps after 0 and 3. With k, which is no number base, the digits group by three like an
// ordinary number: 10 110 011.
const DigitGroupCase kDigitGroupCases[] = {
    {u"10110011", u"2", {3}},
    {u"1234567", u"8", {0, 3}},
    {u"10110011", u"k", {1, 4}},
    {u"1a2b3c4d", u"16", {3}},
};

class DigitGroupTest : public FractionScriptTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DigitGroupTest, DigitsGroupByTheirSubscriptsBase) {
    const DigitGroupCase& c = kDigitGroupCases[GetParam()];
    MainRow().DeleteAll();
    CFormulaNode* subscript = AddNode(MainRow(), NODE_TYPE_SUBSCRIPT, {c.number, c.base});
    Relayout();
    // The cast relies on the base being a single text, so that the first element of the first row
    // is the edit string holding the digits. A base of several elements would have been bracketed
    // by the layout.
    const auto* digits =
        static_cast<const CEditStringFormulaNode*>(subscript->GetRows().GetAt(0)->GetAt(0));
    EXPECT_EQ(digits->GetGapPositions(), c.gaps) << std::string(c.base.begin(), c.base.end());
}

INSTANTIATE_TEST_SUITE_P(Based, DigitGroupTest, test::Rows(kDigitGroupCases),
                         test::RowNames(kDigitGroupCases, [](const DigitGroupCase& c) {
                             // The name joins number and base because 10110011 occurs in two rows,
                             // and the number alone would not tell them apart.
                             return std::u16string(c.number) + u" base " + std::u16string(c.base);
                         }));

}  // namespace
}  // namespace tq
