/*
 * Checks the insert commands from the table to the finished formula. First the lookup from a
 * command's number to its action is tested at the ends of its ranges; then commands run through
 * the window's input on small formulas, and the node tree, the leaf texts, the caret and the undo
 * groups are compared with what was expected. The last tests run the whole range of inserts beside
 * or over parts that a loop or a logarithm cannot lose, and ask the formula to check its own shape
 * after each command. A test sets up document and caret before it runs a command.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowInput.h"
#include "formula/window/WindowInserts.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

WindowCommand Command(std::int32_t id) {
    return static_cast<WindowCommand>(id);
}

using Op = InsertOperation;
using InsertRow = std::pair<std::int32_t, std::optional<InsertAction>>;
// The rows sit on both sides of each range's ends: 34300 to 34383 and 36001 to 36048 have actions,
// their neighbours none. An empty InsertAction{} differs from std::nullopt: 34331 and 34377 are
// found, with a default action. Between the two letter rows the text id moves with the command,
// 396 + (36048 - 36001) = 443.
const InsertRow kInsertRows[] = {
    {34299, std::nullopt},
    {34300, InsertAction{Op::NodeOfType, NODE_TYPE_PLUS}},
    {34331, InsertAction{}},
    {34377, InsertAction{}},
    {34383, InsertAction{Op::WholeEquation, 0}},
    {34384, std::nullopt},
    {36000, std::nullopt},
    {36001, InsertAction{Op::ResourceText, 396}},
    {36048, InsertAction{Op::ResourceText, 443}},
    {36049, std::nullopt},
    {32934, std::nullopt},
};

class InsertTableTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(InsertTableTest, TheInsertAndLetterRangesEndWhereTheirCommandsDo) {
    const auto& [id, action] = kInsertRows[GetParam()];
    EXPECT_EQ(FindInsertAction(Command(id)), action) << id;
}

INSTANTIATE_TEST_SUITE_P(Commands, InsertTableTest, test::Rows(kInsertRows),
                         test::RowNames(kInsertRows, [](const InsertRow& row) {
                             return "command " + std::to_string(row.first);
                         }));

class WindowInsertsTest : public test::WindowFixture {
protected:
    void SetUp() override { placement_.Resize(400, 300); }
    // One formula "ab", the caret after it.
    void StartWithAb() {
        // History and caret go before the document: the caret's stop points to a node of it, and
        // old steps left in the history would spoil the group counts.
        window_.GetHistory().Clear();
        caret_.ClearCurrentStop();
        window_.ClearDocument();
        Document({u"ab"});
        PlaceCaret(0, CARET_IN_TEXT, 2);
    }
    // One formula "x+y-z", typed through the window's input.
    void TypeXPlusYMinusZ() {
        // Document appends, so this expects an empty window, where the new formula gets index 0.
        // The typing itself leaves steps in the history, which the callers clear before counting
        // their own.
        Document({u"x"});
        PlaceCaret(0, CARET_IN_TEXT, 1);
        input_.RunCommand(WindowCommand::InsertPlus);
        input_.TypeCharacter(u'y');
        input_.RunCommand(WindowCommand::InsertMinus);
        input_.TypeCharacter(u'z');
    }
    std::u16string TextOf(std::int32_t index) const {
        std::u16string text;
        std::int32_t position = 0;
        AppendDisplayText(*Formula(index).GetRoot(), &text, &position);
        return text;
    }
    const NodeRow& RootRow(std::int32_t index) const {
        return *Formula(index).GetRoot()->GetRows().GetAt(0);
    }
    // Every text of the formula's leaves, in order.
    std::vector<std::u16string> Leaves(const CFormulaNode& node) const {
        std::vector<std::u16string> texts;
        // Only nodes without rows give a text of their own; a node with rows contributes what its
        // children hold. A blank slot is kept here, since " " is not empty.
        if (node.GetRows().GetCount() == 0 && !node.GetText().empty())
            texts.emplace_back(node.GetText());
        for (std::int32_t r = 0; r < node.GetRows().GetCount(); ++r) {
            const NodeRow& row = *node.GetRows().GetAt(r);
            for (std::int32_t i = 0; i < row.GetCount(); ++i)
                for (std::u16string& text : Leaves(*row.GetAt(i)))
                    texts.push_back(std::move(text));
        }
        return texts;
    }
    CCommandHistory& History() { return window_.GetHistory(); }
    // One empty formula, the caret before it, no history.
    void StartEmpty() {
        window_.GetHistory().Clear();
        caret_.ClearCurrentStop();
        window_.ClearDocument();
        Document({u""});
        PlaceCaret(0, CARET_BEFORE);
    }
    // Runs the command at the caret: the formula stays sound, and a refused
    // command changes nothing.
    void RunKeepingShape(std::int32_t command) {
        const std::vector<std::u16string> before = Texts();
        const std::int32_t groups = History().GetGroupCount();
        // The command runs first in the condition, so the group count is read after it. A command
        // can report itself handled and still change nothing, so a count that has not moved is
        // treated as a refusal too. The shape is checked in both cases.
        if (!input_.RunCommand(Command(command)) || History().GetGroupCount() == groups) {
            EXPECT_EQ(Texts(), before) << "a refused insert changes nothing";
        }
        EXPECT_TRUE(Formula(0).CheckShape().IsSound());
    }
    static constexpr std::int32_t kFirstInsert =
        static_cast<std::int32_t>(WindowCommand::InsertPlus);
    static constexpr std::int32_t kLastInsert =
        static_cast<std::int32_t>(WindowCommand::EquationWholeFormula);

    FormulaPlacement placement_{window_};
    WindowInput input_{window_, placement_};
};

struct InsertCase {
    std::int32_t command;
    FormulaNodeType type;  // that must now be in the formula
    // Compared without the blank slots; an empty list means that only the type is checked, not the
    // texts.
    std::vector<std::u16string> leaves;
};
const InsertCase kInsertCases[] = {
    {34303, NODE_TYPE_DIVISION, {u"ab"}},
    {34304, NODE_TYPE_POWER_TO, {u"ab"}},
    {34305, NODE_TYPE_SQUARE_ROOT, {u"ab"}},
    {34306, NODE_TYPE_NTH_ROOT, {u"ab"}},
    {34313, NODE_TYPE_FACTORIAL, {u"ab"}},
    {34314, NODE_TYPE_SUM, {}},
    {34315, NODE_TYPE_PRODUCT, {}},
    {34316, NODE_TYPE_COMMA, {u"ab", u","}},
    {34317, NODE_TYPE_LOG, {}},
    {34318, NODE_TYPE_MODULUS, {u"ab"}},
    {34359, NODE_TYPE_SUBSCRIPT, {u"ab"}},
    {34360, NODE_TYPE_EQUATION, {}},
    {34361, NODE_TYPE_ASSIGNMENT, {}},
    {34362, NODE_TYPE_MEASURE, {}},
    {34381, NODE_TYPE_INTEGRAL, {}},
    {34382, NODE_TYPE_DIFFERENCIAL, {}},
    {34376, NODE_TYPE_TEXT_STRING, {u"ab"}},
    // Power templates: the exponent from the library.
    {34364, NODE_TYPE_POWER_TO, {u"ab", u"\u00B0"}},
    {34367, NODE_TYPE_POWER_TO, {u"ab", u"grad"}},
    // A number's base as a subscript.
    {34373, NODE_TYPE_SUBSCRIPT, {u"ab", u"8"}},
    // Texts at the caret, into the text it stands in.
    {34368, NODE_TYPE_EDIT_STRING, {u"aband"}},
    {34379, NODE_TYPE_EDIT_STRING, {u"ab\u03C0"}},
    {36001, NODE_TYPE_EDIT_STRING, {u"ab\u03B1"}},
    {36048, NODE_TYPE_EDIT_STRING, {u"ab\u03A9"}},
    // A function: its name as a text of its own, then the bracket pair.
    {34354, NODE_TYPE_CLOSE_BRACE, {u"ab", u"ln"}},
    {34358, NODE_TYPE_CLOSE_BRACE, {u"ab", u"round"}},
    {34383, NODE_TYPE_EQUATION, {}},
};

// WithParamInterface and not TestWithParam, because the fixture already derives from testing::Test
// and TestWithParam would bring in a second copy of that base.
class InsertCommandsTest : public WindowInsertsTest,
                           public ::testing::WithParamInterface<std::size_t> {};

// Each kind of insert command on "ab" with the caret after it: the structure
// it names appears, around "ab" or after it, with the texts of the resource
// library; one undo takes the whole command back.
TEST_P(InsertCommandsTest, EachCommandInsertsWhatItsTableRowNames) {
    const InsertCase& c = kInsertCases[GetParam()];
    SCOPED_TRACE(c.command);
    StartWithAb();
    EXPECT_TRUE(input_.RunCommand(Command(c.command)));
    // For the rows of type NODE_TYPE_EDIT_STRING this holds before the command as well, as "ab" is
    // itself such a node. There the comparison of the leaves shows that the text went in, as in
    // "aband".
    EXPECT_NE(Formula(0).FindNodeOfType(c.type), nullptr);
    if (!c.leaves.empty()) {
        std::vector<std::u16string> leaves = Leaves(*Formula(0).GetRoot());
        std::erase(leaves, u" ");  // empty slots
        EXPECT_EQ(leaves, c.leaves);
    }
    // A function inserts a name and a bracket pair, yet the command must count as one step, or the
    // single undo below would leave part of it behind.
    EXPECT_EQ(History().GetGroupCount(), 1);
    EXPECT_NE(caret_.GetCurrentStop(), nullptr);
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), u"ab");
    EXPECT_FALSE(History().CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Commands, InsertCommandsTest, test::Rows(kInsertCases),
                         test::RowNames(kInsertCases, [](const InsertCase& c) {
                             return "command " + std::to_string(c.command);
                         }));

// The styles a command must produce, as GetSquare gives them, with -1 for a bracket that must be
// absent. The row {34307, 0, -1} thus asks for an open bracket of style 0 and no close bracket at
// all.
struct BracketCase {
    std::int32_t command;
    std::int32_t openSquare;  // -1: no open bracket
    std::int32_t closeSquare;
};
constexpr BracketCase kBracketCases[] = {
    {34307, 0, -1}, {34309, 1, -1}, {34308, -1, 0}, {34310, -1, 1}, {34311, 1, 1}, {34312, 0, 0},
};

class BracketStylesTest : public WindowInsertsTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BracketStylesTest, BracketsTakeTheirStyleAndAPairClosesAfterWhatItTook) {
    const BracketCase& c = kBracketCases[GetParam()];
    SCOPED_TRACE(c.command);
    StartWithAb();
    // StartWithAb leaves the caret after "ab", but a pair encloses what follows the caret, so it
    // moves to the front.
    caret_.PlaceAtNode(Text(0), false, CARET_IN_TEXT, 0, 0);
    input_.RunCommand(Command(c.command));
    const auto* open =
        static_cast<const CBraceFormulaNode*>(Formula(0).FindNodeOfType(NODE_TYPE_OPEN_BRACE));
    const auto* close =
        static_cast<const CBraceFormulaNode*>(Formula(0).FindNodeOfType(NODE_TYPE_CLOSE_BRACE));
    ASSERT_EQ(open != nullptr, c.openSquare >= 0);
    ASSERT_EQ(close != nullptr, c.closeSquare >= 0);
    if (open) {
        EXPECT_EQ(open->GetSquare(), c.openSquare);
    }
    if (close) {
        EXPECT_EQ(close->GetSquare(), c.closeSquare);
    }
    if (open && close) {
        // Both pair rows expect the same text, although 34311 and 34312 differ in style: the
        // display text does not tell the styles apart, which is why GetSquare is checked above.
        EXPECT_EQ(TextOf(0), u"(ab)") << "the pair took the text after the caret";
        EXPECT_EQ(History().GetGroupCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, BracketStylesTest, test::Rows(kBracketCases),
                         test::RowNames(kBracketCases, [](const BracketCase& c) {
                             return "command " + std::to_string(c.command);
                         }));

// The selection becomes the function's argument. The close bracket is not a neighbour of the open
// one but the last element of the row inside it, so "x" and the plus give an inner row of three:
// x, plus, close bracket.
TEST_F(WindowInsertsTest, AFunctionOverTwoElementsEnclosesThemInOneUndoStep) {
    TypeXPlusYMinusZ();
    ASSERT_EQ(RootRow(0).GetCount(), 5);
    const std::u16string before = TextOf(0);
    History().Clear();
    // "x" and the plus selected.
    caret_.PlaceAtNode(RootRow(0).GetAt(0), false, CARET_BEFORE, -1, 2);
    ASSERT_EQ(caret_.GetSelectedCount(), 2);

    input_.RunCommand(Command(34319));
    const NodeRow& row = RootRow(0);
    ASSERT_GE(row.GetCount(), 2);
    EXPECT_EQ(row.GetAt(0)->GetText(), u"sin");
    const CFormulaNode* bracket = row.GetAt(1);
    ASSERT_EQ(bracket->GetType(), NODE_TYPE_OPEN_BRACE);
    const NodeRow& inside = *bracket->GetRows().GetAt(0);
    ASSERT_EQ(inside.GetCount(), 3) << "the two elements and the close bracket";
    EXPECT_EQ(inside.GetAt(0)->GetText(), u"x");
    EXPECT_EQ(inside.GetAt(1)->GetType(), NODE_TYPE_PLUS);
    EXPECT_EQ(inside.GetAt(2)->GetType(), NODE_TYPE_CLOSE_BRACE);
    const CaretStop* stop = caret_.GetCurrentStop();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetNode(), inside.GetAt(2)) << "after them, before the close bracket";
    EXPECT_EQ(History().GetGroupCount(), 1);

    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), before);
    EXPECT_FALSE(History().CanUndo()) << "the whole function was one step";
    input_.RunCommand(WindowCommand::Redo);
    EXPECT_EQ(RootRow(0).GetAt(0)->GetText(), u"sin");
}

TEST_F(WindowInsertsTest, ABracketPairEnclosesTheSelectedElements) {
    TypeXPlusYMinusZ();
    History().Clear();
    // "y", the minus and "z" selected.
    caret_.PlaceAtNode(RootRow(0).GetAt(2), false, CARET_BEFORE, -1, 3);
    ASSERT_EQ(caret_.GetSelectedCount(), 3);
    input_.RunCommand(WindowCommand::InsertSquareBracketPair);
    EXPECT_EQ(TextOf(0), u"x+(y-z)");
    EXPECT_EQ(History().GetGroupCount(), 1);
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), u"x+y-z");
}

// With nothing selected the caret ends up between the brackets, so the typed x goes into the inner
// row, which then holds x and the close bracket. The outer row has three elements: the 2, the name
// and the open bracket, which carries the argument.
TEST_F(WindowInsertsTest, AFunctionWithoutASelectionLeavesTheCaretInItsArgument) {
    Document({u"2"});
    PlaceCaret(0, CARET_IN_TEXT, 1);
    input_.RunCommand(Command(34320));
    input_.TypeCharacter(u'x');
    const NodeRow& row = RootRow(0);
    ASSERT_EQ(row.GetCount(), 3);
    EXPECT_EQ(row.GetAt(0)->GetText(), u"2");
    EXPECT_EQ(row.GetAt(1)->GetText(), u"cos") << "a name of its own, not part of the 2";
    const NodeRow& inside = *row.GetAt(2)->GetRows().GetAt(0);
    ASSERT_EQ(inside.GetCount(), 2);
    EXPECT_EQ(inside.GetAt(0)->GetText(), u"x");
    EXPECT_EQ(History().GetGroupCount(), 2) << "the function, then the keystroke";

    // Before a lone element the function takes it as its argument, as it
    // takes the first of several.
    Document({u"a"});
    PlaceCaret(1, CARET_IN_TEXT, 0);
    input_.RunCommand(Command(34319));
    ASSERT_EQ(RootRow(1).GetCount(), 2);
    EXPECT_EQ(RootRow(1).GetAt(0)->GetText(), u"sin");
    const NodeRow& argument = *RootRow(1).GetAt(1)->GetRows().GetAt(0);
    ASSERT_EQ(argument.GetCount(), 2);
    EXPECT_EQ(argument.GetAt(0)->GetText(), u"a");
    EXPECT_EQ(argument.GetAt(1)->GetType(), NODE_TYPE_CLOSE_BRACE);
}

// In free text the range from 34300 to 34383 is swallowed: a command reports itself handled but
// leaves the history empty. The loop passes over 34376, the text string's own command, because
// that one does act. The history is not cleared between commands, so a step made by one would show
// at once under its number.
TEST_F(WindowInsertsTest, InFreeTextOnlyTheTextStringCommandActs) {
    window_.AppendFormula(test::OneTextFormula(&window_, u"t", NODE_TYPE_TEXT_STRING));
    Formula(0).Relayout(RelayoutReason::Layout);
    PlaceCaret(0, CARET_IN_TEXT, 1);
    for (std::int32_t id = 34300; id <= 34383; ++id) {
        if (id == 34376)
            continue;
        EXPECT_TRUE(input_.RunCommand(Command(id))) << id;
        EXPECT_FALSE(History().CanUndo()) << id;
    }
    EXPECT_EQ(TextOf(0), u"t");
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 1}));
    input_.RunCommand(WindowCommand::InsertTextString);
    EXPECT_TRUE(History().CanUndo()) << "the text string's command runs there";
    History().Clear();
    // The letters form a range of their own that the loop above does not reach, so one of them is
    // checked apart.
    input_.RunCommand(WindowCommand::LetterFirst);
    EXPECT_EQ(Text(0)->GetText(), u"t\u03B1") << "a letter goes into free text";
}

// The new square root holds nothing but its blank slot, for the three selected formulas are
// deleted and not wrapped. Deletion and insertion share one group, so one undo restores all three.
TEST_F(WindowInsertsTest, AnInsertOverSelectedFormulasReplacesThemInOneUndoStep) {
    Document({u"a", u"b", u"c"});
    PlaceCaret(1, CARET_IN_TEXT, 0);
    caret_.SelectAll();
    ASSERT_TRUE(caret_.IsWholeFormulaSelected());
    input_.RunCommand(Command(34305));
    ASSERT_EQ(window_.GetFormulaCount(), 1);
    EXPECT_NE(Formula(0).FindNodeOfType(NODE_TYPE_SQUARE_ROOT), nullptr);
    EXPECT_EQ(Leaves(*Formula(0).GetRoot()), std::vector<std::u16string>{u" "}) << "they went";
    EXPECT_EQ(History().GetGroupCount(), 1);
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_FALSE(History().CanUndo());
}

// The equation ends up as the only element of the root row, and the 2, the plus and the 3 move
// into its first row. Had only the element at the caret been wrapped, the root row would still
// hold the others beside the equation.
TEST_F(WindowInsertsTest, TheEquationOverTheWholeFormulaWrapsAllOfIt) {
    Document({u"2"});
    PlaceCaret(0, CARET_IN_TEXT, 1);
    input_.RunCommand(WindowCommand::InsertPlus);
    input_.TypeCharacter(u'3');
    input_.RunCommand(WindowCommand::EquationWholeFormula);
    const NodeRow& row = RootRow(0);
    ASSERT_EQ(row.GetCount(), 1);
    const CFormulaNode& equation = *row.GetAt(0);
    ASSERT_EQ(equation.GetType(), NODE_TYPE_EQUATION);
    const NodeRow& left = *equation.GetRows().GetAt(0);
    ASSERT_EQ(left.GetCount(), 3);
    EXPECT_EQ(left.GetAt(0)->GetText(), u"2");
    EXPECT_EQ(left.GetAt(1)->GetType(), NODE_TYPE_PLUS);
    EXPECT_EQ(left.GetAt(2)->GetText(), u"3");
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), u"2+3") << "one undo removes the equation";
}

// Beside the one assignment a sum's or product's lower limit row holds, no
// insert may leave the loop of the wrong shape: wrapping the assignment in
// a power kept the row's length and took its only part.
TEST_F(WindowInsertsTest, NoInsertBesideALoopsLowerLimitBreaksTheLoop) {
    for (const std::int32_t loop : {34314, 34315}) {
        for (const std::int32_t side : {CARET_BEFORE, CARET_AFTER}) {
            for (std::int32_t command = kFirstInsert; command <= kLastInsert; ++command) {
                SCOPED_TRACE(testing::Message() << loop << " " << side << " " << command);
                // Each combination starts from an empty formula and a clear history, so a command
                // does not see what the one before it did.
                StartEmpty();
                ASSERT_TRUE(input_.RunCommand(Command(loop)));
                // The path goes from the root row to its first element, the loop, and from there
                // to the first element of the loop's first row. That must be the assignment with
                // the lower limit, or the sweep would prove nothing about it.
                const CFormulaNode* made = Formula(0).GetRoot()->GetRows().GetAt(0)->GetAt(0);
                ASSERT_TRUE(made && made->GetRows().GetCount() > 0);
                CFormulaNode* limit = made->GetRows().GetAt(0)->GetAt(0);
                ASSERT_EQ(limit->GetType(), NODE_TYPE_ASSIGNMENT);
                caret_.PlaceAtNode(limit, false, side, -1, 0);
                // Where the assignment offers no caret stop on this side there is nothing to
                // insert at, and the combination is skipped.
                if (!caret_.GetCurrentStop())
                    continue;
                RunKeepingShape(command);
            }
        }
    }
}

// A selection over a logarithm's locked name part: no insert may take it
// out of the logarithm into a new structure (a subscripted name over both
// elements once wrapped them in brackets as its base).
TEST_F(WindowInsertsTest, NoInsertOverALogarithmsNamePartBreaksTheLogarithm) {
    for (const std::int32_t selected : {1, 2}) {
        for (std::int32_t command = kFirstInsert; command <= kLastInsert; ++command) {
            SCOPED_TRACE(testing::Message() << selected << " " << command);
            StartEmpty();
            ASSERT_TRUE(input_.RunCommand(Command(34317)));
            const CFormulaNode* log = RootRow(0).GetAt(0);
            ASSERT_EQ(log->GetType(), NODE_TYPE_LOG);
            const NodeRow& elements = *log->GetRows().GetAt(0);
            ASSERT_EQ(elements.GetCount(), 2) << "the name part and the argument";
            caret_.PlaceAtNode(elements.GetAt(0), false, CARET_BEFORE, -1, selected);
            // A selection that came out with another number of elements than asked for would test
            // a different case, so it is passed over.
            if (!caret_.GetCurrentStop() || caret_.GetSelectedCount() != selected)
                continue;
            RunKeepingShape(command);
        }
    }
}

// Every child's index is its place counted over all rows of its parent.
void ExpectFlatIndices(const CFormulaNode& node) {
    // The count runs on from row to row and starts again at 0 for each parent: with two children
    // in the first row and one in the second, the indices are 0, 1 and 2.
    std::int32_t flat = 0;
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i, ++flat) {
            const CFormulaNode& child = *row->GetAt(i);
            EXPECT_EQ(child.GetIndexInParent(), flat) << "a child of type " << child.GetType();
            ExpectFlatIndices(child);
        }
}

// A close bracket before the first element of a row: placing the formula
// anew (which normalises it) keeps the indices that undo finds children by.
TEST_F(WindowInsertsTest, PlacingAFormulaAgainKeepsItsChildIndices) {
    Document({u"ab", u"x"});
    caret_.SetCurrentStop(caret_.GetStopList(Formula(0).GetKey()).GetAt(0));
    input_.RunCommand(WindowCommand::InsertCloseBracket);
    ASSERT_EQ(RootRow(0).GetAt(0)->GetType(), NODE_TYPE_CLOSE_BRACE);
    // The call names formula 1, yet the indices are checked in formula 0, which stands before it
    // in the document.
    placement_.PlaceFromFormula(Formula(1).GetKey(), -500);
    ExpectFlatIndices(*Formula(0).GetRoot());
    // The undo has to find the bracket again after the formulas were placed anew; a shifted index
    // could lead it to the wrong child.
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), u"ab");
}

}  // namespace
}  // namespace tq
