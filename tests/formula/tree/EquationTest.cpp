// Equations as structures: the first result a new equation gets, the results
// list every relayout supplies, the brackets, what InsertEquation takes from
// the row, the left side's engine text, caret stops, deleting "=", layout of
// the results list, equality, display text and the shape check.

#include <gtest/gtest.h>

#include <array>

#include "ResultFixture.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/tree/FormulaShape.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

// Puts equations into a formula by building, inserting and nesting them, then checks the tree,
// caret, engine text, geometry or drawing that follows. Most structural checks compare one line of
// text from Describe, which shows the left side and skips the results, so calculated values cannot
// disturb them. The parameterised suites take an index into a constant table, and SCOPED_TRACE
// names the row in a failure. A relayout repairs results and brackets, so tests either run one
// before they look, or, for the shape check, spoil the tree and look without one.
class EquationTest : public ResultFixture {
protected:
    // Real, Integer, Rational, Complex in that order, each enabled or not.
    void SetResultTypes(std::array<std::int32_t, 4> enabled) {
        // The settings are read as a whole, changed and written back, so everything outside the
        // four number types keeps its value.
        SettingsValues records = services_.settings->GetValues();
        // Fixing the positions ties each array index to a type: {0, 0, 1, 0} leaves Rational as
        // the first enabled one, whatever order the settings held before.
        records.RealParams.OrderPos = 0;
        records.IntegerParams.OrderPos = 1;
        records.RationalParams.OrderPos = 2;
        records.ComplexParams.OrderPos = 3;
        records.RealParams.AutoUse = enabled[0];
        records.IntegerParams.AutoUse = enabled[1];
        records.RationalParams.AutoUse = enabled[2];
        records.ComplexParams.AutoUse = enabled[3];
        services_.settings->SetValues(records);
    }

    // The nesting of the formula with each equation as eq{left side}; the
    // results are left out.
    static std::u16string Describe(const CFormulaNode& node) {
        // Joins the elements with blanks. The loop tests the pointer first, so a missing row gives
        // an empty text. It recurses through Describe and not Dump, so equations inside brackets
        // are also shown as eq{...}.
        const auto row = [](const NodeRow* elements) {
            std::u16string text;
            for (std::int32_t i = 0; elements && i < elements->GetCount(); ++i)
                text += (i ? u" " : u"") + Describe(*elements->GetAt(i));
            return text;
        };
        switch (node.GetType()) {
            case NODE_TYPE_ROOT:
                return row(node.GetRows().GetAt(0));
            case NODE_TYPE_EQUATION:
                return u"eq{" + row(node.GetRows().GetAt(0)) + u"}";
            case NODE_TYPE_OPEN_BRACE:
                // The closing bracket is a node of its own. The text is "(eq{2} )" whether that
                // node stands in the opening bracket's row or right after it, since a blank joins
                // it to its neighbour in both cases.
                return u"(" + row(node.GetRows().GetAt(0));
            case NODE_TYPE_CLOSE_BRACE:
                return row(node.GetRows().GetAt(0)) + u")";
            default:
                // From here down Dump does the recursion, so an equation inside another structure,
                // such as a fraction, would not appear as eq{...}.
                return Dump(node);
        }
    }
    std::u16string Describe() const { return Describe(*Root()); }
};

// One combination of settings and the node type expected for the first result.
struct FirstTypeCase {
    const char* what;
    std::int32_t autoAdvance;
    std::array<std::int32_t, 4> enabled;
    FormulaNodeType first;
};
// AutoAdvance wins even with every type enabled. With none enabled the last type in the order,
// Complex, is expected, so a new equation still gets a result.
constexpr FirstTypeCase kFirstTypeCases[] = {
    {"AutoAdvance on", 1, {1, 1, 1, 1}, NODE_TYPE_AUTO_ADVANCE},
    {"Real enabled", 0, {1, 1, 1, 1}, NODE_TYPE_REAL_NUMBER_TYPE},
    {"Real disabled", 0, {0, 1, 1, 1}, NODE_TYPE_INTEGER_NUMBER_TYPE},
    {"only Rational", 0, {0, 0, 1, 0}, NODE_TYPE_RATIONAL_NUMBER_TYPE},
    {"none enabled", 0, {0, 0, 0, 0}, NODE_TYPE_COMPLEX_NUMBER_TYPE},
};

class FirstResultTypeTest : public EquationTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FirstResultTypeTest, ANewEquationStartsWithTheFirstEnabledType) {
    const FirstTypeCase& c = kFirstTypeCases[GetParam()];
    SCOPED_TRACE(c.what);
    services_.settings->AutoAdvance = c.autoAdvance;
    SetResultTypes(c.enabled);
    // Supplied by the relayout, and made by the insertion.
    MainRow().DeleteAll();
    // The equation goes straight into the row, past the insertion code, so the result checked
    // below has to come from the relayout.
    AddEquation(MainRow(), u"2");
    Relayout();
    ASSERT_NE(Result(0), nullptr);
    EXPECT_EQ(Result(0)->GetType(), c.first);
    // Build empties the main row first, so the equation of the first half is gone and the one
    // found below comes from the insertion.
    Build(u"a + b");
    PlaceCaret(At(2), CARET_AFTER);
    ASSERT_TRUE(Insert(NODE_TYPE_EQUATION));
    ASSERT_NE(Result(0), nullptr);
    EXPECT_EQ(Result(0)->GetType(), c.first);
    // The insertion makes exactly one result, even where several types are enabled.
    EXPECT_EQ(Result(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Enabled, FirstResultTypeTest, test::Rows(kFirstTypeCases),
                         test::RowNames(kFirstTypeCases, [](const FirstTypeCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(EquationTest, EveryRelayoutLeavesOneResultsList) {
    // Whatever the results row holds, it ends as one list of one result; a
    // list already there stays.
    MainRow().DeleteAll();
    // The pointer is used again after the relayout, which therefore has to complete this node in
    // place and not replace it.
    CEquationFormulaNode* empty = AddEquation(MainRow(), u"1");
    Relayout();
    ASSERT_NE(empty->GetResultsList(), nullptr);
    EXPECT_EQ(empty->GetResultsList()->GetElementRow()->GetCount(), 1);
    EXPECT_NE(Result(0)->GetValueHolder(), nullptr);

    // The id is compared and not the address, because a new list could be allocated where the old
    // one stood.
    const std::int32_t listId = empty->GetResultsList()->GetNodeId();
    Relayout();
    EXPECT_EQ(Equation()->GetResultsList()->GetNodeId(), listId);

    MainRow().DeleteAll();
    CEquationFormulaNode* stray = AddEquation(MainRow(), u"1");
    // Two plain texts stand where the list belongs. The relayout has to drop both and leave a
    // single list holding one result.
    Fill(*stray->GetResultsRow(), u"x y");
    Relayout();
    ASSERT_EQ(stray->GetResultsRow()->GetCount(), 1);
    ASSERT_NE(stray->GetResultsList(), nullptr);
    EXPECT_EQ(stray->GetResultsList()->GetElementRow()->GetCount(), 1);
}

// The row is put together from before, the equation and after. An empty left stands for a nested
// equation with 2 on its left side.
struct BracketCase {
    const char* what;
    std::u16string_view before;
    std::u16string_view after;
    std::u16string_view left;
    std::u16string described;
};
// An equation that fills the formula or an existing bracket gets no new brackets. One with
// neighbours does, and so does one that is the only element of another equation's left side: there
// the outer equation stays bare and the inner one is wrapped.
const BracketCase kBracketCases[] = {
    {"alone in the formula", u"", u"", u"2", u"eq{2}"},
    {"beside other elements", u"1 +", u"", u"2", u"1 + (eq{2} )"},
    {"alone in a bracket", u"(", u")", u"2", u"(eq{2} )"},
    {"left side a lone equation", u"", u"", u"", u"eq{(eq{2} )}"},
};

class EquationBracketTest : public EquationTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EquationBracketTest, BracketsWhereTheEquationIsNotAlone) {
    const BracketCase& c = kBracketCases[GetParam()];
    SCOPED_TRACE(c.what);
    MainRow().DeleteAll();
    Fill(MainRow(), c.before);
    CEquationFormulaNode* equation = AddEquation(MainRow(), c.left);
    if (c.left.empty())
        AddEquation(*equation->GetLeftRow(), u"2");
    // The order of these calls matters: in the bracket case "(", the equation and ")" start as
    // siblings. The expected text has no blank after "(", so the relayout must have moved the
    // equation into the opening bracket's row.
    Fill(MainRow(), c.after);
    Relayout();
    EXPECT_EQ(Describe(), c.described);
    // A second relayout adds nothing.
    Relayout();
    EXPECT_EQ(Describe(), c.described);
}

INSTANTIATE_TEST_SUITE_P(Placed, EquationBracketTest, test::Rows(kBracketCases),
                         test::RowNames(kBracketCases,
                                        [](const BracketCase& c) { return std::string(c.what); }));

// A definition is bracketed even as the only element of the left side, where a plain text such as
// 2 stays bare.
TEST_F(EquationTest, ADefinitionOnTheLeftSideGoesIntoBrackets) {
    MainRow().DeleteAll();
    CEquationFormulaNode* equation = AddEquation(MainRow(), u"");
    AddDefinition(*equation->GetLeftRow(), NODE_TYPE_ASSIGNMENT, u"a", u"2");
    Relayout();
    // A count of one shows that the closing bracket is not a sibling of the opening one in this
    // row.
    ASSERT_EQ(equation->GetLeftRow()->GetCount(), 1);
    EXPECT_EQ(equation->GetLeftRow()->GetAt(0)->GetType(), NODE_TYPE_OPEN_BRACE);
}

// Where the caret is placed in "a + bc", whose elements are a, + and bc at indexes 0 to 2, and the
// formula expected after the insertion.
struct InsertionCase {
    const char* what;
    std::int32_t element;
    std::int32_t kind;
    std::int32_t charIndex;
    std::int32_t selected;
    std::u16string described;
};
// Without a selection the equation takes what stands before the caret: nothing at index 0, which
// leaves a placeholder, and "a +" at index 2. Inside a text it takes that whole text, unsplit. A
// selection of 2 from index 1 takes "+ bc". Brackets appear in each case where something stays
// outside the equation.
const InsertionCase kInsertionCases[] = {
    {"before the first element", 0, CARET_BEFORE, -1, 0, u"(eq{_} ) a + bc"},
    {"before the last element", 2, CARET_BEFORE, -1, 0, u"(eq{a +} ) bc"},
    {"inside a text", 2, CARET_IN_TEXT, 1, 0, u"a + (eq{bc} )"},
    {"at the end", 2, CARET_AFTER, -1, 0, u"eq{a + bc}"},
    {"a selection", 1, CARET_BEFORE, -1, 2, u"a (eq{+ bc} )"},
};

class EquationInsertionTest : public EquationTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EquationInsertionTest, InsertionTakesItsPartOfTheRow) {
    const InsertionCase& c = kInsertionCases[GetParam()];
    SCOPED_TRACE(c.what);
    Build(u"a + bc");
    PlaceCaret(At(c.element), c.kind, c.charIndex, c.selected);
    ASSERT_TRUE(Insert(NODE_TYPE_EQUATION));
    EXPECT_EQ(Describe(), c.described);
    ASSERT_NE(Result(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Inserted, EquationInsertionTest, test::Rows(kInsertionCases),
                         test::RowNames(kInsertionCases, [](const InsertionCase& c) {
                             return std::string(c.what);
                         }));

TEST_F(EquationTest, InsertionTakesTheWholeFormulaButNothingOnASign) {
    // The whole formula, wherever the caret stands.
    Build(u"a + bc");
    // From this caret position an ordinary insertion would stop short of the rest of the row. The
    // last argument of InsertEquation makes it take everything, and Insert cannot pass that
    // argument, so the edit is run by hand.
    PlaceCaret(At(1), CARET_BEFORE);
    ASSERT_TRUE(Run(
        [](FormulaCaret* caret, CFormulaNode** made, CFormulaNode** old, CaretSnapshot* snapshot) {
            return InsertEquation(caret, made, old, snapshot, true);
        }));
    EXPECT_EQ(Describe(), u"eq{a + bc}");
    // Nothing on the sign of a structure.
    PlaceCaret(Equation(), CARET_ON_GLYPH);
    // The refusal must also leave the formula as it was, which the next line checks.
    EXPECT_FALSE(Insert(NODE_TYPE_EQUATION));
    EXPECT_EQ(Describe(), u"eq{a + bc}");
}

TEST_F(EquationTest, TheLeftSideIsHandedToEachResultUnbracketed) {
    Build(u"2 + 3");
    // The text of the bare row is taken before the equation exists and serves as the reference for
    // what each result receives.
    const std::u16string plain = EngineText();
    CEquationFormulaNode* equation =
        BuildEquation(u"2 + 3", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_AUTO});
    tree_->Calculate();
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ParserExpression record;
        // The engine keeps a record per result, found by the formula's key together with the
        // result's node id.
        ASSERT_TRUE(host_.engine->GetResult({tree_->GetKey(), Result(i)->GetNodeId()}, record));
        EXPECT_EQ(record.GetText().GetText(), plain);
    }
    // Nested, the brackets carry the equation's id.
    ParserString nested;
    std::int32_t index = 0;
    AppendEngineText(*equation, &nested, &index);
    ASSERT_EQ(nested.GetText(), u"(" + plain + u")");
    // The brackets are added by the export and have no nodes here, so their first and last
    // characters must lead back to the equation.
    EXPECT_EQ(nested.GetSource(0), equation->GetNodeId());
    EXPECT_EQ(nested.GetSource(nested.GetLength() - 1), equation->GetNodeId());
    WaitAndShow();
}

TEST_F(EquationTest, TheCaretRunsThroughTheLeftSideTheSignAndTheResults) {
    CEquationFormulaNode* equation = BuildEquation(u"a + b", {RESULT_TYPE_REAL});
    // An index of -1 is used for stops that are not inside a text, such as the one on the sign.
    const CaretStop* sign = host_.caret.FindStop(equation, CARET_ON_GLYPH, -1);
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(sign->GetPrev(), nullptr);
    EXPECT_EQ(sign->GetPrev()->GetNode()->GetText(), u"b");
    ASSERT_NE(sign->GetNext(), nullptr);
    EXPECT_EQ(sign->GetNext()->GetNode(), equation->GetResultsList());
    EXPECT_EQ(sign->GetNext()->GetKind(), CARET_BEFORE);
}

TEST_F(EquationTest, DeletingTheSignKeepsTheLeftSide) {
    BuildEquation(u"a + b", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER});
    PlaceCaret(Equation(), CARET_ON_GLYPH);
    ASSERT_TRUE(Delete(true));
    EXPECT_EQ(Describe(), u"a + b");
    EXPECT_EQ(tree_->FindNodeOfType(NODE_TYPE_RESULTS_UNIFICATION), nullptr);
    // The caret lands at the end of the left side: b has one character, so index 1 is behind it.
    EXPECT_EQ(Caret(), (CaretAt{u"b", CARET_IN_TEXT, 1}));
}

TEST_F(EquationTest, TheOnlyResultStays) {
    CEquationFormulaNode* equation = BuildEquation(u"1", {RESULT_TYPE_REAL});
    CResultsUnificationFormulaNode* list = equation->GetResultsList();
    CaretSnapshot snapshot;
    // Deleting the last remaining result is refused, so the list cannot become empty this way.
    EXPECT_FALSE(list->DeleteChild(list->GetElementRow(), 0, &snapshot));
    equation = BuildEquation(u"1", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER});
    // The list is fetched again because the earlier pointer belongs to the equation built before.
    list = equation->GetResultsList();
    EXPECT_TRUE(list->DeleteChild(list->GetElementRow(), 0, &snapshot));
    ASSERT_EQ(list->GetElementRow()->GetCount(), 1);
    // With Real removed from index 0, Integer moves up into its place.
    EXPECT_EQ(list->GetResultAt(0)->GetType(), NODE_TYPE_INTEGER_NUMBER_TYPE);
}

TEST_F(EquationTest, ResultsStandBesideTheSignOrStacked) {
    CEquationFormulaNode* equation = BuildEquation(u"1", {RESULT_TYPE_REAL});
    const CResultsUnificationFormulaNode* list = equation->GetResultsList();
    // A single result needs no brace, so the list has no area of its own, yet the result still
    // starts 3 pixels right of the list's left edge.
    EXPECT_TRUE(list->GetOwnRect().IsEmpty());
    EXPECT_EQ(Result(0)->GetSubtreeRect().left, list->GetOwnRect().left + Px(3));

    equation = BuildEquation(u"1", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_AUTO});
    list = equation->GetResultsList();
    EXPECT_FALSE(list->GetOwnRect().IsEmpty());
    for (std::int32_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each result starts 2 pixels below the bottom of the one above it, and all share one left
        // edge.
        EXPECT_EQ(Result(i)->GetSubtreeRect().top, Result(i - 1)->GetSubtreeRect().bottom + Px(2));
        EXPECT_EQ(Result(i)->GetSubtreeRect().left, Result(0)->GetSubtreeRect().left);
    }
    // With several results the brace takes up the list's own rectangle, and the results must not
    // overlap it.
    EXPECT_GE(Result(0)->GetSubtreeRect().left, list->GetOwnRect().right);
}

TEST_F(EquationTest, EqualityLooksAtTheLeftSideOnly) {
    CEquationFormulaNode* equation = BuildEquation(u"a + b", {RESULT_TYPE_REAL});
    std::unique_ptr<CFormulaNode> other = equation->Clone(tree_.get());
    auto& copy = static_cast<CEquationFormulaNode&>(*other);
    // The copy now has two results against one, and must still count as equal.
    copy.GetResultsList()->AppendNumberNode(RESULT_TYPE_COMPLEX);
    EXPECT_TRUE(equation->IsEqual(&copy));
    copy.GetLeftRow()->GetAt(0)->SetText(u"c");
    EXPECT_FALSE(equation->IsEqual(&copy));
}

TEST_F(EquationTest, DisplayTextJoinsTheResults) {
    // With automatic calculation off the results have no values yet and show "...", which makes
    // the expected text predictable.
    services_.settings->AutoCalc = 0;
    BuildEquation(u"1", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER});
    std::u16string text;
    std::int32_t index = 0;
    AppendDisplayText(*Equation()->GetResultsList(), &text, &index);
    EXPECT_EQ(text, u"...;...");
    EXPECT_NE(DisplayText().find(u"...;..."), std::u16string::npos);
}

TEST_F(EquationTest, ResultsStayClosedToTyping) {
    services_.settings->AutoCalc = 0;
    CEquationFormulaNode* equation = BuildEquation(u"1", {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER});
    EXPECT_TRUE(equation->IsEditable());
    // The equation is open to editing, while nothing in its results may be. The list itself cannot
    // be deleted either, but a single result can.
    EXPECT_FALSE(AnyEditable(*equation->GetResultsList()));
    EXPECT_FALSE(equation->GetResultsList()->IsDeletable());
    EXPECT_TRUE(Result(0)->IsDeletable());
    // Even a list copied in open is closed again by the next relayout.
    equation->GetResultsList()->SetEditable(true);
    Relayout();
    EXPECT_FALSE(AnyEditable(*Equation()->GetResultsList()));
}

TEST_F(EquationTest, TheSignAndTheCalculatingFrame) {
    services_.settings->AutoCalc = 0;
    CEquationFormulaNode* equation = BuildEquation(u"ab", {RESULT_TYPE_REAL});
    gfx::RecordingGraphics plain;
    equation->Paint(plain, 0, 0);
    std::vector<gfx::DrawCall> bars;
    // The text is filtered out, which leaves just the shapes that make up the sign.
    for (const auto& call : plain.Calls())
        if (call.kind != gfx::CallKind::DrawString)
            bars.push_back(call);
    ASSERT_EQ(bars.size(), 2u) << "two bars, no brace for one result";
    for (const gfx::DrawCall& bar : bars) {
        EXPECT_EQ(bar.kind, gfx::CallKind::FillRectangle);
        EXPECT_GE(bar.rect.height, 1);
    }
    EXPECT_EQ(bars[0].rect.width, bars[1].rect.width);
    // y grows downwards, so the first bar drawn is the upper one.
    EXPECT_LT(bars[0].rect.y, bars[1].rect.y);

    // While the engine evaluates it, a frame in the solving colour runs 2
    // pixels around the left side.
    equation->SetCalculating(true);
    EXPECT_TRUE(tree_->IsDirty());
    gfx::RecordingGraphics framed;
    equation->Paint(framed, 0, 0);
    ASSERT_FALSE(framed.Calls().empty());
    // The frame is the last call, so it is drawn over the equation's content.
    const gfx::DrawCall& frame = framed.Calls().back();
    EXPECT_EQ(frame.kind, gfx::CallKind::DrawRectangle);
    EXPECT_EQ(frame.colour, gfx::ArgbFromColorRef(services_.settings->SolvingColor));
    const NodeRow& left = *equation->GetLeftRow();
    // The left side is the single text "ab", so its first element gives the full width. Two pixels
    // on either side add 4.
    EXPECT_DOUBLE_EQ(frame.rect.width, left.GetAt(0)->GetSubtreeRect().Width().ToPixels() + 4);
}

enum Place { kSound, kResultInRow, kListInRow, kEmptyList, kResultWithoutList };
struct ShapeCase {
    const char* what;
    Place place;
    ShapeFault fault;
    FormulaNodeType faulty;
};
// The faulty node is the owner of the wrong row and not the misplaced element: a result put in the
// main row is reported on the root. In the sound case the type is not compared.
constexpr ShapeCase kShapeCases[] = {
    {"an equation with its results", kSound, ShapeFault::None, NODE_TYPE_NONE},
    {"a result in the formula's row", kResultInRow, ShapeFault::ElementKind, NODE_TYPE_ROOT},
    {"a results list in the formula's row", kListInRow, ShapeFault::ElementKind, NODE_TYPE_ROOT},
    {"a list without results", kEmptyList, ShapeFault::ElementCount, NODE_TYPE_RESULTS_UNIFICATION},
    {"a result in the results row", kResultWithoutList, ShapeFault::ElementKind,
     NODE_TYPE_EQUATION},
};

class ResultShapeTest : public EquationTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ResultShapeTest, TheShapeCheckKeepsResultsInTheirEquation) {
    const ShapeCase& c = kShapeCases[GetParam()];
    SCOPED_TRACE(c.what);
    services_.settings->AutoCalc = 0;
    // Each case starts from a sound equation and changes the rows directly. No relayout follows,
    // since it would rebuild the results before the check could see them.
    CEquationFormulaNode* equation = BuildEquation(u"1", {RESULT_TYPE_REAL});
    CResultsUnificationFormulaNode* list = equation->GetResultsList();
    switch (c.place) {
        case kSound:
            break;
        case kResultInRow:
            MainRow().Append(MakeResultNode(tree_.get(), 0, RESULT_TYPE_INTEGER));
            break;
        case kListInRow:
            MainRow().Append(equation->GetResultsRow()->RemoveAt(0));
            // The equation gets a new list with one result in place of the one moved out, so the
            // stray list in the main row is the only fault left to find.
            equation->GetResultsRow()->Append(
                tree_->CreateNode(equation, NODE_TYPE_RESULTS_UNIFICATION, 0));
            static_cast<CResultsUnificationFormulaNode*>(equation->GetResultsRow()->GetAt(0))
                ->AppendNumberNode(RESULT_TYPE_REAL);
            break;
        case kEmptyList:
            list->GetElementRow()->DeleteAll();
            break;
        case kResultWithoutList:
            // The result is moved out first, while its list still exists. The next line then
            // removes the list from index 0 and destroys it, so list must not be used after that.
            equation->GetResultsRow()->Append(list->GetElementRow()->RemoveAt(0));
            equation->GetResultsRow()->RemoveAt(0);
            break;
    }
    const ShapeVerdict verdict = tree_->CheckShape();
    EXPECT_EQ(verdict.fault, c.fault);
    if (c.fault != ShapeFault::None) {
        ASSERT_NE(verdict.node, nullptr);
        EXPECT_EQ(verdict.node->GetType(), c.faulty);
    }
}

INSTANTIATE_TEST_SUITE_P(Spoilt, ResultShapeTest, test::Rows(kShapeCases),
                         test::RowNames(kShapeCases,
                                        [](const ShapeCase& c) { return std::string(c.what); }));

}  // namespace
}  // namespace tq::test
