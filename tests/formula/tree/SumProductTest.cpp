// Sums and products: engine and display texts, caret orders, the square sign
// and where the limits and the body stand, the locked lower limit, the
// insertions, dissolving, and the running variable that files nothing.

#include <gtest/gtest.h>

#include <cmath>

#include "DefinitionFixture.h"
#include "catalogue/CNodeSymbols.h"
#include "formula/nodes/edit/TextTyping.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

using InsertCase = EditFixture::InsertCase;

// Dumps show a sum as sum{lower|upper|body}, where the lower limit is an assignment with a name
// row and an expression row, `: ={i|1}`. Among the node's rows the upper limit is row 1.
class SumProductTest : public DefinitionFixture {
protected:
    // Replaces the whole main row by one sum or product and lays it out, so the parts are
    // normalised on return: a body of several elements is already bracketed and empty slots are
    // filled. Pointers from an earlier call are gone, because the row is cleared first.
    CMultiOperationFormulaNode* SumOf(std::u16string_view variable, std::u16string_view start,
                                      std::u16string_view upper, std::u16string_view body,
                                      FormulaNodeType type = NODE_TYPE_SUM) {
        MainRow().DeleteAll();
        CMultiOperationFormulaNode* sum =
            AddBigOperator(MainRow(), type, variable, start, upper, body);
        Relayout();
        return sum;
    }
};

TEST_F(SumProductTest, EngineAndDisplayTexts) {
    SumOf(u"i", u"1", u"n", u"i");
    EXPECT_EQ(EngineText(), u"(sum( i , ( 1 ), ( n ), ( i )))");
    EXPECT_EQ(DisplayText(), u"sum(i,1,n,i)") << "by the seeded output form";
    NodeSymbolsRef catalogue;
    NodeSymbol& entry = *catalogue->FindByKind(NODE_TYPE_SUM);
    const std::u16string seeded = entry.OutputForm();
    // DisplayText reads this very entry, so the seeded form is copied out before the change and
    // put back before the next sum is written.
    entry.SetOutputForm(u"");
    EXPECT_EQ(DisplayText(), u"i:=1ni") << "without an output form, the rows' texts";
    entry.SetOutputForm(seeded);
    SumOf(u"k", u"2", u"m", u"k * k", NODE_TYPE_PRODUCT);
    EXPECT_EQ(EngineText(), u"(prod( k , ( 2 ), ( m ), ([ k * k ])))")
        << "a body of several elements is bracketed";
    SumOf(u"_", u"_", u"_", u"_");
    EXPECT_EQ(EngineText(), u"(sum( () , ( () ), ( () ), ( () )))")
        << "empty parts are passed on unchecked";
}

TEST_F(SumProductTest, BodyBracketsAndPlaceholders) {
    CMultiOperationFormulaNode* sum = SumOf(u"i", u"1", u"n", u"i + 1");
    EXPECT_EQ(Dump(), u"sum{: ={i|1}|n|([i + 1 )]}");
    sum->GetBodyRow()->DeleteAll();
    Relayout();
    EXPECT_EQ(Dump(), u"sum{: ={i|1}|n|_}") << "an emptied body gets a placeholder";
}

// The full round goes from before the sum through the upper limit, over the sign, through the
// lower limit and the body to after the sum. That makes 14 stops; asking for 20 leaves room for a
// surplus stop to show up.
TEST_F(SumProductTest, CaretOrders) {
    SumOf(u"i", u"1", u"n", u"k");
    const std::vector<CaretAt> full{
        {u"sum{: ={i|1}|n|k}", CARET_BEFORE, -1},
        {u"n", CARET_IN_TEXT, 0},
        {u"n", CARET_IN_TEXT, 1},
        {u"sum{: ={i|1}|n|k}", CARET_ON_GLYPH, -1},
        {u": ={i|1}", CARET_BEFORE, -1},
        {u"i", CARET_IN_TEXT, 0},
        {u"i", CARET_IN_TEXT, 1},
        {u": ={i|1}", CARET_ON_GLYPH, -1},
        {u"1", CARET_IN_TEXT, 0},
        {u"1", CARET_IN_TEXT, 1},
        {u": ={i|1}", CARET_AFTER, -1},
        {u"k", CARET_IN_TEXT, 0},
        {u"k", CARET_IN_TEXT, 1},
        {u"sum{: ={i|1}|n|k}", CARET_AFTER, -1},
    };
    EXPECT_EQ(Chain(20), full);

    // With the full round off, both limits drop out of the chain and 5 stops remain. Relayout
    // follows so that the chain is made under the new setting.
    services_.settings->FullRound = 0;
    Relayout();
    const std::vector<CaretAt> main{
        {u"sum{: ={i|1}|n|k}", CARET_BEFORE, -1},
        {u"sum{: ={i|1}|n|k}", CARET_ON_GLYPH, -1},
        {u"k", CARET_IN_TEXT, 0},
        {u"k", CARET_IN_TEXT, 1},
        {u"sum{: ={i|1}|n|k}", CARET_AFTER, -1},
    };
    EXPECT_EQ(Chain(20), main);
    // A limit hangs beside the chain: leaving it at either end leaves the sum.
    const CaretStop* upper = host_.caret.FindStop(
        Root()->GetRows().GetAt(0)->GetAt(0)->GetRows().GetAt(1)->GetAt(0), CARET_IN_TEXT, 1);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(ChainFrom(upper, 2).back(), (CaretAt{u"sum{: ={i|1}|n|k}", CARET_AFTER, -1}));
    const CaretStop* limit = host_.caret.FindStop(
        static_cast<CMultiOperationFormulaNode*>(At(0))->GetLowerLimit(), CARET_BEFORE, -1);
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(Dump(*limit->GetPrev()->GetNode()), u"sum{: ={i|1}|n|k}");
    EXPECT_EQ(limit->GetPrev()->GetKind(), CARET_BEFORE);
}

TEST_F(SumProductTest, Geometry) {
    // Limits "i := 1" and "n", body "k", laid out alone.
    std::unique_ptr<CFormulaNode> made = tree_->CreateNode(Root(), NODE_TYPE_SUM, 0);
    auto& sum = static_cast<CMultiOperationFormulaNode&>(*made);
    sum.AddDefaultParts();
    // The index counts arguments, not rows: 0 is the variable and 1 the start value, both inside
    // the assignment that AddDefaultParts made, then 2 is the upper limit and 3 the body. The
    // limits are at size level 1, the body at 0.
    sum.InsertIntoRow(0, Token(&sum, u"i", 1));
    sum.InsertIntoRow(1, Token(&sum, u"1", 1));
    sum.InsertIntoRow(2, Token(&sum, u"n", 1));
    sum.InsertIntoRow(3, Token(&sum, u"k", 0));
    LayOut(sum);
    const LayoutBox lower = sum.GetLowerLimit()->GetSubtreeRect();
    const LayoutBox upper = sum.GetUpperLimitRow()->GetAt(0)->GetSubtreeRect();
    const LayoutBox body = sum.GetBodyRow()->GetAt(0)->GetSubtreeRect();
    // The side follows the lower limit, the wider of the two here: a width of 28.5 gives 28.5 * 7
    // / 6 = 33.25.
    const LayoutUnit side = lower.Width() * 7 / 6;
    EXPECT_EQ(sum.GetOwnRect().Width(), side);
    EXPECT_EQ(sum.GetOwnRect().Height(), side);
    // "n" 15 high, so the sign's top at 15 + 32 / 10; "k" 9 above its
    // baseline at 36, on the sign's centre line.
    EXPECT_EQ(sum.GetOwnRect(), (PxBoxF(0, 18.3125, 33.25, 51.5625)));
    // The gap S/10 comes to 3.3125 in layout units: the sign starts at 15 + 3.3125 = 18.3125 and
    // ends at 51.5625, so the lower limit starts at 54.875.
    EXPECT_EQ(upper.bottom, sum.GetOwnRect().top - side / 10) << "the upper limit ends S/10 above";
    EXPECT_EQ(upper.left, side / 2 - upper.Width() / 2);
    EXPECT_EQ(lower.top, sum.GetOwnRect().bottom + side / 10);
    EXPECT_EQ(lower.left, side / 2 - lower.Width() / 2);
    // The body starts 4 to the right of the sign, at 33.25 + 4. Its baseline meets the centre line
    // at 18.3125 + 16.625 = 34.9375, and 9 less is its top, 25.9375.
    EXPECT_EQ(body.left, PxF(37.25));
    EXPECT_EQ(body.top, PxF(25.9375));
    EXPECT_EQ(sum.GetBaseline(), sum.GetOwnRect().top + side / 2) << "the glyph's centre line";

    // A tall body pushes the sign and its limits down.
    std::unique_ptr<CFormulaNode> pushed = sum.Clone(tree_.get());
    auto& tall = static_cast<CMultiOperationFormulaNode&>(*pushed);
    tall.GetBodyRow()->DeleteAll();
    tall.GetBodyRow()->Append(Box(10, 100, 80));
    LayOut(tall);
    // The box has 80 above its baseline, so the centre line drops to 3.3125 + 80 = 83.3125, and
    // half a side less, 83.3125 - 16.625, is the sign's top.
    EXPECT_EQ(tall.GetOwnRect().top, PxF(66.6875));
    EXPECT_EQ(tall.GetBodyRow()->GetAt(0)->GetSubtreeRect().top, PxF(3.3125));
    EXPECT_EQ(tall.GetOwnRect().Height(), PxF(33.25)) << "the body never sizes the sign";

    // A limit wider than the sign's largest size: the sign stands centred
    // under it, and nothing reaches left of the node, else nested sums
    // would double their width at each level.
    std::unique_ptr<CFormulaNode> widened = sum.Clone(tree_.get());
    auto& wide = static_cast<CMultiOperationFormulaNode&>(*widened);
    const auto limitWidth = static_cast<std::int32_t>(kMaxGlyphExtent * 3 / 2);
    wide.GetUpperLimitRow()->DeleteAll();
    wide.GetUpperLimitRow()->Append(Box(limitWidth, 10, 8));
    LayOut(wide);
    const auto largest = static_cast<std::int32_t>(kMaxGlyphExtent);
    // The sign stops growing at kMaxGlyphExtent. The limit is one and a half times as wide, which
    // leaves a quarter of that extent on either side of the sign, and the body begins 4 after the
    // limit, not after the sign.
    EXPECT_EQ(wide.GetOwnRect().Width(), Px(largest));
    EXPECT_EQ(wide.GetOwnRect().left, Px((limitWidth - largest) / 2));
    EXPECT_EQ(wide.GetUpperLimitRow()->GetAt(0)->GetSubtreeRect().left, LayoutUnit{});
    EXPECT_EQ(wide.GetBodyRow()->GetAt(0)->GetSubtreeRect().left, Px(limitWidth + 4));
    EXPECT_EQ(wide.GetSubtreeRect().left, LayoutUnit{});
    EXPECT_EQ(wide.GetSubtreeRect().Width(),
              Px(limitWidth + 4) + wide.GetBodyRow()->GetAt(0)->GetSubtreeRect().Width());
}

TEST_F(SumProductTest, SignsArePathsInTheBox) {
    for (FormulaNodeType type : {NODE_TYPE_SUM, NODE_TYPE_PRODUCT}) {
        CMultiOperationFormulaNode* sum = SumOf(u"i", u"1", u"n", u"k", type);
        gfx::RecordingGraphics graphics;
        sum->DrawSelf(graphics);
        ASSERT_EQ(graphics.Calls().size(), 2u);
        const auto& path = graphics.Calls()[1].path;
        ASSERT_FALSE(path.empty());
        const gfx::RectF box = sum->GetOwnRect().ToRectF();
        // Fractions of the box for the path's first point, x from the left and y up from the
        // bottom, with x moved right by 1. In a box of 100 by 100 at the origin a sum starts at
        // (5, 2) and a product at (3.9, 2.8).
        const double fx = type == NODE_TYPE_SUM ? 0.04 : 0.029;
        const double fy = type == NODE_TYPE_SUM ? 0.98 : 0.972;
        EXPECT_DOUBLE_EQ(path[0].point.x, box.x + fx * box.width + 1);
        EXPECT_DOUBLE_EQ(path[0].point.y, box.Bottom() - fy * box.height);
        for (const auto& point : path) {
            EXPECT_GE(point.point.x, box.x);
            // The shift by 1 may carry a point past the right edge by as much; the other three
            // sides are strict.
            EXPECT_LE(point.point.x, box.Right() + 1);
            EXPECT_GE(point.point.y, box.y);
            EXPECT_LE(point.point.y, box.Bottom());
        }
    }
}

TEST_F(SumProductTest, TheLowerLimitIsLocked) {
    CMultiOperationFormulaNode* sum = SumOf(u"i", u"1", u"n", u"k");
    EXPECT_FALSE(sum->GetLowerLimit()->IsDeletable());
    const std::u16string before = Dump();
    PlaceCaret(sum->GetLowerLimit(), CARET_BEFORE);
    EXPECT_FALSE(Insert(NODE_TYPE_PLUS)) << "the row would hold two elements";
    EXPECT_EQ(host_.refused, 1);
    EXPECT_EQ(Dump(), before);

    // The variable and the start value stay editable.
    PlaceCaret(sum->GetLowerLimit()->GetExpressionRow()->GetAt(0), CARET_IN_TEXT, 1);
    EXPECT_TRUE(Run(
        [](FormulaCaret* caret, CFormulaNode** made, CFormulaNode** old, CaretSnapshot* snapshot) {
            return InsertEditStringText(caret, made, old, snapshot, u'0');
        }));
    // The 0 typed after the 1 gives 10: the lock covers the assignment itself, not the rows inside
    // it.
    EXPECT_EQ(Dump(), u"sum{: ={i|10}|n|k}");

    ASSERT_TRUE(tree_->CheckShape().IsSound());
    enum class Spoil { Deletable, Resizable, SecondElement, NoAssignment };
    for (Spoil spoil :
         {Spoil::Deletable, Spoil::Resizable, Spoil::SecondElement, Spoil::NoAssignment}) {
        // Each round starts from a new sum, so the damage of the round before is gone.
        sum = SumOf(u"i", u"1", u"n", u"k");
        switch (spoil) {
            case Spoil::Deletable:
                sum->GetLowerLimit()->SetDeletable(true);
                break;
            case Spoil::Resizable:
                sum->GetLowerLimitRow()->resizable = 1;
                break;
            case Spoil::SecondElement:
                Fill(*sum->GetLowerLimitRow(), u"x", 1);
                break;
            case Spoil::NoAssignment:
                // The row still holds one element here, so its count alone does not reveal the
                // fault, whereas the case above leaves two.
                sum->GetLowerLimitRow()->DeleteAll();
                Fill(*sum->GetLowerLimitRow(), u"x", 1);
                break;
        }
        EXPECT_FALSE(tree_->CheckShape().IsSound()) << static_cast<int>(spoil);
    }

    // Reset edit flags leave the assignment neither editable nor deletable.
    sum = SumOf(u"i", u"1", u"n", u"k");
    // The reset starts at the root, yet the lock must survive it: a deletable assignment fails the
    // shape check, as the Deletable case shows. The variable in the name row stays open to typing.
    Root()->ResetEditFlags();
    EXPECT_FALSE(sum->GetLowerLimit()->IsEditable());
    EXPECT_FALSE(sum->GetLowerLimit()->IsDeletable());
    EXPECT_TRUE(sum->GetLowerLimit()->GetNameRow()->GetAt(0)->IsEditable());
    EXPECT_EQ(sum->GetLowerLimitRow()->resizable, 0);
}

TEST_F(SumProductTest, NoStructureTakesTheLowerLimitIn) {
    // After the assignment a structure would take it in as its first part,
    // leaving the row one element long but without its assignment.
    for (FormulaNodeType type :
         {NODE_TYPE_DIVISION, NODE_TYPE_POWER_TO, NODE_TYPE_MEASURE, NODE_TYPE_FACTORIAL}) {
        CMultiOperationFormulaNode* sum = SumOf(u"i", u"1", u"n", u"k");
        const std::u16string before = Dump();
        PlaceCaret(sum->GetLowerLimit(), CARET_AFTER);
        EXPECT_FALSE(Insert(type)) << type;
        EXPECT_EQ(Dump(), before) << type;
        EXPECT_TRUE(tree_->CheckShape().IsSound()) << type;
    }
}

// A row gives the case's name, the formula, the caret's element, stop kind and text offset (-1
// where there is none), the number of selected elements, the kind to insert, and the expected dump
// and caret. The text around the caret, the element after it or the selection becomes the body.
// With the caret at 1 in `bc` the text is not split and the caret stays at 1; after the last
// element the body is a placeholder; the selected `a + b` becomes one bracket group.
const InsertCase kInsertCases[] = {
    {"inside a text",
     u"a + bc",
     2,
     CARET_IN_TEXT,
     1,
     0,
     NODE_TYPE_SUM,
     u"a + sum{: ={_|_}|_|bc}",
     {u"bc", CARET_IN_TEXT, 1}},
    {"before an element",
     u"a + b",
     2,
     CARET_BEFORE,
     -1,
     0,
     NODE_TYPE_PRODUCT,
     u"a + prod{: ={_|_}|_|b}",
     {u"b", CARET_IN_TEXT, 0}},
    {"after the last element",
     u"a + b",
     2,
     CARET_AFTER,
     -1,
     0,
     NODE_TYPE_SUM,
     u"a + b sum{: ={_|_}|_|_}",
     {u"_", CARET_BEFORE, -1}},
    {"three selected elements",
     u"a + b c",
     0,
     CARET_BEFORE,
     -1,
     3,
     NODE_TYPE_SUM,
     u"sum{: ={_|_}|_|([a + b )]} c",
     {u"sum{: ={_|_}|_|([a + b )]}", CARET_BEFORE, -1}},
};

class SumProductInsertionTest : public SumProductTest,
                                public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SumProductInsertionTest, Insertions) {
    const InsertCase& c = kInsertCases[GetParam()];
    ExpectInsertion(c);
    // The table holds sums and products alone, and both are of this class, so the cast holds. The
    // limits must be locked and at size level 1 when an insertion made them, too.
    const auto* sum = static_cast<const CMultiOperationFormulaNode*>(tree_->FindNodeOfType(c.type));
    ASSERT_NE(sum, nullptr);
    EXPECT_FALSE(sum->GetLowerLimit()->IsDeletable()) << c.what;
    EXPECT_EQ(sum->GetLowerLimit()->GetSizeLevel(), 1) << c.what;
    EXPECT_EQ(sum->GetUpperLimitRow()->GetAt(0)->GetSizeLevel(), 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Inserted, SumProductInsertionTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases,
                                        [](const InsertCase& c) { return std::string(c.what); }));

TEST_F(SumProductTest, NothingGoesOnTheSign) {
    Build(u"a b");
    PlaceCaret(At(0), CARET_BEFORE);
    ASSERT_TRUE(Insert(NODE_TYPE_SUM));
    // Inserting before `a` took it in as the body, so the sum now stands at index 0.
    CFormulaNode* sum = At(0);
    PlaceCaret(sum, CARET_ON_GLYPH);
    EXPECT_FALSE(Insert(NODE_TYPE_PRODUCT)) << "nothing on the sign";
}

TEST_F(SumProductTest, DissolvingKeepsEveryPart) {
    SumOf(u"i", u"1", u"n", u"k + 1");
    ASSERT_TRUE(DissolveAt(0));
    // The parts come out in the order of their rows. The layout in SumOf had already bracketed the
    // body, so it moves as one element, and the caret ends before it.
    EXPECT_EQ(Dump(), u"([: ={i|1} )] n ([k + 1 )]")
        << "the assignment, no longer alone, in brackets";
    EXPECT_EQ(At(0)->GetSizeLevel(), 0) << "the limits take the parent's level";
    EXPECT_EQ(At(1)->GetSizeLevel(), 0);
    EXPECT_EQ(Caret(), (CaretAt{u"([k + 1 )]", CARET_BEFORE, -1}));
}

TEST_F(SumProductTest, TheRunningVariableFilesNothing) {
    // Sigma over i from 1/2 to 3, and below it a sum over i of its own.
    MainRow().DeleteAll();
    // SumOf is not used here: its layout would put a placeholder into the empty start value, and
    // the fraction would then not stand there alone.
    CMultiOperationFormulaNode* sum =
        AddBigOperator(MainRow(), NODE_TYPE_SUM, u"i", u"", u"3", u"i");
    AddNode(*sum->GetLowerLimit()->GetExpressionRow(), NODE_TYPE_DIVISION, {u"1", u"2"}, 1);
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(DefinitionText(sum->GetLowerLimit()), u"");

    // An edit of the start value in place: the fraction is rebuilt, the
    // assignment stays and sees its expression change.
    CFormulaNode* numerator =
        sum->GetLowerLimit()->GetExpressionRow()->GetAt(0)->GetRows().GetAt(0)->GetAt(0);
    // Typing 3 after the 1 makes the start value 13/2. `sum` is used again afterwards, which
    // relies on the edit keeping that node.
    PlaceCaret(numerator, CARET_IN_TEXT, 1);
    ASSERT_TRUE(Run(
        [](FormulaCaret* caret, CFormulaNode** made, CFormulaNode** old, CaretSnapshot* snapshot) {
            return InsertEditStringText(caret, made, old, snapshot, u'3');
        }));
    tree_->Relayout(RelayoutReason::Calculate);
    EXPECT_EQ(DefinitionText(sum->GetLowerLimit()), u"");

    const ParserExpression below = EvaluateBelow(u"(sum( i , ( 1 ), ( 3 ), ( i )))");
    ASSERT_FALSE(below.IsFailed()) << "error " << below.GetError().Code();
    ParserExpression copy = below;
    // The sum below runs over its own i, 1 + 2 + 3 = 6, whatever the formula above does with its
    // i.
    EXPECT_EQ(mpfr_get_d(copy.GetRealValue(15).Mpfr(), MPFR_RNDN), 6.0);
}

}  // namespace
}  // namespace tq::test
