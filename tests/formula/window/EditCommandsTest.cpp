/*
 * Checks the editing commands of the undo history against formulas built from short texts. The
 * deletion and replacement tests compare dumps of the whole formula taken before and after a
 * command, so a stray change anywhere in it shows. A refused command must leave the dump as it
 * was, and a deletion that is done must come back with Undo and go again with Redo. The last tests
 * change a result's precision and unit, and check the result's own values after the change and
 * after its undo.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formula/tree/ResultFixture.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::EditFixture;
using CaretAt = EditFixture::CaretAt;

class DeleteNodesCommandTest : public EditFixture {
protected:
    // The first element inside the inner bracket of "( ( ... ) ... )".
    CFormulaNode* InBrackets() const {
        // At(0) is the outer bracket and the first element of its row is the inner one, so for "(
        // ( x + y ) )" this returns x.
        const CFormulaNode* inner = At(0)->GetRows().GetAt(0)->GetAt(0);
        return inner->GetRows().GetAt(0)->GetAt(0);
    }
};

// The deletions of the table below, their places reaching the fixture.
class DeleteNodesRowsTest : public DeleteNodesCommandTest,
                            public ::testing::WithParamInterface<std::size_t> {
public:
    struct Case {
        const char* what;
        std::u16string_view formula;
        // Places the caret.
        std::function<void(DeleteNodesRowsTest&)> place;
        bool backward;
        // Empty when the deletion is refused.
        std::u16string after;
    };
    // A static member rather than a free table, so that the lambdas in its initializer have the
    // class's access to the fixture's protected helpers.
    static const Case kCases[];
};

// In PlaceCaret the third argument is the index within a text, or -1, and the fourth is the number
// of elements selected from the node on. At(1) with 2 in "a + b - c" selects "+ b", so "a - c" is
// left. With 4 from x, the bracket cases select x, +, y and the inner closing bracket.
const DeleteNodesRowsTest::Case DeleteNodesRowsTest::kCases[] = {
    {"backward at a row's start does nothing", u"+ a",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.At(0), CARET_BEFORE); }, true, u""},
    {"backward at index 0 of a text deletes the element before", u"a + b",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.At(2), CARET_IN_TEXT, 0); }, true, u"a b"},
    {"backward in a text deletes a character", u"a + bc",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.At(2), CARET_IN_TEXT, 1); }, true, u"a + c"},
    {"backward over selected elements", u"a + b - c",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.At(1), CARET_BEFORE, -1, 2); }, true, u"a - c"},
    {"forward at a row's end does nothing", u"a +",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.At(1), CARET_AFTER); }, false, u""},
    {"forward before an element deletes it", u"+ a",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.At(0), CARET_BEFORE); }, false, u"a"},
    // Without its closing bracket the inner pair takes in the outer
    // one's, which undo must give back.
    {"forward over selected elements up to a closing bracket", u"( ( x + y ) )",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.InBrackets(), CARET_BEFORE, -1, 4); }, false,
     u"([([_ )]]"},
    {"backward over selected elements up to a closing bracket", u"( ( x + y ) )",
     [](DeleteNodesRowsTest& t) { t.PlaceCaret(t.InBrackets(), CARET_BEFORE, -1, 4); }, true,
     u"([([_ )]]"},
    {"forward on a glyph dissolves the structure", u"a +",
     [](DeleteNodesRowsTest& t) {
         // The fraction is added by hand after "a +" was built, so it needs a new layout before
         // the caret is put on it. Deleting it leaves its two parts, b and c, in the row.
         CFormulaNode* fraction = t.AddNode(t.MainRow(), NODE_TYPE_DIVISION, {u"b", u"c"});
         t.Relayout();
         t.PlaceCaret(fraction, CARET_ON_GLYPH);
     },
     false, u"a + b c"},
};

TEST_P(DeleteNodesRowsTest, DeletesAtTheCaretAndUndoPutsTheFormulaBack) {
    const Case& c = kCases[GetParam()];
    SCOPED_TRACE(c.what);
    Build(c.formula);
    c.place(*this);
    // Taken after the place function has run, since that may itself add to the formula, as the
    // fraction case does.
    const std::u16string before = Dump();
    const CaretAt caret = Caret();
    const bool done = history_.DeleteNodes(c.backward, true);
    // An empty expected text stands for a refusal, so the return value must agree with it.
    EXPECT_EQ(done, !c.after.empty());
    EXPECT_EQ(Dump(), done ? c.after : before);
    // After a refusal there is no deletion to undo.
    if (!done)
        return;
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(Dump(), before);
    // Undo must restore the caret, with any selection, as well as the nodes.
    EXPECT_EQ(Caret(), caret);
    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(Dump(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Deletions, DeleteNodesRowsTest, test::Rows(DeleteNodesRowsTest::kCases),
                         test::RowNames(DeleteNodesRowsTest::kCases,
                                        [](const DeleteNodesRowsTest::Case& c) {
                                            return std::string(c.what);
                                        }));

TEST_F(DeleteNodesCommandTest, ADeletionFailingPartWayChangesNothing) {
    Build(u"a + b");
    // Only the last of the three selected elements refuses. A deletion that gave up after removing
    // one of the others would show in the dump.
    At(2)->SetDeletable(false);
    PlaceCaret(At(0), CARET_BEFORE, -1, 3);
    const std::u16string before = Dump();
    EXPECT_FALSE(history_.DeleteNodes(true, true));
    EXPECT_EQ(Dump(), before);
    // A failed command must not leave an undo step behind either.
    EXPECT_FALSE(history_.CanUndo());
}

class ReplaceInFixedRowTest : public test::DefinitionFixture {};

TEST_F(ReplaceInFixedRowTest, ASumsLowerLimitRefusesAnotherCount) {
    MainRow().DeleteAll();
    CMultiOperationFormulaNode* sum =
        AddBigOperator(MainRow(), NODE_TYPE_SUM, u"i", u"1", u"n", u"k");
    Relayout();
    const std::u16string before = Dump();
    // The refused edit comes first because it leaves the sum in place for the second round. The
    // accepted one puts the clone in its stead, so the sum is not used after that.
    for (bool sameCount : {false, true}) {
        SCOPED_TRACE(sameCount ? "as long" : "longer");
        PlaceCaret(sum->GetLowerLimit(), CARET_BEFORE);
        // The edit is made on a clone, and the formula itself changes only if Apply accepts it.
        std::unique_ptr<CFormulaNode> clone = sum->Clone(nullptr);
        auto& edited = static_cast<CMultiOperationFormulaNode&>(*clone);
        // Renaming i to j keeps the number of elements in the lower limit, while the other branch
        // adds an x at index 1 and makes the row longer.
        if (sameCount)
            edited.GetLowerLimit()->GetNameRow()->GetAt(0)->SetText(u"j");
        else
            Fill(*edited.GetLowerLimitRow(), u"x", 1);
        CaretSnapshot snapshot;
        snapshot.Set(tree_.get(), sum->GetLowerLimit(), 0, 0, CARET_BEFORE, -1, 0);
        EXPECT_EQ(Apply(std::move(clone), sum, snapshot), sameCount);
        if (!sameCount) {
            EXPECT_EQ(Dump(), before);
        }
    }
}

class ParameterCommandsTest : public test::ResultFixture {};

TEST_F(ParameterCommandsTest, APrecisionChangeShowsTheNewDigitsAndItsUndoTheOld) {
    BuildEquation(u"1/3", {RESULT_TYPE_REAL});
    CalculateAndShow();
    // Both are copied before the change, because the undo is checked against them.
    const std::u16string old = Shown(*Result(0));
    const std::int32_t oldPrecision = Result(0)->GetPrecision();

    ASSERT_TRUE(history_.ChangePrecision(*Result(0), 3, true));
    // The new digits need a new calculation, so the shown text is read only after waiting. The
    // same holds after the undo.
    WaitAndShow();
    EXPECT_EQ(Result(0)->GetPrecision(), 3);
    EXPECT_EQ(Shown(*Result(0)), u"0.333");

    ASSERT_TRUE(history_.Undo());
    WaitAndShow();
    EXPECT_EQ(Result(0)->GetPrecision(), oldPrecision);
    EXPECT_EQ(Shown(*Result(0)), old);
}

TEST_F(ParameterCommandsTest, AUnitChangeKeepsTheOldUnitForUndo) {
    BuildEquation(u"2", {RESULT_TYPE_REAL});
    CalculateAndShow();
    CoeffMeasure<Real> metres;
    metres.measure.InsertSorted(u"m", 1);
    // The unit's text and its measure are set in one command, so a single undo must take back
    // both. The checks read the node's own unit and not its shown value, so they need no wait.
    ASSERT_TRUE(history_.ChangeMeasure(*Result(0), u"Length", metres, true));
    EXPECT_EQ(*Result(0)->GetUnitText(), u"Length");
    EXPECT_EQ(Result(0)->GetRealUnit()->measure, metres.measure);
    ASSERT_TRUE(history_.Undo());
    EXPECT_TRUE(Result(0)->GetUnitText()->empty());
    EXPECT_TRUE(Result(0)->GetRealUnit()->measure.IsEmpty());
}

}  // namespace
}  // namespace tq
