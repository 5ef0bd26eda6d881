/*
 * Sends typed characters, commands and mouse events to one input object, as a user would, and
 * checks the display text, the caret, the selection and the number of undo groups that result.
 * Input, placement and caret work on the fixture's one window, so a test fills the document first,
 * then sets the client size and, for keys, the caret. Undo and redo run through the same command
 * call as editing, which lets a test count steps by taking them back one at a time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowInput.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

class WindowInputTest : public test::WindowFixture {
protected:
    // The mouse tests rely on this size: x = 300 is inside the client area yet to the right of
    // their short formulas.
    void Show() { placement_.Resize(400, 300); }
    std::u16string TextOf(std::int32_t index) const {
        std::u16string text;
        std::int32_t position = 0;
        AppendDisplayText(*Formula(index).GetRoot(), &text, &position);
        return text;
    }
    CCommandHistory& History() { return window_.GetHistory(); }

    // Both are built from the window of the base class, which outlives them as a base member. The
    // placement is declared first because the input is constructed from it.
    FormulaPlacement placement_{window_};
    WindowInput input_{window_, placement_};
};

// A character and whether it is typed outside free text.
constexpr std::pair<char16_t, bool> kCharacterRows[] = {
    {u'0', true},    {u'9', true},    {u'a', true},    {u'Z', true},    {u' ', true},
    {u'.', true},    {u'_', true},    {u'\'', true},   {0x0410, true},  {0x044F, true},
    {0x0401, false}, {0x0451, false}, {0x040F, false}, {0x0450, false}, {u'+', false},
    {u'=', false},   {u'#', false},   {0x00E9, false}, {u'\t', false},  {u'/', false},
};

class WindowInputCharactersTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WindowInputCharactersTest, OutsideFreeTextOnlyDigitsLettersAndAFewSignsAreTyped) {
    const auto& [character, typed] = kCharacterRows[GetParam()];
    EXPECT_EQ(WindowInput::IsTypable(character), typed) << std::hex << int{character};
}

// Rows named by the character's code: most are no letter or digit.
INSTANTIATE_TEST_SUITE_P(Characters, WindowInputCharactersTest, test::Rows(kCharacterRows),
                         test::RowNames(kCharacterRows, [](const std::pair<char16_t, bool>& row) {
                             return "code " + std::to_string(int{row.first});
                         }));

// A count of 3 makes three groups, not one, so a single undo turns "abxxx" into "abxx". 0x0401 is
// one of the characters IsTypable refuses: the input still reports it as handled, but neither the
// text nor the history changes.
TEST_F(WindowInputTest, ARepeatCountTypesAsManyUndoSteps) {
    Document({u"ab"});
    Show();
    PlaceCaret(0, CARET_IN_TEXT, 2);
    EXPECT_TRUE(input_.TypeCharacter(u'x', 3));
    EXPECT_EQ(TextOf(0), u"abxxx");
    EXPECT_EQ(History().GetGroupCount(), 3);
    EXPECT_TRUE(input_.TypeCharacter(0x0401)) << "consumed";
    EXPECT_EQ(TextOf(0), u"abxxx") << "but not typed outside free text";
    EXPECT_EQ(History().GetGroupCount(), 3);

    EXPECT_TRUE(input_.RunCommand(WindowCommand::Undo));
    EXPECT_EQ(TextOf(0), u"abxx");
    input_.RunCommand(WindowCommand::Undo);
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), u"ab");
    input_.RunCommand(WindowCommand::Redo);
    EXPECT_EQ(TextOf(0), u"abx");
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 3}));
}

// Typing over whole selected formulas takes two edits, removing them and inserting the character.
// Both must land in one group, or the single undo would not bring back all three formulas and
// CanUndo would stay true.
TEST_F(WindowInputTest, TypingOverSelectedFormulasIsOneUndoStep) {
    Document({u"a", u"b", u"c"});
    Show();
    PlaceCaret(1, CARET_IN_TEXT, 0);
    EXPECT_EQ(caret_.SelectAll(), 1);
    ASSERT_TRUE(caret_.IsWholeFormulaSelected());
    input_.TypeCharacter(u'7');
    EXPECT_EQ(History().GetGroupCount(), 1);
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(window_.GetFormulaCount(), 3);
    EXPECT_EQ(TextOf(1), u"b");
    EXPECT_FALSE(History().CanUndo());
}

// The blank deletes the selected formulas but adds no text, so the group meant for both edits ends
// with the deletion alone. Were it left open, the x would join it: the count would stay at 1, and
// one undo would bring back the formulas along with removing the x.
TEST_F(WindowInputTest, ADeclinedInsertionOverSelectedFormulasClosesItsGroup) {
    Document({u"a", u"b"});
    Show();
    PlaceCaret(0, CARET_IN_TEXT, 0);
    caret_.SelectAll();
    caret_.SelectAll();
    ASSERT_TRUE(caret_.IsWholeFormulaSelected());
    input_.TypeCharacter(u' ');
    const std::int32_t afterDeletion = History().GetGroupCount();
    ASSERT_EQ(afterDeletion, 1) << "the deletion, a blank inserting nothing";
    input_.TypeCharacter(u'x');
    EXPECT_EQ(History().GetGroupCount(), 2) << "the next keystroke starts its own group";
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(History().GetGroupCount(), 1) << "one undo takes back only the keystroke";
}

TEST_F(WindowInputTest, CaretKeysAndDeletion) {
    Document({u"abc"});
    Show();
    PlaceCaret(0, CARET_IN_TEXT, 1);
    input_.RunCommand(WindowCommand::CaretNext);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 2}));
    input_.RunCommand(WindowCommand::DeleteBackward);
    EXPECT_EQ(TextOf(0), u"ac");
    input_.RunCommand(WindowCommand::DeleteForward);
    EXPECT_EQ(TextOf(0), u"a");
    input_.RunCommand(WindowCommand::CaretRowStart);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 0}));
    // Moving the caret is no undo step, so this restores the c that the last deletion took.
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), u"ac");
}

TEST_F(WindowInputTest, PagesMoveTheCaretAClientHeightAndShowIt) {
    Document({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l"});
    placement_.Resize(400, 100);
    PlaceCaret(10, CARET_IN_TEXT, 0);
    placement_.ScrollToCaret(false);
    // About four formulas a page; the first page up must pass at least that.
    const std::int32_t step = Formula(1).originY - Formula(0).originY;
    std::int32_t was = 10;
    // With formulas 25 pixels apart, 100 / 25 gives 4, so a page up from formula 10 must reach 6
    // or an earlier one. Near the top less than a page may be left, hence formula 0 is accepted
    // too. The page down has no such exception, as the pages up leave room below.
    for (const WindowCommand command :
         {WindowCommand::PageUp, WindowCommand::PageUp, WindowCommand::PageDown}) {
        input_.RunCommand(command);
        const std::int32_t now = Caret().formula;
        if (command == WindowCommand::PageUp)
            EXPECT_TRUE(now <= was - 100 / step || now == 0) << was << " to " << now;
        else
            EXPECT_GE(now, was + 100 / step);
        EXPECT_TRUE(placement_.IsFormulaVisible(Formula(now).GetKey()));
        const NodeRect line = caret_.GetCurrentStop()->GetCaretLine().RoundedPixels();
        EXPECT_GE(line.top, 0);
        EXPECT_LE(line.bottom, 100);
        was = now;
    }
}

TEST_F(WindowInputTest, AnOperatorKeyInsertsItsStructure) {
    Document({u"2"});
    Show();
    PlaceCaret(0, CARET_IN_TEXT, 1);
    input_.RunCommand(WindowCommand::InsertPlus);
    input_.TypeCharacter(u'3');
    EXPECT_EQ(TextOf(0), u"2+3");
    input_.RunCommand(WindowCommand::Undo);
    input_.RunCommand(WindowCommand::Undo);
    EXPECT_EQ(TextOf(0), u"2");
}

// A press starts a drag, and movement selects only once it is far enough from the press point: 4
// pixels both ways does nothing, while the move to stop 3, on the same y, passes on its horizontal
// distance alone. The release ends the drag, so a second release and a later move return false.
TEST_F(WindowInputTest, APressPlacesTheCaretAndADragBeyondFourPixelsSelects) {
    Document({u"abcdef", u"x"});
    Show();
    const CaretStop& first = *Stop(0, CARET_IN_TEXT, 1);
    const gfx::Point at = MiddleOf(first);
    EXPECT_TRUE(input_.PressLeft(at));
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 1}));
    EXPECT_FALSE(input_.PressLeft(at)) << "a press while dragging is left alone";
    EXPECT_FALSE(input_.MoveMouse({at.x + 4, at.y + 4}));
    EXPECT_EQ(caret_.GetTextSelectionCount(), 0);
    EXPECT_TRUE(input_.MoveMouse({MiddleOf(*Stop(0, CARET_IN_TEXT, 3)).x, at.y}));
    EXPECT_NE(caret_.GetTextSelectionCount(), 0) << "5 px and more extend";
    EXPECT_TRUE(input_.ReleaseLeft());
    EXPECT_FALSE(input_.ReleaseLeft());
    EXPECT_FALSE(input_.MoveMouse({at.x + 20, at.y}));

    EXPECT_FALSE(input_.PressLeft({5, 300})) << "below every formula";
    const NodeRect second = Formula(1).GetRect();
    // The point is level with the second formula but to the right of it. With false the height
    // alone picks the formula; with true the point must be on it, so the result is null.
    EXPECT_EQ(placement_.FormulaFromPoint({300, second.top}, false), &Formula(1));
    EXPECT_EQ(placement_.FormulaFromPoint({300, second.top}, true), nullptr);
}

TEST_F(WindowInputTest, ARightClickOnTheSelectionKeepsItAndElsewhereMovesTheCaret) {
    Document({u"abcdef", u"x"});
    Show();
    PlaceCaret(0, CARET_IN_TEXT, 1);
    caret_.SetTextSelection(3);
    // The selection runs from index 1 over three characters, b to d, so the stop at 3 lies inside
    // it.
    EXPECT_TRUE(input_.PressRight(MiddleOf(*Stop(0, CARET_IN_TEXT, 3))));
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 1}));
    EXPECT_EQ(caret_.GetTextSelectionCount(), 3) << "on the selected text: kept";

    EXPECT_TRUE(input_.PressRight(MiddleOf(*Stop(1, CARET_IN_TEXT, 0))));
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_IN_TEXT, 0}));
    EXPECT_EQ(caret_.GetTextSelectionCount(), 0);

    EXPECT_FALSE(input_.PressRight({300, 5})) << "beside every formula";
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_IN_TEXT, 0}));
}

// The last field of a NodeHit counts the elements selected beyond the first. With "ab", the plus
// and "c" selected, a hit on "c" reports "ab" and 3 - 1 = 2; with only "ab" selected, "c" is
// reported by itself with 0.
TEST_F(WindowInputTest, AHitOnASelectionGivesItsFirstElementAndLength) {
    Document({u"ab", u"z"});
    Show();
    PlaceCaret(0, CARET_IN_TEXT, 2);
    input_.RunCommand(WindowCommand::InsertPlus);
    input_.TypeCharacter(u'c');
    ASSERT_EQ(TextOf(0), u"ab+c");
    const NodeRow& row = *Formula(0).GetRoot()->GetRows().GetAt(0);
    ASSERT_EQ(row.GetCount(), 3);
    CFormulaNode* ab = row.GetAt(0);
    CFormulaNode* c = row.GetAt(2);
    const gfx::Point onC = MiddleOf(*caret_.FindStop(c, CARET_IN_TEXT, 0));
    const std::int32_t key = Formula(0).GetKey();

    EXPECT_EQ(input_.HitTestNode(onC), (NodeHit{key, c->GetNodeId(), 0})) << "nothing selected";
    caret_.PlaceAtNode(ab, false, CARET_BEFORE, -1, 3);
    ASSERT_EQ(caret_.GetSelectedCount(), 3);
    EXPECT_EQ(input_.HitTestNode(onC), (NodeHit{key, ab->GetNodeId(), 2}));
    caret_.PlaceAtNode(ab, false, CARET_BEFORE, -1, 1);
    EXPECT_EQ(input_.HitTestNode(onC), (NodeHit{key, c->GetNodeId(), 0}))
        << "outside the selection";
    EXPECT_EQ(input_.HitTestNode({300, 5}), std::nullopt) << "beside the formulas";

    caret_.SelectAll();
    caret_.SelectAll();
    ASSERT_TRUE(caret_.IsWholeFormulaSelected());
    EXPECT_EQ(input_.HitTestNode(onC), std::nullopt) << "whole formulas selected";
}

TEST_F(WindowInputTest, TypingIntoAWindowWithNothingVisibleShowsTheFirstFormula) {
    Document({u"a"});
    PlaceCaret(0, CARET_IN_TEXT, 1);
    // Only the client size is set here, without placing formulas, so the list of visible ones is
    // still empty when the key arrives.
    placement_.SetClientSize(400, 300);
    ASSERT_TRUE(window_.GetVisibleFormulas().empty());
    input_.TypeCharacter(u'b');
    ASSERT_EQ(window_.GetVisibleFormulas().size(), 1u);
    EXPECT_EQ(Formula(0).originY, 5);
}

TEST_F(WindowInputTest, RedoneKeystrokesFindTheBracketsTheFirstLayoutAdded) {
    // A sign typed before an equation makes the layout bracket the equation,
    // and the next keystroke lands inside those brackets. Redone in turn,
    // the first must give the brackets the ids they had at first, which the
    // second names to find its place.
    Document({u"x"});
    Show();
    PlaceCaret(0, CARET_IN_TEXT, 1);
    ASSERT_TRUE(input_.RunCommand(WindowCommand::EquationWholeFormula));
    // Dropping the step that made the equation leaves exactly two groups to count below, the sign
    // and the y.
    History().Clear();
    caret_.SetCurrentStop(caret_.GetStopList(Formula(0).GetKey()).GetAt(0));
    const std::u16string start = TextOf(0);
    ASSERT_TRUE(input_.RunCommand(WindowCommand::InsertPlus));
    ASSERT_TRUE(input_.TypeCharacter(u'y'));
    const std::u16string typed = TextOf(0);
    ASSERT_EQ(History().GetGroupCount(), 2);

    input_.RunCommand(WindowCommand::Undo);
    input_.RunCommand(WindowCommand::Undo);
    ASSERT_EQ(TextOf(0), start);
    input_.RunCommand(WindowCommand::Redo);
    input_.RunCommand(WindowCommand::Redo);
    EXPECT_EQ(History().GetGroupCount(), 2);
    EXPECT_EQ(TextOf(0), typed);
}

}  // namespace
}  // namespace tq
