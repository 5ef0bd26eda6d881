#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "formula/window/FormulaPlacement.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowInput.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Node id, kind, character index, caret line, and the list positions of the
// neighbours in the chain.
using StopRecord = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

std::vector<StopRecord> Records(const CaretStopList& stops) {
    std::vector<StopRecord> records;
    for (std::int32_t i = 0; i < stops.GetCount(); ++i) {
        const CaretStop& stop = *stops.GetAt(i);
        const NodeRect line = stop.GetCaretLine().RoundedPixels();
        records.emplace_back(stop.GetNode()->GetNodeId(), stop.GetKind(), stop.GetCharIndex(),
                             line.left, line.top, line.right, line.bottom,
                             stops.IndexOf(stop.GetPrev()), stops.IndexOf(stop.GetNext()));
    }
    return records;
}

class DeferredStopsTest : public test::WindowFixture {
protected:
    void SetUp() override { placement_.Resize(400, 300); }

    // "ab" and "cd", the caret at the end of "ab".
    void StartWithTwo() {
        window_.GetHistory().Clear();
        caret_.ClearCurrentStop();
        window_.ClearDocument();
        Document({u"ab", u"cd"});
        placement_.PlaceAll();
        PlaceCaret(0, CARET_IN_TEXT, 2);
    }

public:
    // The edits of the table below.
    void Type(std::u16string_view text) {
        for (const char16_t c : text)
            input_.TypeCharacter(c);
    }
    void Run(WindowCommand command) { input_.RunCommand(command); }
    void Run(std::int32_t id) { input_.RunCommand(static_cast<WindowCommand>(id)); }

protected:
    // The stops of the formula read now, then as building them at once
    // (with the caret coming into it) gives them.
    void ExpectAsBuiltAtOnce(CFormulaTree& formula, const char* what) {
        const CaretStopList& stops = caret_.GetStopList(formula.GetKey());
        const std::vector<StopRecord> lazily = Records(stops);
        EXPECT_FALSE(stops.IsDeferred()) << what;
        CFormulaNode* start = formula.GetRoot()->GetRows().GetAt(0)->GetAt(0);
        caret_.PlaceAtNode(start, true, CARET_BEFORE, -1, 0);
        ASSERT_EQ(caret_.GetCurrentTree(), &formula) << what;
        EXPECT_FALSE(lazily.empty()) << what;
        EXPECT_EQ(lazily, Records(stops)) << what;
    }

    FormulaPlacement placement_{window_};
    WindowInput input_{window_, placement_};
};

struct EditCase {
    const char* edit;
    std::function<void(DeferredStopsTest&)> run;
};
const EditCase kEditCases[] = {
    {"typed characters", [](DeferredStopsTest& t) { t.Type(u"c1"); }},
    {"a fraction",
     [](DeferredStopsTest& t) {
         t.Run(WindowCommand::InsertDivision);
         t.Type(u"x");
     }},
    {"an open bracket unmatched",
     [](DeferredStopsTest& t) {
         t.Run(WindowCommand::InsertOpenBracket);
         t.Type(u"x");
         t.Run(WindowCommand::InsertPlus);
     }},
    {"a power and a sum",
     [](DeferredStopsTest& t) {
         t.Run(WindowCommand::InsertPower);
         t.Type(u"2");
         t.Run(34314);
     }},
    {"an equation with two results",
     [](DeferredStopsTest& t) {
         t.Run(34360);
         t.Run(WindowCommand::AddResultReal);
         t.Run(WindowCommand::AddResultRational);
     }},
    {"a deletion",
     [](DeferredStopsTest& t) {
         t.Run(WindowCommand::DeleteBackward);
         t.Run(WindowCommand::DeleteBackward);
     }},
    {"an empty placeholder", [](DeferredStopsTest& t) { t.Run(WindowCommand::InsertBracketPair); }},
    {"an undone structure",
     [](DeferredStopsTest& t) {
         t.Run(WindowCommand::InsertDivision);
         t.Run(WindowCommand::Undo);
     }},
};

class DeferredStopsRowsTest : public DeferredStopsTest,
                              public ::testing::WithParamInterface<std::size_t> {};

// After each kind of edit of the first formula, the caret goes to the
// second and the first is laid out again and moved: its stops wait for the
// first read, and are then those that building them at once gives.
TEST_P(DeferredStopsRowsTest, StopsBuiltWhenFirstReadAreThoseBuiltAtTheLayout) {
    const EditCase& c = kEditCases[GetParam()];
    StartWithTwo();
    c.run(*this);
    PlaceCaret(1, CARET_IN_TEXT, 0);
    CFormulaTree& first = Formula(0);
    first.Relayout(RelayoutReason::Layout);
    const CaretStopList& stops = caret_.GetStopList(first.GetKey());
    ASSERT_TRUE(stops.IsDeferred()) << c.edit;
    placement_.PlaceFormulasAtScroll(-30);
    ExpectAsBuiltAtOnce(first, c.edit);
}

INSTANTIATE_TEST_SUITE_P(Edits, DeferredStopsRowsTest, test::Rows(kEditCases),
                         test::RowNames(kEditCases,
                                        [](const EditCase& c) { return std::string(c.edit); }));

// Stops read after the formula moved again shift with it as built ones do.
TEST_F(DeferredStopsTest, StopsBuiltLateMoveWithTheirFormula) {
    StartWithTwo();
    Run(WindowCommand::InsertDivision);
    Type(u"x");
    // A client area low enough to scroll the formulas by 30.
    placement_.Resize(400, 20);
    placement_.UpdateScrollBars();
    ASSERT_TRUE(placement_.ScrollVertically(ScrollAction::Track, 30));
    PlaceCaret(1, CARET_IN_TEXT, 0);
    Formula(0).Relayout(RelayoutReason::Layout);
    const CaretStopList& stops = caret_.GetStopList(Formula(0).GetKey());
    const std::vector<StopRecord> before = Records(stops);
    ASSERT_TRUE(placement_.ScrollVertically(ScrollAction::Track, 0));
    std::vector<StopRecord> shifted = before;
    for (StopRecord& record : shifted) {
        std::get<4>(record) += 30;
        std::get<6>(record) += 30;
    }
    EXPECT_EQ(Records(stops), shifted);
}

// The root a list was put off for goes before the list is read (the
// formula is read anew from text): the list holds nothing rather than the
// stops of freed nodes, and the next layout builds the new root's.
TEST_F(DeferredStopsTest, ARootGoneBeforeItsStopsAreReadLeavesNone) {
    StartWithTwo();
    PlaceCaret(1, CARET_IN_TEXT, 0);
    CFormulaTree& first = Formula(0);
    first.Relayout(RelayoutReason::Layout);
    ASSERT_TRUE(caret_.GetStopList(first.GetKey()).IsDeferred());
    ASSERT_EQ(first.SetFromText(u"x+y"), 0);
    EXPECT_EQ(caret_.GetStopList(first.GetKey()).GetCount(), 0);
    first.Relayout(RelayoutReason::Layout);
    ExpectAsBuiltAtOnce(first, "the new root");
}

}  // namespace
}  // namespace tq
