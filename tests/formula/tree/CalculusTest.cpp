/*
 * Checks integrals and derivatives from building to dissolving: their texts, measures, drawing,
 * caret order, insertion and shape faults. The fixture builds a node with its default parts and
 * hands each argument to InsertIntoRow; Relayout then normalises and lays out the formula, and
 * many tests compare its dump. An integral keeps lower limit, upper limit, integrand and variable
 * in rows 0 to 3. A derivative keeps a fraction in row 0 and its expression in row 1, with the
 * variable in the fraction's denominator. The fixed d before a variable is locked, and several
 * tests try to remove, unlock or swallow it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StructureFixture.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/kinds/CCalculusFormulaNodes.h"
#include "platform/gfx/RecordingGraphics.h"
#include "settings/CSettings.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using InsertCase = test::EditFixture::InsertCase;

using CaretAt = test::EditFixture::CaretAt;

class CalculusTest : public test::StructureFixture {
protected:
    // An integral built as the text conversion builds one: the node, its
    // default parts, then each argument through InsertIntoRow.
    CFormulaNode* AddIntegral(NodeRow& row, std::u16string_view lower, std::u16string_view upper,
                              std::u16string_view integrand, std::u16string_view variable) {
        // The position in the list is the row number: lower limit 0, upper limit 1, integrand 2,
        // variable 3.
        return AddWithArguments(row, NODE_TYPE_INTEGRAL, {lower, upper, integrand, variable});
    }
    CFormulaNode* AddDifferential(NodeRow& row, std::u16string_view variable,
                                  std::u16string_view expression) {
        // Argument 0 is the variable although stored row 0 holds the fraction, so an insertion
        // into row 0 has to end up in the denominator, behind the fixed d.
        return AddWithArguments(row, NODE_TYPE_DIFFERENCIAL, {variable, expression});
    }
    // GetAt gives null for a row that is not there, so the index must lie within the node's rows.
    static NodeRow& RowOf(CFormulaNode& node, std::int32_t row) {
        return *node.GetRows().GetAt(row);
    }
    // The cast is unchecked and the result dereferenced: the node must be a differential whose
    // fraction still has its denominator.
    static NodeRow& Denominator(CFormulaNode& differential) {
        return *static_cast<CDifferencialFormulaNode&>(differential).GetDenominator();
    }
    // Takes a ready integrand, so that a test can give it a box of chosen height and baseline. The
    // node is laid out by itself and not put into the main row; the caller owns it.
    std::unique_ptr<CFormulaNode> IntegralAround(std::unique_ptr<CFormulaNode> integrand) {
        std::unique_ptr<CFormulaNode> node = tree_->CreateNode(Root(), NODE_TYPE_INTEGRAL, 0);
        Fill(RowOf(*node, 0), u"0", 1);
        Fill(RowOf(*node, 1), u"1", 1);
        RowOf(*node, 2).Append(std::move(integrand));
        LayOut(*node);
        return node;
    }
};

// The arguments stand in the order of the rows they are inserted into, four for an integral and
// two for a derivative.
struct TextCase {
    bool integral;
    std::initializer_list<std::u16string_view> arguments;
    std::u16string_view engine;
    std::u16string_view display;
};
// The texts name the variable first whatever its row: the arguments a, b, x + 1, t come out as t,
// a, b, x + 1. A sum under a derivative gets a bracket pair of its own, while a sum as integrand
// does not.
const TextCase kTextCases[] = {
    {true,
     {u"0", u"1", u"x", u"x"},
     u"(int( x , ( 0 ), ( 1 ), ( x )))",
     u"(int(x, (0), (1), (x)))"},
    {true,
     {u"a", u"b", u"x + 1", u"t"},
     u"(int( t , ( a ), ( b ), ( x + 1 )))",
     u"(int(t, (a), (b), (x+1)))"},
    {false, {u"x", u"a + b"}, u"(diff( x , ([ a + b ])))", u"(diff(x, ((a+b))))"},
    {false, {u"x", u"y"}, u"(diff( x , ( y )))", u"(diff(x, (y)))"},
};

class CalculusTextTest : public CalculusTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CalculusTextTest, EngineAndDisplayTexts) {
    const TextCase& c = kTextCases[GetParam()];
    MainRow().DeleteAll();
    // Entries 2 and 3 exist only in the integral cases, so the flag must agree with the length of
    // the list. The array behind the list lives as long as the static table.
    const auto* a = c.arguments.begin();
    if (c.integral)
        AddIntegral(MainRow(), a[0], a[1], a[2], a[3]);
    else
        AddDifferential(MainRow(), a[0], a[1]);
    Relayout();
    EXPECT_EQ(EngineText(), c.engine);
    EXPECT_EQ(DisplayText(), c.display);
}

INSTANTIATE_TEST_SUITE_P(Built, CalculusTextTest, test::Rows(kTextCases),
                         test::RowNames(kTextCases, [](const TextCase& c) {
                             return std::u16string(c.engine);
                         }));

TEST_F(CalculusTest, ConvertedArgumentsReachTheirSlots) {
    MainRow().DeleteAll();
    CFormulaNode* integral = AddIntegral(MainRow(), u"0", u"1", u"x", u"x");
    EXPECT_EQ(Dump(), u"int{0|1|x|d x}") << "the variable replaces the empty slot";
    // The limits stand one size level below the integral's own level 0.
    EXPECT_EQ(RowOf(*integral, 0).GetAt(0)->GetSizeLevel(), 1);
    EXPECT_EQ(RowOf(*integral, 3).resizable, 0);
    EXPECT_FALSE(RowOf(*integral, 3).GetAt(0)->IsEditable()) << "the fixed text is locked";
    // The variable may be changed but not deleted, so the row keeps its two elements, the fixed d
    // and the variable.
    EXPECT_FALSE(RowOf(*integral, 3).GetAt(1)->IsDeletable());

    MainRow().DeleteAll();
    CFormulaNode* differential = AddDifferential(MainRow(), u"t", u"y");
    EXPECT_EQ(Dump(), u"diff{frac{d|d t}|y}");
    EXPECT_EQ(Denominator(*differential).resizable, 0);

    // A variable of several elements becomes one bracket group.
    MainRow().DeleteAll();
    integral = AddIntegral(MainRow(), u"0", u"1", u"x", u"x ( 1 )");
    Relayout();
    // The fixed d and one group make 2, however many elements the variable was given.
    EXPECT_EQ(RowOf(*integral, 3).GetCount(), 2);
    EXPECT_TRUE(tree_->CheckShape().IsSound());

    // A row the kind lacks goes where the base puts it, and nothing leaks.
    MainRow().DeleteAll();
    differential = AddDifferential(MainRow(), u"x", u"y");
    // A derivative has rows 0 and 1 and an integral rows 0 to 3, so 2 and 4 are each one past the
    // end. The texts below show no z.
    differential->InsertIntoRow(2, Token(differential, u"z"));
    integral = AddIntegral(MainRow(), u"0", u"1", u"x", u"x");
    integral->InsertIntoRow(4, Token(integral, u"z"));
    Relayout();
    EXPECT_EQ(EngineText(), u"(diff( x , ( y )))(int( x , ( 0 ), ( 1 ), ( x )))");
}

TEST_F(CalculusTest, KindsMadeWithoutPartsGetThem) {
    // A node of either kind straight from the factory, as a reader or a
    // conversion without its parts would hand it over: no crash, and the
    // next normalisation completes it.
    for (FormulaNodeType type : {NODE_TYPE_INTEGRAL, NODE_TYPE_DIFFERENCIAL}) {
        // Laid out with no contents, the node must come out with an empty box instead of reaching
        // for elements it does not have.
        std::unique_ptr<CFormulaNode> bare = LaidOut(type, {});
        EXPECT_TRUE(bare->GetOwnRect().IsEmpty()) << type;
        ParserString text;
        std::int32_t index = 0;
        // The text is not compared; writing one for a node without its parts just has to end
        // normally.
        AppendEngineText(*bare, &text, &index);

        MainRow().DeleteAll();
        // AddDefaultParts is not called, so the layout has to supply the parts itself.
        MainRow().Append(tree_->CreateNode(Root(), type, 0));
        Relayout();
        EXPECT_TRUE(tree_->CheckShape().IsSound()) << type;
    }
    // The loop ends with the derivative still in the main row. The integral of its first round was
    // cleared away, so it is made again below.
    EXPECT_EQ(Dump(), u"diff{frac{d|d _}|_}");
    MainRow().DeleteAll();
    MainRow().Append(tree_->CreateNode(Root(), NODE_TYPE_INTEGRAL, 0));
    Relayout();
    EXPECT_EQ(Dump(), u"int{_|_|_|d _}");
}

TEST_F(CalculusTest, TheVariableSlotIsRefilled) {
    MainRow().DeleteAll();
    CFormulaNode* integral = AddIntegral(MainRow(), u"0", u"1", u"x", u"x");
    CFormulaNode* differential = AddDifferential(MainRow(), u"x", u"y");
    Relayout();
    // Taken straight out of the rows, which their resizable flag does not prevent; the fixed d is
    // left alone in each.
    RowOf(*integral, 3).RemoveAt(1);
    Denominator(*differential).RemoveAt(1);
    Relayout();
    EXPECT_EQ(Dump(), u"int{0|1|x|d _} diff{frac{d|d _}|y}");
    // The placeholder the layout puts in must be locked against deletion like the variable it
    // replaces, or the slot could be lost by editing.
    EXPECT_FALSE(RowOf(*integral, 3).GetAt(1)->IsDeletable());
    EXPECT_FALSE(Denominator(*differential).GetAt(1)->IsDeletable());

    // Unlocking the whole subtree leaves the fixed parts locked.
    integral->ResetEditFlags();
    differential->ResetEditFlags();
    EXPECT_FALSE(RowOf(*integral, 3).GetAt(0)->IsEditable());
    EXPECT_FALSE(RowOf(*integral, 3).GetAt(1)->IsDeletable());
    // The two flags of the slot differ: its content may be typed over, but the element itself must
    // stay.
    EXPECT_TRUE(RowOf(*integral, 3).GetAt(1)->IsEditable());
    // Row 0 of the derivative holds the fraction, and row 0 of the fraction is the numerator with
    // the upper d.
    const NodeRow& numerator = *RowOf(*differential, 0).GetAt(0)->GetRows().GetAt(0);
    EXPECT_FALSE(numerator.GetAt(0)->IsEditable());
    EXPECT_FALSE(Denominator(*differential).GetAt(0)->IsDeletable());
    EXPECT_FALSE(Denominator(*differential).GetAt(1)->IsDeletable());
}

TEST_F(CalculusTest, IntegralGeometry) {
    // Fake metrics: a level-0 text is 18 high, a level-1 limit 15.
    const auto integral = LaidOut(NODE_TYPE_INTEGRAL, {u"0", u"1", u"x"});
    // The sign is 27 high and a quarter as wide, 27 / 4 = 6.75. It starts at 7.5 because the upper
    // half of the upper limit, 15 / 2, stands out above it.
    EXPECT_EQ(integral->GetOwnRect(), (PxBoxF(0, 7.5, 6.75, 34.5)))
        << "12 + 7.5 + 7.5 high, at 15 / 2";
    // The baseline is the middle of the sign: 7.5 + 27 / 2 = 21.
    EXPECT_EQ(integral->GetBaseline(), 21);
    EXPECT_EQ(RectOf(*integral, 1, 0).left, PxF(10.75)) << "the limits 4 after the sign";
    EXPECT_EQ(RectOf(*integral, 1, 0).top, 0) << "the upper limit's middle on the sign's top";
    EXPECT_EQ(RectOf(*integral, 0, 0).left, PxF(10.75));
    // The sign ends at 34.5, and half the limit's height less is 34.5 - 7.5 = 27.
    EXPECT_EQ(RectOf(*integral, 0, 0).top, 27) << "the lower limit's middle on its bottom";
    EXPECT_EQ(RectOf(*integral, 2, 0).left, PxF(22.75));

    // Height and baseline of the integrand, with the box expected for the sign.
    struct Tall {
        std::int32_t height;
        std::int32_t baseline;
        LayoutBox sign;
    } talls[] = {
        {60, 20, PxBoxF(0, 7.5, 20, 87.5)},   // twice the depth below the baseline
        {60, 50, PxBoxF(0, 7.5, 25, 107.5)},  // twice the baseline
        {18, 9, PxBoxF(0, 7.5, 6.75, 34.5)},
    };
    // The sign reaches equally far above and below the integrand's baseline, by the larger of the
    // two extents. Height 60 with baseline 20 leaves a depth of 40, so the sign is 80 high, 80 / 4
    // = 20 wide and ends at 7.5 + 80 = 87.5. Baseline 50 gives 100 and 25. For 18 and 9, twice 9
    // is only 18, and the sign keeps the height of 27 seen above.
    for (const Tall& t : talls) {
        const auto tall = IntegralAround(Box(10, t.height, t.baseline));
        EXPECT_EQ(tall->GetOwnRect(), t.sign) << t.height << " " << t.baseline;
        // The integrand's baseline on the sign's middle.
        const LayoutBox integrand = RectOf(*tall, 2, 0);
        // For the first case the middle is 7.5 + 40 = 47.5, which puts the integrand's top at 47.5
        // - 20 = 27.5.
        EXPECT_EQ(integrand.top + Px(t.baseline), t.sign.top + t.sign.Height() / 2);
    }
}

TEST_F(CalculusTest, IntegralSign) {
    const auto integral = LaidOut(NODE_TYPE_INTEGRAL, {u"0", u"1", u"x"});
    gfx::RecordingGraphics graphics;
    integral->DrawSelf(graphics);
    ASSERT_EQ(graphics.Calls().size(), 2u);
    EXPECT_EQ(graphics.Calls()[0].kind, gfx::CallKind::DrawPath);
    EXPECT_EQ(graphics.Calls()[1].kind, gfx::CallKind::FillPath);
    EXPECT_EQ(graphics.Calls()[0].smoothing, gfx::Smoothing::HighQuality);
    EXPECT_EQ(graphics.Calls()[1].colour, gfx::kOpaqueBlack);
    const auto& path = graphics.Calls()[0].path;
    ASSERT_EQ(path.size(), 40u);
    // 0.725 * 6.75 is about 4.89 and rounds to 5; the sign's top, 7.5, rounds to 8.
    EXPECT_EQ(path.front().point, gfx::PointF(5, 8)) << "the head at 0.725 W, rounded";
    // 99 lies beyond the sign, so the first point replaces left and top. Right and bottom can
    // start from 0, since no point is expected below it.
    double left = 99, right = 0, top = 99, bottom = 0;
    for (const gfx::PathPoint& p : path) {
        // A coordinate equal to its own rounding is a whole number of pixels.
        EXPECT_EQ(p.point.x, std::round(p.point.x));
        left = std::min(left, p.point.x), right = std::max(right, p.point.x);
        top = std::min(top, p.point.y), bottom = std::max(bottom, p.point.y);
    }
    EXPECT_EQ(left, 0);
    // The curve stays short of the box's right edge, as 6.75 would round to 7. Top and bottom do
    // reach the edges: 7.5 and 34.5 round up to 8 and 35.
    EXPECT_EQ(right, 6);
    EXPECT_EQ(top, 8);
    EXPECT_EQ(bottom, 35);
}

TEST_F(CalculusTest, DifferentialGeometry) {
    MainRow().DeleteAll();
    CFormulaNode* differential = AddDifferential(MainRow(), u"x", u"y");
    Relayout();
    const LayoutBox own = differential->GetOwnRect();
    const CFormulaNode* fraction = RowOf(*differential, 0).GetAt(0);
    const CFormulaNode* expression = RowOf(*differential, 1).GetAt(0);
    EXPECT_EQ(own, fraction->GetSubtreeRect()) << "the operator's box";
    // Two texts of 6 with a gap of 3 make 15, and the fraction adds 8 to the width of its wider
    // row.
    EXPECT_EQ(own.Width(), Px(6 + 3 + 6 + 8)) << "d x in the fraction";
    EXPECT_EQ(expression->GetSubtreeRect().left, own.right + Px(3));
    // Each baseline is measured from the top of its own subtree, so the tops are added before the
    // two are compared.
    EXPECT_EQ(fraction->GetSubtreeRect().top + fraction->GetBaseline(),
              expression->GetSubtreeRect().top + expression->GetBaseline())
        << "the fraction's baseline on the expression's";
    EXPECT_EQ(differential->GetBaseline(), own.top + own.Height() / 2);

    // Laid out alone, nothing lies above its origin.
    const auto alone = LaidOut(NODE_TYPE_DIFFERENCIAL, {u"", u"y"});
    EXPECT_GE(alone->GetSubtreeRect().top, 0);
}

TEST_F(CalculusTest, CaretOrders) {
    MainRow().DeleteAll();
    AddIntegral(MainRow(), u"0", u"1", u"f", u"x");
    Relayout();
    const std::u16string whole = u"int{0|1|f|d x}";
    // The upper limit comes before the glyph and the lower one after it, the reverse of their rows
    // 1 and 0. The bound of 20 exceeds the 11 stops, so the chain has to end by itself behind the
    // integral.
    const std::vector<CaretAt> round{
        {whole, CARET_BEFORE, -1},   {u"1", CARET_IN_TEXT, 0}, {u"1", CARET_IN_TEXT, 1},
        {whole, CARET_ON_GLYPH, -1}, {u"0", CARET_IN_TEXT, 0}, {u"0", CARET_IN_TEXT, 1},
        {u"f", CARET_IN_TEXT, 0},    {u"f", CARET_IN_TEXT, 1}, {u"x", CARET_IN_TEXT, 0},
        {u"x", CARET_IN_TEXT, 1},    {whole, CARET_AFTER, -1}};
    EXPECT_EQ(Chain(20), round);

    // The layout has to follow the change, because the stops are linked anew there.
    services_.settings->FullRound = 0;
    Relayout();
    const std::vector<CaretAt> skipping{{whole, CARET_BEFORE, -1}, {whole, CARET_ON_GLYPH, -1},
                                        {u"f", CARET_IN_TEXT, 0},  {u"f", CARET_IN_TEXT, 1},
                                        {u"x", CARET_IN_TEXT, 0},  {u"x", CARET_IN_TEXT, 1},
                                        {whole, CARET_AFTER, -1}};
    EXPECT_EQ(Chain(20), skipping) << "the limits are skipped";
    // Each limit leads back to the glyph and on to the integrand.
    for (std::int32_t limit : {0, 1}) {
        // The skipped limits still have stops of their own. They are looked up directly, since the
        // chain from the front no longer passes them.
        CFormulaNode* text = RowOf(*At(0), limit).GetAt(0);
        const CaretStop* start = host_.caret.FindStop(text, CARET_IN_TEXT, 0);
        const CaretStop* end = host_.caret.FindStop(text, CARET_IN_TEXT, 1);
        ASSERT_NE(start, nullptr);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(start->GetPrev()->GetKind(), CARET_ON_GLYPH);
        // The chain counts its starting stop, so the second entry is the one that follows the
        // limit.
        EXPECT_EQ(ChainFrom(end, 2).back(), (CaretAt{u"f", CARET_IN_TEXT, 0}));
    }
    // Put back before the derivative is laid out, so that its chain below is checked under the
    // full round.
    services_.settings->FullRound = 1;

    MainRow().DeleteAll();
    AddDifferential(MainRow(), u"x", u"y");
    Relayout();
    const std::u16string derivative = u"diff{frac{d|d x}|y}";
    const std::vector<CaretAt> differential{
        {derivative, CARET_BEFORE, -1}, {derivative, CARET_ON_GLYPH, -1}, {u"x", CARET_IN_TEXT, 0},
        {u"x", CARET_IN_TEXT, 1},       {u"y", CARET_IN_TEXT, 0},         {u"y", CARET_IN_TEXT, 1},
        {derivative, CARET_AFTER, -1}};
    EXPECT_EQ(Chain(20), differential) << "the fixed texts take no stop";
}

// After the name come the row as typed, the element the caret is at, the caret's kind, its offset
// in the text or -1, the number of selected elements or 0, the type inserted, and the dump and
// caret expected. The kinds differ before an element: an integral before b takes b as integrand,
// while a derivative there starts empty and leaves b behind it. They also differ for a selection:
// a + b goes into an integral as it is, but a b under a derivative gets a bracket pair.
const InsertCase kInsertCases[] = {
    {"integral inside a number",
     u"123 b",
     0,
     CARET_IN_TEXT,
     2,
     0,
     NODE_TYPE_INTEGRAL,
     u"int{_|_|123|d _} b",
     {u"123", CARET_IN_TEXT, 2}},
    {"integral before an element",
     u"a b",
     1,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_INTEGRAL,
     u"a int{_|_|b|d _}",
     {u"b", CARET_IN_TEXT, 0}},
    {"integral after the last element",
     u"a b",
     1,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_INTEGRAL,
     u"a b int{_|_|_|d _}",
     {u"_", CARET_BEFORE, -1}},
    {"integral of a selection",
     u"a + b c",
     0,
     CARET_BEFORE,
     -1,
     3,
     NODE_TYPE_INTEGRAL,
     u"int{_|_|a + b|d _} c",
     {u"int{_|_|a + b|d _}", CARET_BEFORE, -1}},
    {"integral of an empty formula",
     u"_",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_INTEGRAL,
     u"int{_|_|_|d _}",
     {u"_", CARET_BEFORE, -1}},
    {"differential of a placeholder",
     u"_",
     0,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_DIFFERENCIAL,
     u"diff{frac{d|d _}|_}",
     {u"_", CARET_BEFORE, -1}},
    {"differential inside a text",
     u"abc",
     0,
     CARET_IN_TEXT,
     2,
     0,
     NODE_TYPE_DIFFERENCIAL,
     u"diff{frac{d|d _}|abc}",
     {u"abc", CARET_IN_TEXT, 2}},
    {"differential before an element",
     u"a b",
     1,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_DIFFERENCIAL,
     u"a diff{frac{d|d _}|_} b",
     {u"_", CARET_BEFORE, -1}},
    {"differential after an element",
     u"a",
     0,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_DIFFERENCIAL,
     u"a diff{frac{d|d _}|_}",
     {u"_", CARET_BEFORE, -1}},
    {"differential of a selection",
     u"a b c",
     0,
     CARET_BEFORE,
     -1,
     2,
     NODE_TYPE_DIFFERENCIAL,
     u"diff{frac{d|d _}|([a b )]} c",
     {u"diff{frac{d|d _}|([a b )]}", CARET_BEFORE, -1}},
};

class CalculusInsertionTest : public CalculusTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CalculusInsertionTest, Insertions) {
    const InsertCase& c = kInsertCases[GetParam()];
    ExpectInsertion(c);
}

INSTANTIATE_TEST_SUITE_P(Inserted, CalculusInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

// kind is the caret's kind at the variable, and integral chooses which of the two nodes the case
// builds.
struct FixedTextCase {
    bool integral;
    std::int32_t kind;
    FormulaNodeType type;
};
constexpr FixedTextCase kFixedTextCases[] = {
    {true, CARET_BEFORE, NODE_TYPE_MEASURE},
    {true, CARET_AFTER, NODE_TYPE_MEASURE},
    {true, CARET_IN_TEXT, NODE_TYPE_MEASURE},
    {false, CARET_BEFORE, NODE_TYPE_MEASURE},
};

class FixedTextTest : public CalculusTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FixedTextTest, NoStructureTakesAFixedTextIn) {
    // A unit definition at the variable would take the fixed text and the
    // variable in as its name; the variable then stands in a row of the
    // locked row's length, so a count check alone lets it through.
    const FixedTextCase& c = kFixedTextCases[GetParam()];
    MainRow().DeleteAll();
    CFormulaNode* node = c.integral ? AddIntegral(MainRow(), u"0", u"1", u"x", u"t")
                                    : AddDifferential(MainRow(), u"t", u"y");
    Relayout();
    const std::u16string before = Dump();
    // Either row holds the fixed d at 0 and the variable at 1, where the caret is placed.
    NodeRow& locked = c.integral ? RowOf(*node, 3) : Denominator(*node);
    // Offset 1 is the end of the one-letter text t; a caret outside a text takes -1.
    PlaceCaret(locked.GetAt(1), c.kind, c.kind == CARET_IN_TEXT ? 1 : -1);
    EXPECT_FALSE(Insert(c.type)) << c.integral << " " << c.kind << " " << c.type;
    // A refusal alone is not enough: the row must also stand as before, since an insertion given
    // up halfway could leave elements moved.
    EXPECT_EQ(Dump(), before) << c.integral << " " << c.kind << " " << c.type;
    EXPECT_TRUE(tree_->CheckShape().IsSound()) << c.integral << " " << c.kind << " " << c.type;
}

INSTANTIATE_TEST_SUITE_P(Caret, FixedTextTest, test::Rows(kFixedTextCases),
                         test::RowNames(kFixedTextCases, [](const FixedTextCase& c) {
                             return std::string(c.integral ? "integral " : "derivative ") +
                                    std::to_string(c.kind);
                         }));

TEST_F(CalculusTest, BeforeAFraction) {
    // The integral takes the fraction as its integrand; the derivative
    // starts empty in front of it.
    struct Case {
        FormulaNodeType type;
        std::u16string_view result;
    } cases[] = {
        {NODE_TYPE_INTEGRAL, u"int{_|_|frac{a|b}|d _}"},
        {NODE_TYPE_DIFFERENCIAL, u"diff{frac{d|d _}|_} frac{a|b}"},
    };
    for (const Case& c : cases) {
        MainRow().DeleteAll();
        AddNode(MainRow(), NODE_TYPE_DIVISION, {u"a", u"b"});
        Relayout();
        PlaceCaret(At(0), CARET_BEFORE);
        ASSERT_TRUE(Insert(c.type));
        EXPECT_EQ(Dump(), c.result);
    }
}

TEST_F(CalculusTest, OnAGlyphNothingIsInserted) {
    MainRow().DeleteAll();
    AddIntegral(MainRow(), u"0", u"1", u"x", u"x");
    Relayout();
    for (FormulaNodeType type : {NODE_TYPE_INTEGRAL, NODE_TYPE_DIFFERENCIAL}) {
        PlaceCaret(At(0), CARET_ON_GLYPH);
        CFormulaNode* created = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        // Asked of the tree directly to see the out parameter: a declined insertion returns null
        // and names no old parent.
        EXPECT_EQ(tree_->InsertByType(type, &created, &oldParent, &snapshot), nullptr);
        EXPECT_EQ(oldParent, nullptr);
    }
}

TEST_F(CalculusTest, Dissolving) {
    MainRow().DeleteAll();
    AddIntegral(MainRow(), u"a", u"b", u"f", u"x");
    Fill(MainRow(), u"c");
    Relayout();
    ASSERT_TRUE(DissolveAt(0));
    // The rows spill out in their order, lower limit, upper limit, integrand, in front of what
    // followed the integral. The fixed d and the variable go with the sign.
    EXPECT_EQ(Dump(), u"a b f c");
    // The caret goes to the start of the integrand, not to the first element spilled out.
    EXPECT_EQ(Caret(), (CaretAt{u"f", CARET_IN_TEXT, 0}));
    EXPECT_EQ(At(0)->GetSizeLevel(), 0) << "the limits back at the row's level";
    EXPECT_EQ(At(1)->GetSizeLevel(), 0);

    MainRow().DeleteAll();
    AddDifferential(MainRow(), u"x", u"y");
    Fill(MainRow(), u"c");
    Relayout();
    ASSERT_TRUE(DissolveAt(0));
    // Just the expression is left; the fraction goes with both its fixed texts and the variable.
    EXPECT_EQ(Dump(), u"y c");
    EXPECT_EQ(Caret(), (CaretAt{u"y", CARET_IN_TEXT, 0}));
}

TEST_F(CalculusTest, OnlyTheIntegrandIsCalculated) {
    MainRow().DeleteAll();
    CFormulaNode* integral = AddIntegral(MainRow(), u"0", u"1", u"x", u"x");
    test::CalcCalls calls;
    for (std::int32_t row = 0; row < 4; ++row) {
        auto probe = std::make_unique<test::TestNode>(tree_.get(), 0);
        probe->calls = &calls;
        // Appended straight to the row and not through InsertIntoRow, so each of the four rows
        // gets its probe, the locked one included. All probes share one counter, so the 1 below
        // means that a single row was calculated.
        RowOf(*integral, row).Append(std::move(probe));
    }
    integral->Calculate();
    EXPECT_EQ(calls.calculated, 1);
}

// spoil is a plain function pointer, so the lambdas in the table cannot capture anything. It gets
// both nodes because some cases copy a part of one into the other.
struct ShapeCase {
    const char* what;
    void (*spoil)(CFormulaNode& integral, CFormulaNode& differential);
    ShapeFault fault;
};
// Three faults are told apart: a wrong number of rows, a wrong number of elements in a row, and
// the right number with a wrong element among them. In the last case the fraction is still there,
// so its row's count is right; with the denominator emptied it no longer passes as the operator's
// fraction and is reported as a wrong kind.
constexpr ShapeCase kShapeCases[] = {
    {"sound", [](CFormulaNode&, CFormulaNode&) {}, ShapeFault::None},
    {"an integral of three rows", [](CFormulaNode& i, CFormulaNode&) { i.GetRows().DeleteRow(3); },
     ShapeFault::RowCount},
    {"an empty differential row",
     [](CFormulaNode& i, CFormulaNode&) { i.GetRows().GetAt(3)->DeleteAll(); },
     ShapeFault::ElementCount},
    {"a differential row of three",
     [](CFormulaNode& i, CFormulaNode&) {
         // Fixed d, variable and a copy of the variable: one more than the two elements the row
         // must have.
         NodeRow& row = *i.GetRows().GetAt(3);
         row.Append(row.GetAt(1)->Clone(nullptr));
     },
     ShapeFault::ElementCount},
    {"a differential row led by a fraction",
     [](CFormulaNode& i, CFormulaNode& d) {
         // The count stays at two, so the fault can only come from the kind of the first element.
         i.GetRows().GetAt(3)->ReplaceAt(0, d.GetRows().GetAt(0)->GetAt(0)->Clone(nullptr));
     },
     ShapeFault::ElementKind},
    {"no fraction", [](CFormulaNode&, CFormulaNode& d) { d.GetRows().GetAt(0)->DeleteAll(); },
     ShapeFault::ElementCount},
    {"a text in place of the fraction",
     [](CFormulaNode& i, CFormulaNode& d) {
         d.GetRows().GetAt(0)->ReplaceAt(0, i.GetRows().GetAt(2)->GetAt(0)->Clone(nullptr));
     },
     ShapeFault::ElementKind},
    {"a fraction without its denominator's parts",
     [](CFormulaNode&, CFormulaNode& d) {
         d.GetRows().GetAt(0)->GetAt(0)->GetRows().GetAt(1)->DeleteAll();
     },
     ShapeFault::ElementKind},
};

class CalculusShapeTest : public CalculusTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CalculusShapeTest, ShapeCheck) {
    const ShapeCase& c = kShapeCases[GetParam()];
    MainRow().DeleteAll();
    CFormulaNode* integral = AddIntegral(MainRow(), u"0", u"1", u"x", u"x");
    CFormulaNode* differential = AddDifferential(MainRow(), u"x", u"y");
    // No layout may stand between this and the check, since normalisation fills missing parts in
    // again and would hide the damage.
    c.spoil(*integral, *differential);
    const ShapeVerdict verdict = tree_->CheckShape();
    EXPECT_EQ(verdict.fault, c.fault) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Spoilt, CalculusShapeTest, test::Rows(kShapeCases),
                         test::RowNames(kShapeCases,
                                        [](const ShapeCase& c) { return std::string(c.what); }));

TEST_F(CalculusTest, EmptyAndOverfullRowsAreSafe) {
    for (FormulaNodeType type : {NODE_TYPE_INTEGRAL, NODE_TYPE_DIFFERENCIAL}) {
        // The second content puts four elements into every row, also into those meant for one
        // fraction or for the fixed d and a variable.
        for (std::u16string_view content : {u"", u"a + b c"}) {
            MainRow().DeleteAll();
            std::unique_ptr<CFormulaNode> made = tree_->CreateNode(Root(), type, 0);
            // Fills the stored rows directly, at the size level the node names for each, so
            // nothing sorts the elements into slots on the way.
            for (std::int32_t r = 0; r < made->GetRows().GetCount(); ++r)
                Fill(RowOf(*made, r), content, made->GetChildSizeLevel(r));
            // Taken before the move below leaves made empty.
            CFormulaNode* node = made.get();
            MainRow().Append(std::move(made));
            // Before any normalisation, as a reader hands it over.
            LayOut(*node);
            CaretStopList& stops = host_.caret.GetStopList(tree_->GetKey());
            // BuildCaretStops works between two given stops, so one is made for each side of the
            // node. The list owns them, and the raw pointers are just lent to the call.
            CaretStop* before = stops.Add(std::make_unique<CaretStop>(nullptr, nullptr, node, 1));
            CaretStop* after = stops.Add(std::make_unique<CaretStop>(nullptr, nullptr, node, 4));
            node->BuildCaretStops(before, after);
            ParserString text;
            std::int32_t index = 0;
            AppendEngineText(*node, &text, &index);
            std::u16string display;
            AppendDisplayText(*node, &display, &index);

            // The first layout repairs the rows, and the second has to cope with what the repair
            // left.
            Relayout();
            Relayout();
            // Read from the row again instead of relying on the pointer taken before the two
            // layouts.
            node = At(0);
            ASSERT_NE(node, nullptr);
            for (const auto& row : node->GetRows())
                EXPECT_GT(row->GetCount(), 0) << "a row filled, type " << type;
            EXPECT_FALSE(EngineText().empty()) << type;
        }
    }
}

// A box that counts its layouts.
class CountingBox : public test::TestNode {
public:
    // The counter belongs to the test and must outlive the box, which writes to it at each
    // arrangement.
    CountingBox(NodeTree* tree, std::int32_t* arranged) : TestNode(tree, 0), arranged_(arranged) {
        SetBox(6, 12, 9);
    }
    // Counts the call and then arranges as the base does, so the formula around the box is laid
    // out as usual.
    void Arrange(const gfx::TextMetrics& metrics) override {
        ++*arranged_;
        TestNode::Arrange(metrics);
    }

private:
    std::int32_t* arranged_;
};

TEST_F(CalculusTest, NestedDifferentialsAreLaidOutOncePerLayout) {
    // Each differential in the variable slot of the next: the operator
    // laid out by both the measuring and the arranging would cost 2^depth.
    std::int32_t arranged = 0;
    std::unique_ptr<CFormulaNode> inner = std::make_unique<CountingBox>(tree_.get(), &arranged);
    // With 16 levels, doubling at each would arrange the innermost box 2^16 = 65536 times where
    // once is enough.
    for (int depth = 0; depth < 16; ++depth) {
        std::unique_ptr<CFormulaNode> differential =
            tree_->CreateNode(Root(), NODE_TYPE_DIFFERENCIAL, 0);
        // The default parts come first: they provide the denominator slot that the insertion into
        // row 0 fills with the differential made in the round before.
        differential->AddDefaultParts();
        differential->InsertIntoRow(0, std::move(inner));
        differential->InsertIntoRow(1, Token(differential.get(), u"y", 0));
        inner = std::move(differential);
    }
    MainRow().DeleteAll();
    MainRow().Append(std::move(inner));
    Relayout();
    ASSERT_GT(arranged, 0) << "the box stays in the formula";
    const auto first = Rectangles();
    // The first layout is only checked for reaching the box. The exact count is taken from zero on
    // the second, when the formula already has its final form.
    arranged = 0;
    Relayout();
    EXPECT_EQ(arranged, 1);
    EXPECT_EQ(Rectangles(), first);
}

TEST_F(CalculusTest, VariablesBehindUnmatchedBracketsAreRestructuredOncePerLayout) {
    // A variable of ") s ( -" again and again, unmatched at both ends, goes
    // behind a new opening bracket: restructuring again what the variable
    // had just restructured, it would double the work at each bracket level.
    std::int32_t restructured = 0;
    std::unique_ptr<CFormulaNode> differential =
        tree_->CreateNode(Root(), NODE_TYPE_DIFFERENCIAL, 0);
    differential->AddDefaultParts();
    // The open bracket of one round pairs with the close bracket of the next, so over all 16
    // rounds just the first close bracket and the last open one stay without a partner.
    for (int i = 0; i < 16; ++i)
        for (const char16_t* token : {u")", u"s", u"(", u"-"})
            differential->InsertIntoRow(0, Token(differential.get(), token));
    // Goes in last, behind the final open bracket, so it counts how often the content of that
    // unmatched bracket is restructured.
    differential->InsertIntoRow(
        0, std::make_unique<test::RestructureCounter>(tree_.get(), &restructured));
    ExpectRestructuredOncePerLayout(std::move(differential), restructured);
}

}  // namespace
}  // namespace tq
