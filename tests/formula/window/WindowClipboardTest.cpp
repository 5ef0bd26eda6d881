/*
 * Copy, cut and paste are run against a clipboard held in memory, and the formulas' texts, the
 * number of undo groups, the messages shown and the archive bytes are compared. A test typically
 * builds a document, lays it out, places the caret or a selection, fills the clipboard and runs
 * the command. Placement, input and clipboard commands share one window, so each test can read the
 * outcome from that window. Refused pastes are checked for leaving texts and history as they were.
 * The last suites use a window of the single-formula kind, whose one formula keeps its key.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/CCalcEngine.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/MemoryClipboard.h"
#include "formula/window/WindowClipboard.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowInput.h"
#include "numbers/ErrorCodes.h"
#include "support/CaseRows.h"
#include "support/RecordedBoxes.h"

namespace tq {
namespace {

using test::MemoryClipboard;

class WindowClipboardTest : public test::WindowFixture {
protected:
    void SetUp() override {
        // Messages go into shown_ instead of onto the screen, so a test can compare exactly which
        // ones appeared.
        window_.SetMessageBoxes(std::make_unique<test::RecordedBoxes>(shown_));
        placement_.Resize(400, 300);
    }
    // The caret in the text of `formula` at `charIndex`, `characters` of it
    // selected from there.
    void Select(std::int32_t formula, std::int32_t charIndex, std::int32_t characters) {
        // The selection grows by one element a step, starting at the caret. With `characters` 0
        // the caret is placed and nothing is selected. A failed assertion leaves this helper only,
        // not the test that called it.
        PlaceCaret(formula, CARET_IN_TEXT, charIndex);
        for (std::int32_t i = 0; i < characters; ++i)
            ASSERT_TRUE(caret_.SelectNextElement());
    }
    void Relayout() {
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            Formula(i).Relayout(RelayoutReason::Layout);
    }
    // A body of the texts as whole formulas (or, with `partOfOne`, the one
    // text as a part), written from formulas built here.
    std::vector<std::uint8_t> Body(std::initializer_list<std::u16string_view> texts,
                                   bool partOfOne = false, std::int32_t sizeLevel = 0) {
        std::vector<std::unique_ptr<CFormulaTree>> made;
        // Holds plain pointers into `made`, which must therefore live until the body has been
        // written.
        std::vector<const CFormulaTree*> list;
        for (std::u16string_view text : texts) {
            // These trees name the window but are never appended to it, so the document under test
            // does not change. All of them carry key 0.
            made.push_back(std::make_unique<CFormulaTree>(&window_, std::int32_t{0}));
            FillWithLevel(*made.back(), text, sizeLevel);
            list.push_back(made.back().get());
        }
        auto body = WriteClipboardBody(list, partOfOne);
        for (auto& tree : made)
            tree->SetVisible(0);
        return body;
    }
    static void FillWithLevel(CFormulaTree& tree, std::u16string_view text, std::int32_t level) {
        CFormulaNode* root = tree.CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        // Whatever the new root's row holds is removed first, so that the text node stands there
        // alone.
        row.DeleteAll();
        auto node = tree.CreateNode(root, NODE_TYPE_EDIT_STRING, level);
        node->SetText(std::u16string(text));
        row.Append(std::move(node));
    }
    void Offer(std::vector<std::uint8_t> body) {
        // Emptied first, so that the paste finds this one format and nothing left over from an
        // earlier case.
        clipboard_.held = {};
        clipboard_.held.formulas = std::move(body);
    }
    void OfferText(std::u16string text) {
        clipboard_.held = {};
        clipboard_.held.text = std::move(text);
    }

    // Members are built in the order they are declared: the input takes the placement, and the
    // commands take both. Reordering them would hand out references to objects that are not built
    // yet.
    FormulaPlacement placement_{window_};
    WindowInput input_{window_, placement_};
    WindowClipboard commands_{window_, placement_, input_};
    MemoryClipboard clipboard_;
    std::vector<std::int32_t> shown_;
};

struct LinesRow {
    std::u16string text;
    std::vector<std::u16string> lines;
};
// An ending after the last text opens one more, empty line: "a\n" gives "a" and "". An empty text
// is still one empty line. Tab, vertical tab and form feed are dropped, while the control
// character 1 stays.
const LinesRow kLinesRows[] = {
    {u"", {u""}},
    {u"a\r\nb", {u"a", u"b"}},
    {u"a\nb", {u"a", u"b"}},
    {u"1\r2", {u"1\r2"}},
    {u"a\n", {u"a", u""}},
    {u"a\r\n\r\nb", {u"a", u"", u"b"}},
    {u"a\r", {u"a\r"}},
    {u"\ta\vb\fc\x01", {u"abc\x01"}},
};

// SplitLines is called without an object, so these cases need no window and skip the window
// fixture.
class WindowClipboardLinesTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(WindowClipboardLinesTest,
       LineFeedsAndCarriageReturnLineFeedsEndLinesALoneCarriageReturnStays) {
    const LinesRow& row = kLinesRows[GetParam()];
    EXPECT_EQ(WindowClipboard::SplitLines(row.text), row.lines);
}

INSTANTIATE_TEST_SUITE_P(Texts, WindowClipboardLinesTest, test::Rows(kLinesRows),
                         test::RowNames(kLinesRows, [](const LinesRow& row) { return row.text; }));

TEST_F(WindowClipboardTest, ACopyWritesWholeFormulasOrAPartWithItsDisplayText) {
    Document({u"a", u"b", u"c"});
    Relayout();
    PlaceCaret(1, CARET_IN_TEXT, 0);
    ASSERT_TRUE(caret_.SelectAll());
    auto copied = commands_.CopySelection();
    ASSERT_TRUE(copied);
    EXPECT_EQ(ReadClipboardCount(copied->formulas), 3);
    // One line feed stands between formulas and none follows the last.
    EXPECT_EQ(copied->text, u"a\nb\nc");
    // The comparison formulas all have key 0, so the copied bytes must not depend on the keys the
    // formulas have in the document.
    EXPECT_EQ(copied->formulas, Body({u"a", u"b", u"c"}));

    caret_.ClearSelection();
    // Zero characters: the caret stands in the first formula with no selection to copy.
    Select(0, 1, 0);
    EXPECT_FALSE(commands_.CanCopy()) << "nothing selected";
    EXPECT_FALSE(commands_.CopySelection());
}

TEST_F(WindowClipboardTest, OneWholeFormulaIsCountedOne) {
    Document({u"xy"});
    Relayout();
    PlaceCaret(0, CARET_IN_TEXT, 1);
    ASSERT_TRUE(caret_.SelectAll());
    auto copied = commands_.CopySelection();
    ASSERT_TRUE(copied);
    // A formula selected from end to end counts as 1; a count of 0 marks a part of a formula, as
    // the next test shows.
    EXPECT_EQ(ReadClipboardCount(copied->formulas), 1);
    EXPECT_EQ(copied->text, u"xy");
}

TEST_F(WindowClipboardTest, CharactersOfATextAreOnePartAtTheirNodesSizeLevel) {
    Document({u"abc"});
    // A level other than 0 is needed here, since a copy that lost the level would otherwise still
    // match the expected bytes.
    Text(0)->SetSizeLevel(1);
    Relayout();
    // From index 1, two characters on: "bc" out of "abc".
    Select(0, 1, 2);
    auto copied = commands_.CopySelection();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text, u"bc");
    EXPECT_EQ(ReadClipboardCount(copied->formulas), 0);
    EXPECT_EQ(copied->formulas, Body({u"bc"}, true, 1)) << "exact bytes";
}

TEST_F(WindowClipboardTest, ACopyChangesNothingAndAFailedOneLeavesTheClipboard) {
    Document({u"abc", u"d"});
    Relayout();
    // Stands for what the user had on the clipboard before; a failed copy must leave this text and
    // add no formulas.
    clipboard_.held.text = u"hello";
    PlaceCaret(0, CARET_IN_TEXT, 1);
    EXPECT_FALSE(commands_.Copy(clipboard_)) << "nothing selected";
    EXPECT_EQ(clipboard_.held.text, u"hello");
    EXPECT_FALSE(clipboard_.held.formulas);

    Select(0, 0, 2);
    // The selection is now one that could be copied, so the fault alone makes this copy fail. Copy
    // has to catch the exception and return false, and may fill the clipboard only once the body
    // has been written.
    commands_.SetWriteFault([] { throw std::runtime_error("disk full"); });
    EXPECT_FALSE(commands_.Copy(clipboard_));
    EXPECT_EQ(clipboard_.held.text, u"hello");
    EXPECT_FALSE(clipboard_.held.formulas);

    commands_.SetWriteFault({});
    // Groups, rectangle, dirty flag and texts are noted or compared around the copy, because
    // copying must neither add an undo step nor touch a formula.
    const std::int32_t groups = window_.GetHistory().GetGroupCount();
    ASSERT_TRUE(caret_.SelectAll());
    const NodeRect before = Formula(0).GetRect();
    const bool dirty = Formula(0).IsDirty();
    EXPECT_TRUE(commands_.Copy(clipboard_));
    EXPECT_EQ(clipboard_.held.text, u"abc\nd");
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"abc", u"d"}));
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups);
    EXPECT_EQ(Formula(0).GetRect(), before);
    EXPECT_EQ(Formula(0).IsDirty(), dirty);
    EXPECT_EQ(caret_.GetFormulaSelectionCount(), -2) << "the selection stays";
}

TEST_F(WindowClipboardTest, WithAutomaticCalculationOffCopiedFormulasKeepTheirResults) {
    services_.settings->AutoCalc = 1;
    test::AppendStructure(window_, NODE_TYPE_EQUATION, {u"2+3"});
    // The cast to a reference throws if the window has another kind of engine, which ends the test
    // here instead of using a wrong pointer later.
    auto& engine = dynamic_cast<CCalcEngine&>(window_.GetEngine());
    window_.RelayoutFrom(0, RelayoutReason::Calculate);
    // The formulas are announced first, then the queue is evaluated here on the test's thread
    // until nothing is left in it.
    engine.AnnounceFormulas(Keys());
    while (engine.EvaluateFrontOfQueue()) {
    }
    // A second layout brings the stored result into the equation; the first one ran before there
    // was any.
    window_.RelayoutFrom(0, RelayoutReason::StoredResult);
    const auto* equation =
        static_cast<const CEquationFormulaNode*>(Formula(0).FindNodeOfType(NODE_TYPE_EQUATION));
    ASSERT_NE(equation, nullptr);
    // A result is found by the formula's key together with the id of the node that shows it, not
    // by the formula alone.
    const ExpressionKey key{Formula(0).GetKey(), equation->GetResult(0)->GetNodeId()};
    AutoExpression result;
    ASSERT_TRUE(engine.GetAutoResult(key, result));
    const std::u16string shown = Texts().front();
    ASSERT_NE(shown.find(u'5'), std::u16string::npos) << "the result shows";

    // Switched off only now, when the result exists, so that a copy that withdrew it would be
    // noticed both in the engine and in the text shown.
    services_.settings->AutoCalc = 0;
    caret_.SetCurrentStop(caret_.GetStopList(Formula(0).GetKey()).GetAt(0));
    ASSERT_TRUE(caret_.SelectAll());
    EXPECT_TRUE(commands_.Copy(clipboard_));
    EXPECT_TRUE(engine.GetAutoResult(key, result)) << "nothing withdrawn";
    EXPECT_EQ(Texts().front(), shown);
}

TEST_F(WindowClipboardTest, PastedFormulasGoBeforeTheCaretsFormulaAsOneUndoStep) {
    Document({u"x", u"y"});
    Relayout();
    Offer(Body({u"a", u"b", u"c"}));
    // The caret stands in "y", at index 1, so the pasted formulas land between "x" and "y".
    PlaceCaret(1, CARET_IN_TEXT, 1);
    const std::int32_t groups = window_.GetHistory().GetGroupCount();
    EXPECT_TRUE(commands_.CanPaste(clipboard_));
    EXPECT_TRUE(commands_.Paste(clipboard_));
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"x", u"a", u"b", u"c", u"y"}));
    // Three formulas went in, yet the history grew by one group, and a single undo takes all three
    // out.
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups + 1);
    EXPECT_TRUE(shown_.empty());
    // The body was written from trees that all had key 0, so distinct keys here must have been
    // given out by the paste.
    const auto keys = Keys();
    EXPECT_EQ(std::set<std::int32_t>(keys.begin(), keys.end()).size(), keys.size())
        << "every pasted formula has a key of its own";
    EXPECT_TRUE(window_.GetHistory().Undo());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"x", u"y"}));
}

TEST_F(WindowClipboardTest, PastedFormulasAreFreeToEditWholeOrInPart) {
    for (const bool partOfOne : {false, true}) {
        SCOPED_TRACE(partOfOne);
        // Document adds to what the window already holds, as "z" below shows by landing at index
        // 2. Without clearing, the second round would start with the formulas of the first.
        window_.ClearDocument();
        Document({u"p", u"q"});
        Relayout();
        // A locked formula, as a document may hold one.
        Document({u"z"});
        Text(2)->SetEditable(false);
        Text(2)->SetDeletable(false);
        Text(2)->SetCopyable(false);
        // Written directly and not through the copy command, so the test does not depend on
        // whether a locked formula can be copied.
        Offer(WriteClipboardBody(std::vector<const CFormulaTree*>{&Formula(2)}, partOfOne));
        // With the original gone, a "z" found later can only have come from the paste.
        window_.RemoveFormulaAt(2)->SetVisible(0);
        PlaceCaret(1, CARET_BEFORE);
        ASSERT_TRUE(commands_.Paste(clipboard_));
        bool found = false;
        // A whole formula arrives as one of its own, a part inside an existing row, so the nodes
        // of all formulas are searched. `found` keeps the test from passing when no "z" is there
        // to check.
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i) {
            const NodeRow& row = *Formula(i).GetRoot()->GetRows().GetAt(0);
            for (std::int32_t j = 0; j < row.GetCount(); ++j) {
                const CFormulaNode* node = row.GetAt(j);
                if (node->GetText() != u"z")
                    continue;
                found = true;
                EXPECT_TRUE(node->IsEditable());
                EXPECT_TRUE(node->IsDeletable());
                EXPECT_TRUE(node->IsCopyable());
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(WindowClipboardTest, StructuresPastedIntoAFormulaTakeIdsItDoesNotHold) {
    // A part whose formula counted its ids no further than its nodes go:
    // n! - |m|, each structure with a child.
    const std::vector<std::uint8_t> body = {
        0x16, 0x00, 0x00, 0x00, 0x73, 0x65, 0x72, 0x69, 0x61, 0x6C, 0x69, 0x7A, 0x61, 0x74, 0x69,
        0x6F, 0x6E, 0x3A, 0x3A, 0x61, 0x72, 0x63, 0x68, 0x69, 0x76, 0x65, 0x05, 0x04, 0x04, 0x04,
        0x08, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x16, 0x00, 0x01, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x14, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x6E, 0x00, 0x00, 0x01, 0x01, 0x04,
        0x00, 0x00, 0x00, 0x66, 0x00, 0x61, 0x00, 0x63, 0x00, 0x74, 0x00, 0x01, 0x01, 0x08, 0x00,
        0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x01, 0x01, 0x1B, 0x00,
        0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x14, 0x00, 0x07, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x6D, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
        0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
    Document({u"ab", u"c"});
    Relayout();
    Offer(body);
    // The caret is inside a formula that already has nodes with ids, so ids taken unchanged from
    // the body could collide with them.
    PlaceCaret(1, CARET_IN_TEXT, 1);
    ASSERT_TRUE(commands_.Paste(clipboard_));
    EXPECT_TRUE(Formula(1).CheckShape().IsSound()) << "every id once";
    EXPECT_TRUE(window_.GetHistory().Undo());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ab", u"c"}));
}

TEST_F(WindowClipboardTest, APasteThatClosesAnOpenBracketUndoesToTheFormulaAsItWas) {
    // Pasted inside an unclosed bracket, the text closes it and opens
    // another: the layout moves what followed the caret out of the bracket
    // the paste went into, so the undo must put back more than that bracket,
    // or what moved would stand in the formula twice.
    auto tree = std::make_unique<CFormulaTree>(&window_, false);
    ASSERT_EQ(tree->SetFromText(u"(ab"), 0);
    window_.AppendFormula(std::move(tree));
    Relayout();
    CFormulaNode* text = Formula(0).FindNodeOfType(NODE_TYPE_EDIT_STRING);
    ASSERT_NE(text, nullptr);
    // After the first character of the bracket's text. Read as plain text, "(ab" with "x)(y" put
    // in there becomes "(ax)(yb", so "b" ends up in the second bracket.
    caret_.PlaceAtNode(text, false, CARET_IN_TEXT, 1, 0);
    const std::vector<std::u16string> before = Texts();
    OfferText(u"x)(y");
    ASSERT_TRUE(commands_.Paste(clipboard_));
    // Taken from the window and not spelled out, because the redo only has to give the same result
    // as the paste did.
    const std::vector<std::u16string> pasted = Texts();
    CCommandHistory& history = window_.GetHistory();
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Texts(), before);
    EXPECT_TRUE(Formula(0).CheckShape().IsSound());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Texts(), pasted);
}

TEST_F(WindowClipboardTest, APasteBesideASumsLowerLimitInsertsNothing) {
    // The lower limit's row holds its one assignment: text pasted before it
    // would stand beside it and leave a sum of the wrong shape.
    Document({u""});
    Relayout();
    PlaceCaret(0, CARET_BEFORE);
    constexpr auto kInsertSum = static_cast<WindowCommand>(34314);
    ASSERT_TRUE(input_.RunCommand(kInsertSum));
    CFormulaNode* sum = Formula(0).FindNodeOfType(NODE_TYPE_SUM);
    ASSERT_NE(sum, nullptr);
    // The first row of the sum holds the lower limit. The type is asserted next, since the rest of
    // the test means nothing beside another node.
    CFormulaNode* limit = sum->GetRows().GetAt(0)->GetAt(0);
    ASSERT_EQ(limit->GetType(), NODE_TYPE_ASSIGNMENT);
    const std::vector<std::u16string> before = Texts();
    const std::int32_t groups = window_.GetHistory().GetGroupCount();
    // Even an empty text must be refused here, as inserting an empty node would also put a second
    // item beside the assignment.
    for (std::u16string text : {u"", u"x"}) {
        // The caret is placed again for each text, so the second case does not rely on where the
        // first attempt left it.
        caret_.PlaceAtNode(limit, false, CARET_BEFORE, -1, 0);
        ASSERT_NE(caret_.GetCurrentStop(), nullptr);
        OfferText(text);
        EXPECT_FALSE(commands_.Paste(clipboard_));
        EXPECT_EQ(Texts(), before);
        EXPECT_TRUE(Formula(0).CheckShape().IsSound());
        EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups);
    }
}

TEST_F(WindowClipboardTest, PastesRedoneInTurnFindWhatTheOnesBeforeMade) {
    // The second paste stands at nodes the first one made inside the
    // formula: redone, the first must make them with the same ids.
    Document({u"x"});
    Relayout();
    PlaceCaret(0, CARET_IN_TEXT, 1);
    OfferText(u"ab");
    ASSERT_TRUE(commands_.Paste(clipboard_));
    OfferText(u"p\nq");
    ASSERT_TRUE(commands_.Paste(clipboard_));
    const std::vector<std::u16string> pasted = Texts();
    CCommandHistory& history = window_.GetHistory();
    // Undone from the last paste back to the first, then redone in the order they were made. The
    // second redo needs the nodes that the first one has just put back.
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"x"}));
    EXPECT_TRUE(history.Redo());
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(Texts(), pasted);
}

TEST_F(WindowClipboardTest, ACraftedBodyShowsItsMessageAndInsertsNothing) {
    // An archive without content is just its header, so its size is the offset at which the count
    // of formulas begins.
    const std::size_t countAt = ArchiveOutput().Bytes().size();
    const auto withCount = [&](std::vector<std::uint8_t> body, std::int32_t count) {
        // The count is stored in four bytes, lowest first: 3 becomes 03 00 00 00. Converting to
        // unsigned before the shift makes -1 four bytes of FF.
        for (int i = 0; i < 4; ++i)
            body[countAt + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i));
        return body;
    };
    const std::vector<std::uint8_t> two = Body({u"a", u"b"});
    // All rows but the empty one start from a readable body of two formulas. A count that is too
    // small leaves bytes over, one that is too large runs past the end, and dropping the first
    // byte shifts all that follow.
    const struct {
        const char* what;
        std::vector<std::uint8_t> body;
    } rows[] = {
        {"K = -1", withCount(two, -1)},
        {"K = 0x7FFFFFFF", withCount(two, 0x7FFFFFFF)},
        {"K = 0 with two formulas", withCount(two, 0)},
        {"K = 3 with two formulas", withCount(two, 3)},
        {"cut short", std::vector<std::uint8_t>(two.begin(), two.end() - 3)},
        {"no header", std::vector<std::uint8_t>(two.begin() + 1, two.end())},
        {"empty", {}},
    };
    Document({u"x"});
    Relayout();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        shown_.clear();
        // The empty body is still offered as formulas, so it must be reported as unreadable and
        // not pass for a clipboard with nothing on it.
        Offer(row.body);
        PlaceCaret(0, CARET_IN_TEXT, 1);
        const std::int32_t groups = window_.GetHistory().GetGroupCount();
        EXPECT_FALSE(commands_.Paste(clipboard_));
        // Comparing the whole list checks that one message appeared, not several. The list is
        // cleared for each row for this reason.
        EXPECT_EQ(shown_, std::vector<std::int32_t>{WindowClipboard::kUnreadableText});
        EXPECT_EQ(Texts(), std::vector<std::u16string>{u"x"});
        EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups);
    }
}

struct TextPasteRow {
    std::u16string text;
    std::vector<std::u16string> formulas;
};
// The caret stands before "x", so whole lines become formulas in front of it. A lone carriage
// return ends no line, which makes "1\r2" a single line that goes into "x" itself.
const TextPasteRow kTextPasteRows[] = {
    {u"a\r\nb", {u"a", u"b", u"x"}},
    {u"a\nb", {u"a", u"b", u"x"}},
    {u"1\r2", {u"x"}},
};

class TextPasteTest : public WindowClipboardTest,
                      public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TextPasteTest, TextPastesOneFormulaALine) {
    const TextPasteRow& row = kTextPasteRows[GetParam()];
    SCOPED_TRACE(std::string(row.text.begin(), row.text.end()));
    window_.ClearDocument();
    Document({u"x"});
    Relayout();
    OfferText(row.text);
    PlaceCaret(0, CARET_BEFORE);
    EXPECT_TRUE(commands_.Paste(clipboard_));
    EXPECT_TRUE(shown_.empty());
    // For a single line only the number of formulas is checked; the row's text is not compared, as
    // the line has become part of that formula.
    if (row.formulas.size() > 1)
        EXPECT_EQ(Texts(), row.formulas);
    else
        EXPECT_EQ(window_.GetFormulaCount(), 1) << "one line went into the formula";
}

INSTANTIATE_TEST_SUITE_P(Lines, TextPasteTest, test::Rows(kTextPasteRows),
                         test::RowNames(kTextPasteRows,
                                        [](const TextPasteRow& row) { return row.text; }));

TEST_F(WindowClipboardTest, OneLineIntoFreeTextGoesIntoIt) {
    window_.AppendFormula(test::OneTextFormula(&window_, u"ab", NODE_TYPE_TEXT_STRING));
    Relayout();
    OfferText(u"x + 1");
    PlaceCaret(0, CARET_IN_TEXT, 1);
    EXPECT_TRUE(commands_.Paste(clipboard_));
    // Free text takes the line character by character, spaces included, between "a" and "b". It is
    // not read as a sum.
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"ax + 1b"});
}

TEST_F(WindowClipboardTest, ALineThatDoesNotConvertOrTooManyLinesInsertNothing) {
    // In the first row the line "1" would convert by itself, but the failure of the second line
    // must keep it out too. The second row has 100,001 lines, since the text after the last line
    // feed counts as one.
    const struct {
        const char* what;
        std::u16string text;
        std::int32_t message;
    } rows[] = {
        {"1,000 nested brackets",
         u"1\n" + std::u16string(1000, u'(') + u"1" + std::u16string(1000, u')'),
         err::kLineTooDeep},
        {"100,000 lines", std::u16string(100000, u'\n'), WindowClipboard::kNoRoomText},
    };
    Document({u"x"});
    Relayout();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        shown_.clear();
        OfferText(row.text);
        PlaceCaret(0, CARET_BEFORE);
        const std::int32_t groups = window_.GetHistory().GetGroupCount();
        EXPECT_FALSE(commands_.Paste(clipboard_));
        // One message for the whole paste, however many lines the text has.
        EXPECT_EQ(shown_, std::vector<std::int32_t>{row.message});
        EXPECT_EQ(Texts(), std::vector<std::u16string>{u"x"});
        EXPECT_EQ(window_.GetHistory().GetGroupCount(), groups);
    }
}

TEST_F(WindowClipboardTest, APartTooDeepForWhereTheCaretStandsInsertsNothing) {
    // Brackets as deep as one line may nest, the caret at their innermost.
    std::u16string line;
    std::int32_t depth = 0;
    // The depth grows by 10 until a line no longer converts, and the last one that did is kept.
    // The limit is found by trial, so the test does not repeat its value; the depth kept can lie
    // up to 9 below it.
    for (std::int32_t n = 10; n < 400; n += 10) {
        auto probe = std::make_unique<CFormulaTree>(&window_, std::int32_t{0});
        const std::u16string nested = std::u16string(static_cast<std::size_t>(n), u'(') + u"1" +
                                      std::u16string(static_cast<std::size_t>(n), u')');
        if (probe->SetFromText(nested) != 0)
            break;
        probe->SetVisible(0);
        line = nested;
        depth = n;
    }
    ASSERT_GT(depth, 10);
    auto tree = std::make_unique<CFormulaTree>(&window_, false);
    ASSERT_EQ(tree->SetFromText(line), 0);
    CFormulaTree& formula = *tree;
    window_.AppendFormula(std::move(tree));
    Relayout();
    CaretStopList& stops = caret_.GetStopList(formula.GetKey());
    // The deepest stop is the one whose node has the longest chain of parents up to the root.
    // Among equals the first is kept, because only a greater count replaces it.
    CaretStop* deepest = nullptr;
    std::int32_t most = -1;
    for (std::int32_t i = 0; i < stops.GetCount(); ++i) {
        std::int32_t above = 0;
        for (const CFormulaNode* a = stops.GetAt(i)->GetNode(); a; a = a->GetParent())
            ++above;
        if (above > most) {
            most = above;
            deepest = stops.GetAt(i);
        }
    }
    ASSERT_NE(deepest, nullptr);
    caret_.SetCurrentStop(deepest);
    // The line converts by itself, as the probe showed. Placed inside brackets already nested as
    // deep, it would double the nesting, hence a message other than the one for a line that is too
    // deep.
    OfferText(line);
    const std::u16string before = Texts().front();
    EXPECT_FALSE(commands_.Paste(clipboard_));
    EXPECT_EQ(shown_, std::vector<std::int32_t>{WindowClipboard::kTooDeepText});
    EXPECT_EQ(Texts().front(), before);
    // The formula was appended directly and not by a command, so the history is still empty and
    // must stay so.
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), 0);
}

TEST_F(WindowClipboardTest, ControlCharactersAndAMegabyteLineNeverBreakAPaste) {
    Document({u"x"});
    Relayout();
    std::u16string text(1 << 20, u'1');
    // Puts the control characters 0 to 31 at every seventh place, from index 0 to 217. The line
    // feed falls at 70 and the carriage return at 91, so the text splits into a short line and one
    // of nearly a megabyte.
    for (char16_t c = 0; c < 0x20; ++c)
        text[static_cast<std::size_t>(c) * 7] = c;
    OfferText(text);
    PlaceCaret(0, CARET_BEFORE);
    // The result is left unchecked, because the paste may be taken or refused. What counts is that
    // the formulas are sound afterwards.
    commands_.Paste(clipboard_);
    EXPECT_GE(window_.GetFormulaCount(), 1);
    for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
        EXPECT_TRUE(Formula(i).CheckShape().IsSound());
}

TEST_F(WindowClipboardTest, AnImageAloneBecomesAPictureAndNothingUsableChangesNothing) {
    Document({u"x"});
    Relayout();
    PlaceCaret(0, CARET_BEFORE);
    EXPECT_FALSE(commands_.CanPaste(clipboard_)) << "an empty clipboard";
    EXPECT_FALSE(commands_.Paste(clipboard_));
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), 0);

    // One pixel over the permitted width and without any pixel data.
    clipboard_.held.image = ArgbImage{WindowClipboard::kMaxPictureSide + 1, 1, {}};
    EXPECT_FALSE(commands_.Paste(clipboard_)) << "too wide for a picture";
    EXPECT_EQ(window_.GetHistory().GetGroupCount(), 0);

    // Two by three makes six pixels, one 32-bit value each.
    clipboard_.held.image = ArgbImage{2, 3, std::vector<std::uint32_t>(6, 0xFF00FF00)};
    EXPECT_TRUE(commands_.Paste(clipboard_));
    EXPECT_NE(Formula(0).FindNodeOfType(NODE_TYPE_PICTURE), nullptr);
}

TEST_F(WindowClipboardTest, ACutDeletesWhatItCopiedAsOneUndoStep) {
    Document({u"abc"});
    Relayout();
    Select(0, 1, 1);
    EXPECT_TRUE(commands_.CanCut());
    EXPECT_TRUE(commands_.Cut(clipboard_));
    EXPECT_EQ(clipboard_.held.text, u"b");
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"ac"});
    // The cut copies and deletes, but a single undo brings "b" back; the copy adds no step of its
    // own.
    EXPECT_TRUE(window_.GetHistory().Undo());
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"abc"});
}

TEST_F(WindowClipboardTest, KeysForAPasteAreDistinctAfterTheCounterRanOut) {
    Document({u"a", u"b"});
    // With the counter at the last key, new ones cannot come from counting on and must be found
    // among the free keys.
    window_.ContinueKeysAfter(kLastDocumentKey);
    const std::vector<std::int32_t> held = Keys();
    const std::vector<std::int32_t> keys = window_.NewFormulaKeys(3);
    ASSERT_EQ(keys.size(), 3u);
    std::set<std::int32_t> all(held.begin(), held.end());
    all.insert(keys.begin(), keys.end());
    // Two keys held and three new ones; fewer than five in the set would mean that one was given
    // out twice.
    EXPECT_EQ(all.size(), 5u);
    // Two keys are taken, so this many more do not fit. The answer is an empty list, not as many
    // keys as there is room for.
    EXPECT_TRUE(window_.NewFormulaKeys(kLastDocumentKey - 1).empty())
        << "more than the document has room for";
    EXPECT_TRUE(window_.NewFormulaKeys(0).empty());
}

// The single formula's window: one formula under its own key.
class SingleClipboardTest : public test::WindowFixture {
protected:
    void SetUp() override {
        auto tree = std::make_unique<CFormulaTree>(&single_, kSingleFormulaKey);
        test::FillWithText(*tree, u"7");
        tree->Relayout(RelayoutReason::Layout);
        single_.AppendFormula(std::move(tree));
        placement_.Resize(300, 100);
        CFormulaCaret& caret = single_.GetCaret();
        // Index 1 is behind the "7", so what the tests paste without a selection follows that
        // digit.
        caret.PlaceAtNode(single_.GetFormula(0)->GetRoot()->GetRows().GetAt(0)->GetAt(0), false,
                          CARET_IN_TEXT, 1, 0);
        ASSERT_NE(caret.GetCurrentStop(), nullptr);
    }
    std::u16string Text() const {
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*single_.GetFormula(0)->GetRoot(), &text, &index);
        return text;
    }

    // A second window beside the fixture's own, which serves here only to build clipboard bodies.
    // It is created without a worker and must be declared before the members that refer to it.
    FormulaWindowState single_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone,
                               FormulaWindowKind::kSingleFormula};
    FormulaPlacement placement_{single_};
    WindowInput input_{single_, placement_};
    WindowClipboard commands_{single_, placement_, input_, WindowClipboard::Rules::kSingleFormula};
    MemoryClipboard clipboard_;
};

// A formula key and whether the single formula's window knows it.
constexpr std::pair<std::int32_t, bool> kKeyRows[] = {
    {kSingleFormulaKey, true}, {kPreviewKey, true}, {2, false},
    {0x10000, false},          {0, false},          {-1, false},
};

class SingleKeysTest : public SingleClipboardTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SingleKeysTest, TheEngineFindsOnlyTheSingleFormulaAndItsPreview) {
    const auto& [key, known] = kKeyRows[GetParam()];
    // A value that no lookup should return: for an unknown key the position must be left as it
    // was, and -99 shows that nothing was written.
    std::int32_t position = -99;
    EXPECT_EQ(single_.GetFormulaIndex(key, position), known) << key;
    // Both known keys, the formula's and its preview's, lead to the same position.
    EXPECT_EQ(position, known ? FormulaWindowState::kSinglePosition : -99) << key;
}

INSTANTIATE_TEST_SUITE_P(Keys, SingleKeysTest, test::Rows(kKeyRows),
                         test::RowNames(kKeyRows, [](const std::pair<std::int32_t, bool>& row) {
                             return "key " + std::to_string(row.first);
                         }));

TEST_F(SingleClipboardTest, TwoLinesOfTextInsertTheFirst) {
    // The second line is dropped and does not become another formula, as it would in a document
    // window.
    clipboard_.held.text = u"+1\r\n+2";
    EXPECT_TRUE(commands_.Paste(clipboard_));
    ASSERT_EQ(single_.GetFormulaCount(), 1);
    EXPECT_EQ(Text(), u"7+1") << "the line read as the sign and the number";
}

TEST_F(SingleClipboardTest, APasteOverTheWholeFormulaKeepsItsKey) {
    ASSERT_TRUE(single_.GetCaret().SelectAll());
    clipboard_.held.text = u"2+3=";
    EXPECT_TRUE(commands_.Paste(clipboard_));
    ASSERT_EQ(single_.GetFormulaCount(), 1);
    EXPECT_EQ(single_.GetFormula(0)->GetKey(), kSingleFormulaKey);
    // Six characters are compared, up to the space after the equals sign, so whatever the equation
    // shows as its result does not matter.
    EXPECT_EQ(Text().substr(0, 6), u"2+3 = ");
}

TEST_F(SingleClipboardTest, TheOwnFormatInsertsTheBodysContent) {
    // The trees are made on the fixture's window, so the single formula's window gets the content
    // through the bytes alone. As above, they must live until the body is written.
    const auto body = [&](std::initializer_list<std::u16string_view> texts, bool part) {
        std::vector<std::unique_ptr<CFormulaTree>> made;
        std::vector<const CFormulaTree*> list;
        for (std::u16string_view text : texts) {
            made.push_back(test::OneTextFormula(&window_, text));
            list.push_back(made.back().get());
        }
        auto bytes = WriteClipboardBody(list, part);
        for (auto& tree : made)
            tree->SetVisible(0);
        return bytes;
    };
    clipboard_.held.formulas = body({u"ab"}, true);
    EXPECT_TRUE(commands_.Paste(clipboard_));
    // Pasted behind the "7", the part shows up as a factor, with a multiplication sign between.
    EXPECT_EQ(Text(), u"7*ab");

    ASSERT_TRUE(single_.GetCaret().SelectAll());
    // Two whole formulas over a full selection: the first replaces the content, the second is left
    // out, and the formula's key stays.
    clipboard_.held.formulas = body({u"p", u"q"}, false);
    EXPECT_TRUE(commands_.Paste(clipboard_));
    ASSERT_EQ(single_.GetFormulaCount(), 1);
    EXPECT_EQ(Text(), u"p") << "the first formula's content";
    EXPECT_EQ(single_.GetFormula(0)->GetKey(), kSingleFormulaKey);

    clipboard_.held = {};
    // A complete picture of one pixel with no other format beside it, so the refusal comes from
    // this window's rules and not from a bad image.
    clipboard_.held.image = ArgbImage{1, 1, {0xFF000000}};
    EXPECT_FALSE(commands_.CanPaste(clipboard_)) << "no pictures here";
}

}  // namespace
}  // namespace tq
