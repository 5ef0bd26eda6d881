/*
 * Checks how the caret moves and how a selection grows, shrinks, is saved and is restored in a
 * window's document. The tests place the caret, call its methods and compare results that must
 * agree: the current stop, the selection counts and the selected marks on the nodes. A positive
 * count of characters or formulas means that the selection lies after the caret, a negative one
 * before it. CaretRowTest adds a row of three elements, so that moves into and out of a fraction
 * can be told apart from moves along the row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/WindowFixture.h"

namespace tq {
namespace {

using test::WindowFixture;

class CaretSelectionTest : public WindowFixture {
protected:
    // The three selection counts: characters, elements, formulas.
    struct Counts {
        std::int32_t characters;
        std::int32_t elements;
        std::int32_t formulas;
        bool operator==(const Counts&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Counts& c) {
            return out << "{" << c.characters << ", " << c.elements << ", " << c.formulas << "}";
        }
    };
    Counts Now() const {
        return {caret_.GetTextSelectionCount(), caret_.GetSelectedCount(),
                caret_.GetFormulaSelectionCount()};
    }
    // Whose roots are marked selected, by document index.
    std::vector<std::int32_t> MarkedFormulas() const {
        // Reads the marks on the root nodes, not the caret's own counts, so a count that changed
        // without its marks shows up.
        std::vector<std::int32_t> marked;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            if (Formula(i).GetRoot()->IsSelected())
                marked.push_back(i);
        return marked;
    }
};

TEST_F(CaretSelectionTest, GrowingTheSelectionTakesTheTextTheRowThenWholeFormulas) {
    Document({u"a", u"b", u"c", u"abc", u"d"});
    PlaceCaret(3, CARET_IN_TEXT, 1);
    // The steps build on one another, so their order matters. In the carets, kind 3 is a stop in a
    // text and 1 the stop before an element. Growing backward takes the 3 characters of "abc",
    // then its row, then formulas 2, 1 and 0. The formula count goes from 0 straight to 2, as the
    // starting formula is counted along with its first neighbour. Growing forward undoes this down
    // to 0 and then goes on below with -2.
    struct Step {
        std::function<std::int32_t()> press;
        std::int32_t result;
        Counts counts;
        CaretAt caret;
        std::vector<std::int32_t> marked;
    } steps[] = {
        {[&] { return caret_.GrowSelectionBackward(); }, 1, {3, 0, 0}, {3, 3, 0}, {}},
        {[&] { return caret_.GrowSelectionBackward(); }, 1, {0, 1, 0}, {3, 1, -1}, {}},
        {[&] { return caret_.GrowSelectionBackward(); }, 1, {0, 1, 2}, {2, 1, -1}, {2, 3}},
        {[&] { return caret_.GrowSelectionBackward(); }, 1, {0, 1, 3}, {1, 1, -1}, {1, 2, 3}},
        {[&] { return caret_.GrowSelectionBackward(); }, 1, {0, 1, 4}, {0, 1, -1}, {0, 1, 2, 3}},
        {[&] { return caret_.GrowSelectionBackward(); }, 0, {0, 1, 4}, {0, 1, -1}, {0, 1, 2, 3}},
        {[&] { return caret_.GrowSelectionForward(); }, 1, {0, 1, 3}, {1, 1, -1}, {1, 2, 3}},
        {[&] { return caret_.GrowSelectionForward(); }, 1, {0, 1, 2}, {2, 1, -1}, {2, 3}},
        {[&] { return caret_.GrowSelectionForward(); }, 1, {0, 1, 0}, {3, 1, -1}, {}},
        {[&] { return caret_.GrowSelectionForward(); }, 1, {0, 1, -2}, {4, 1, -1}, {3, 4}},
        {[&] { return caret_.GrowSelectionForward(); }, 0, {0, 1, -2}, {4, 1, -1}, {3, 4}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].press(), steps[i].result);
        EXPECT_EQ(Now(), steps[i].counts);
        EXPECT_EQ(Caret(), steps[i].caret);
        EXPECT_EQ(MarkedFormulas(), steps[i].marked);
    }
}

TEST_F(CaretSelectionTest, SelectingCharactersCountsFromTheCaret) {
    Document({u"abc"});
    PlaceCaret(0, CARET_IN_TEXT, 3);
    // Back from 3 to 2 and 1, then forward to 2: one character, from 2 to 3, stays selected.
    // Stepping back toward where the selection began gives characters up instead of taking new
    // ones.
    EXPECT_EQ(caret_.SelectPrevElement(), 1);
    EXPECT_EQ(caret_.SelectPrevElement(), 1);
    EXPECT_EQ(caret_.SelectNextElement(), 1);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 2}));
    EXPECT_EQ(caret_.GetTextSelectionCount(), 1);
    EXPECT_EQ(caret_.GetTextSelectionStart(), 2);
    EXPECT_EQ(caret_.GetTextSelectionEnd(), 3);
    PlaceCaret(0, CARET_IN_TEXT, 0);
    EXPECT_EQ(caret_.SelectPrevElement(), 0) << "before the row's first element";
    // The text and then its row can still be taken, although the caret already stands at 0. A
    // third step would need a formula above.
    EXPECT_EQ(caret_.GrowSelectionBackward(), 1);
    EXPECT_EQ(caret_.GrowSelectionBackward(), 1);
    EXPECT_EQ(caret_.GrowSelectionBackward(), 0) << "in the first formula";
}

TEST_F(CaretSelectionTest, SelectAllTakesEveryFormulaFromTheLast) {
    Document({u"a", u"b", u"c", u"d", u"e"});
    PlaceCaret(1, CARET_IN_TEXT, 1);
    EXPECT_EQ(caret_.SelectAll(), 1);
    // Negative because the caret goes to the last formula and the selection reaches up from there,
    // that formula included.
    EXPECT_EQ(caret_.GetFormulaSelectionCount(), -5);
    EXPECT_EQ(caret_.GetCurrentStop(), caret_.GetStopList(Formula(4).GetKey()).GetAt(0));
    EXPECT_EQ(caret_.GetFormulaSelectionFirst(), 0);
    EXPECT_EQ(caret_.GetFormulaSelectionLast(), 4);
    EXPECT_EQ(MarkedFormulas(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(caret_.IsWholeFormulaSelected());
    caret_.ClearSelection();
    EXPECT_TRUE(MarkedFormulas().empty());
    EXPECT_EQ(caret_.GetFormulaSelectionCount(), 0);
}

TEST_F(CaretSelectionTest, MovesBetweenFormulasAndAnnouncesTheCaretsFormula) {
    Document({u"ab", u"c"});
    PlaceCaret(0, CARET_IN_TEXT, 2);
    // Drops whatever placing the caret posted, so that the single message expected below is
    // MoveNext's.
    messages_.Take();
    EXPECT_EQ(caret_.MoveNext(), 1);
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_BEFORE, -1}));
    const std::vector<WindowMessage> posted = messages_.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, WM_CARET_FORMULA_CHANGED);
    // wParam carries the key of the formula the caret left, lParam the key of the one it entered.
    EXPECT_EQ(posted[0].wParam, static_cast<WParam>(Formula(0).GetKey()));
    EXPECT_EQ(posted[0].lParam, Formula(1).GetKey());
    EXPECT_EQ(caret_.MovePrev(), 1);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_AFTER, -1}));
    EXPECT_EQ(caret_.MoveLastFormula(), 1);
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_AFTER, -1})) << "the rightmost stop";
    EXPECT_EQ(caret_.MoveFirstFormula(), 1);
    EXPECT_EQ(caret_.IsAtFirstStop(), true);
    EXPECT_EQ(caret_.MovePrev(), 1);
    EXPECT_EQ(caret_.IsAtFirstStop(), true) << "nothing before the first formula";
}

TEST_F(CaretSelectionTest, SnapshotsPutTheCaretBackOrFallBack) {
    Document({u"ab", u"cd"});
    PlaceCaret(1, CARET_IN_TEXT, 1);
    caret_.SetTextSelection(-1);
    CaretSnapshot taken;
    caret_.TakeSnapshot(taken);
    EXPECT_EQ(taken.kind, CARET_IN_TEXT);
    EXPECT_EQ(taken.selectedCharacters, -1);

    // Moved away first, so that the return to formula 1 is the work of RestoreSnapshot.
    PlaceCaret(0, CARET_IN_TEXT, 0);
    caret_.RestoreSnapshot(taken);
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_IN_TEXT, 1}));
    EXPECT_EQ(caret_.GetTextSelectionCount(), -1);

    CaretSnapshot empty;
    caret_.RestoreSnapshot(empty);
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_IN_TEXT, 1})) << "kind 0 restores nothing";

    // The caret's node is deleted: the formula's last stop, nothing
    // selected.
    NodeRow& row = *Formula(1).GetRoot()->GetRows().GetAt(0);
    // Two more elements join the row so that it isn't empty once its first text is removed, and
    // the formula still has a last stop to fall back on.
    row.Append(Formula(1).CreateNode(Formula(1).GetRoot(), NODE_TYPE_PLUS, 0));
    row.Append(Formula(1).CreateNode(Formula(1).GetRoot(), NODE_TYPE_EDIT_STRING, 0));
    Formula(1).Relayout(RelayoutReason::Layout);
    CaretSnapshot ofText;
    // Filled in by hand while the text is still in the row. The text is removed right after, so
    // the node this snapshot names is gone by the time it is restored.
    ofText.Set(&Formula(1), Text(1), 1, -1, CARET_IN_TEXT, 1, 0);
    row.RemoveAt(0);
    Formula(1).Relayout(RelayoutReason::Layout);
    caret_.RestoreSnapshot(ofText);
    const CaretStopList& stops = caret_.GetStopList(Formula(1).GetKey());
    EXPECT_EQ(caret_.GetCurrentStop(), stops.GetAt(stops.GetCount() - 1));
    EXPECT_EQ(caret_.GetSelectedCount(), 0);
    EXPECT_EQ(caret_.GetTextSelectionCount(), 0);
    EXPECT_EQ(ofText.nodeId, caret_.GetCurrentStop()->GetNode()->GetNodeId()) << "rewritten";

    // Its formula left the document: nothing changes.
    PlaceCaret(0, CARET_IN_TEXT, 1);
    caret_.TakeSnapshot(taken);
    PlaceCaret(1, CARET_BEFORE);
    // The result of the removal is held in `kept` until the test ends. The other formula moves up
    // to index 0, so the expected {0, CARET_BEFORE} is the very stop the caret already had.
    auto kept = window_.RemoveFormulaAt(0);
    caret_.RestoreSnapshot(taken);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_BEFORE, -1}));
}

// A formula "ab + cd" whose middle element may be a fraction of x over y.
class CaretRowTest : public CaretSelectionTest {
protected:
    // Leaves the row as "ab", the middle element and "cd", which Element reads by index 0, 1 and
    // 2. A node handed to Append is moved into its row, so it is filled in before that.
    void BuildRow(FormulaNodeType middle) {
        Document({u"ab"});
        CFormulaTree& tree = Formula(0);
        CFormulaNode* root = tree.GetRoot();
        NodeRow& row = *root->GetRows().GetAt(0);
        auto node = tree.CreateNode(root, middle, 0);
        if (middle == NODE_TYPE_DIVISION) {
            for (std::int32_t r = 0; r < 2; ++r) {
                NodeRow& part = *node->GetRows().GetAt(r);
                // Emptied so that the part holds just the one text, whatever CreateNode put there.
                part.DeleteAll();
                auto text =
                    tree.CreateNode(node.get(), NODE_TYPE_EDIT_STRING, node->GetChildSizeLevel(r));
                text->SetText(r == 0 ? u"x" : u"y");
                part.Append(std::move(text));
            }
        }
        row.Append(std::move(node));
        auto last = tree.CreateNode(root, NODE_TYPE_EDIT_STRING, 0);
        last->SetText(u"cd");
        row.Append(std::move(last));
        // Comes after the last change to the row, so that the stops the tests look up cover the
        // new nodes.
        tree.Relayout(RelayoutReason::Layout);
    }
    CFormulaNode* Element(std::int32_t index) const {
        return Formula(0).GetRoot()->GetRows().GetAt(0)->GetAt(index);
    }
};

TEST_F(CaretRowTest, CharactersStaySelectedOnlyWhileTheCaretIsInTheirText) {
    BuildRow(NODE_TYPE_PLUS);
    caret_.PlaceAtNode(Element(2), false, CARET_IN_TEXT, 0, 0);
    EXPECT_EQ(caret_.GrowSelectionForward(), 1);
    EXPECT_EQ(caret_.GetTextSelectionCount(), 2);
    // The caret stood at the start of "cd", so the selection goes over to whole elements: the plus
    // and "cd" make 2, and the 2 characters are dropped.
    EXPECT_EQ(caret_.SelectPrevElement(), 1);
    EXPECT_EQ(caret_.GetCurrentStop(), caret_.FindStop(Element(1), CARET_BEFORE, -1));
    EXPECT_EQ(caret_.GetSelectedCount(), 2);
    EXPECT_EQ(caret_.GetTextSelectionCount(), 0) << "the caret left the text";
}

TEST_F(CaretRowTest, DraggingFromInsideAStructureSelectsFromTheStructure) {
    BuildRow(NODE_TYPE_DIVISION);
    const CFormulaNode* numerator = Element(1)->GetRows().GetAt(0)->GetAt(0);
    // The drag starts inside the numerator and ends in the outer row. The selection is counted in
    // that outer row, so its start rises to the fraction at index 1 and it runs to "cd" at index
    // 2.
    caret_.PlaceAtNode(const_cast<CFormulaNode*>(numerator), false, CARET_BEFORE, -1, 0);
    ASSERT_NE(caret_.GetCurrentStop(), nullptr);
    const CFormulaTree* only = &Formula(0);
    EXPECT_EQ(caret_.ExtendSelectionToPoint(
                  MiddleOf(*caret_.FindStop(Element(2), CARET_IN_TEXT, 1)), only, only),
              1);
    EXPECT_EQ(caret_.GetCurrentStop(), caret_.FindStop(Element(1), CARET_BEFORE, -1));
    EXPECT_EQ(caret_.GetSelectedCount(), 2) << "the fraction and the text after it";
    EXPECT_EQ(caret_.GetSelectionLast(), 2);
}

TEST_F(CaretRowTest, MovesByElementAndRowAroundAStructure) {
    BuildRow(NODE_TYPE_DIVISION);
    CFormulaNode* ab = Element(0);
    CFormulaNode* fraction = Element(1);
    CFormulaNode* cd = Element(2);
    CFormulaNode* x = fraction->GetRows().GetAt(0)->GetAt(0);
    // An index of -1 goes with the stops outside a text. In the table below, kind 1 is before an
    // element, 3 in its text and 4 after it.
    const auto at = [&](const CFormulaNode* node, std::int32_t kind, std::int32_t index = -1) {
        return caret_.FindStop(node, kind, index);
    };
    // Stops are looked up while the table is built, so the pointers hold only as long as no step
    // lays the formula out anew.
    struct Step {
        const char* what;
        CaretStop* from;
        std::function<std::int32_t()> move;
        CaretStop* to;
        std::int32_t selected;
    } steps[] = {
        {"row start in a numerator: before the fraction", at(x, 3, 1),
         [&] { return caret_.MoveRowStart(); }, at(fraction, 1), 0},
        {"row start before an element of the main row: the formula's start", at(fraction, 1),
         [&] { return caret_.MoveRowStart(); }, at(ab, 3, 0), 0},
        {"row end in a numerator: the end of its text", at(x, 3, 0),
         [&] { return caret_.MoveRowEnd(); }, at(x, 3, 1), 0},
        {"out of a text: before it", at(x, 3, 1), [&] { return caret_.MoveOut(); }, at(x, 1), 0},
        {"out from before a numerator's element: before the fraction", at(x, 1),
         [&] { return caret_.MoveOut(); }, at(fraction, 1), 0},
        {"next element", at(ab, 3, 1), [&] { return caret_.MoveNextElement(); }, at(fraction, 1),
         0},
        {"next element from the last: after it", at(cd, 1),
         [&] { return caret_.MoveNextElement(); }, at(cd, 4), 0},
        {"previous element", at(cd, 3, 0), [&] { return caret_.MovePrevElement(); },
         at(fraction, 1), 0},
        {"select the element before", at(cd, 1), [&] { return caret_.SelectPrevElement(); },
         at(fraction, 1), 2},
        {"select the last element from after it", at(cd, 4),
         [&] { return caret_.SelectPrevElement(); }, at(cd, 1), 1},
        {"formula start", at(cd, 3, 1), [&] { return caret_.MoveFormulaStart(); }, at(ab, 1), 0},
        {"formula end", at(x, 3, 0), [&] { return caret_.MoveFormulaEnd(); }, at(cd, 4), 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.from && step.to);
        // Unlike the steps of the growing test, these start afresh: clearing first keeps the
        // selected count of one step out of the next.
        caret_.ClearSelection();
        caret_.SetCurrentStop(step.from);
        EXPECT_EQ(step.move(), 1);
        EXPECT_EQ(caret_.GetCurrentStop(), step.to);
        EXPECT_EQ(caret_.GetSelectedCount(), step.selected);
    }

    caret_.ClearSelection();
    caret_.SetCurrentStop(at(cd, 1));
    // From before "cd" the first call selects the fraction and "cd", the second adds "ab".
    // Stepping forward gives "ab" up again, and its mark must go with it.
    caret_.SelectPrevElement();
    caret_.SelectPrevElement();
    EXPECT_EQ(caret_.GetCurrentStop(), at(ab, 1));
    EXPECT_EQ(caret_.GetSelectedCount(), 3) << "all three";
    caret_.SelectNextElement();
    EXPECT_EQ(caret_.GetCurrentStop(), at(fraction, 1));
    EXPECT_EQ(caret_.GetSelectedCount(), 2) << "the fraction and the text";
    EXPECT_EQ(fraction->IsSelected(), 1);
    EXPECT_EQ(ab->IsSelected(), 0);
}

TEST_F(CaretSelectionTest, OneFormulasEndsStayPut) {
    Document({u"ab"});
    PlaceCaret(0, CARET_IN_TEXT, 0);
    // With no formula above, a backward move from the start of the text has nowhere to go; the
    // caret doesn't even step out to the stop before the text.
    EXPECT_EQ(caret_.MovePrev(), 1);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 0}));
    PlaceCaret(0, CARET_AFTER);
    EXPECT_EQ(caret_.MoveNext(), 1);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_AFTER, -1}));
    caret_.ClearCurrentStop();
    // The 0 tells a missing caret from a move that stayed put, which returned 1 above.
    for (const auto& move : std::vector<std::function<std::int32_t()>>{
             [&] { return caret_.MovePrev(); }, [&] { return caret_.MoveNext(); },
             [&] { return caret_.MoveRowStart(); }, [&] { return caret_.MoveRowEnd(); },
             [&] { return caret_.SelectAll(); }, [&] { return caret_.GrowSelectionForward(); }})
        EXPECT_EQ(move(), 0) << "without a caret";
}

}  // namespace
}  // namespace tq
