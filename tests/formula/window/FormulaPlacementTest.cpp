/*
 * Checks where a window's formulas stand, how scrolling moves them, which ones count as visible
 * and which are announced to the engine. Formulas of equal height make each place a matter of
 * arithmetic, so most tests compare origins with a formula of index and scroll position. Resizing
 * or scrolling goes through the placement object, which moves the formulas and updates the
 * window's visible list and the caret's lines. The last test runs two equal windows side by side
 * and requires the one-pass placing to end where the step-by-step placing does.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/CCalcEngine.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowInput.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

// Letters must run before TopAt is used, since it measures the common height that TopAt counts
// with.
class FormulaPlacementTest : public test::WindowFixture {
protected:
    // A document of `count` one-letter formulas of one height.
    void Letters(std::int32_t count) {
        // The letters start again at a after z, so any count works. A failed assertion at the end
        // leaves only this helper; the calling test goes on.
        for (std::int32_t i = 0; i < count; ++i) {
            const std::u16string text(1, static_cast<char16_t>(u'a' + i % 26));
            Document({text});
        }
        height_ = Formula(0).GetRect().Height();
        ASSERT_GT(height_, 0);
    }
    // Where formula i stands when the document's top is at `scroll`.
    std::int32_t TopAt(std::int32_t index, std::int32_t scroll) const {
        // There is a margin of 5 px at the top and a gap of 5 px after each formula. With a height
        // of 20 and a scroll of 50, formula 3 stands at 5 + 3 * 25 - 50 = 30.
        return 5 + index * (height_ + 5) - scroll;
    }
    std::vector<std::int32_t> Visible() const {
        std::vector<std::int32_t> indices;
        // The indices keep the order of the window's list and are not sorted, so comparing them
        // also checks that order.
        for (const CFormulaTree* tree : window_.GetVisibleFormulas())
            indices.push_back(window_.DocumentIndexOf(tree->GetKey()));
        return indices;
    }
    std::vector<std::int32_t> Announced() {
        auto& engine = dynamic_cast<CCalcEngine&>(window_.GetEngine());
        // The table is read under its lock, which is held until the list has been returned.
        CriticalSectionGuard guard(engine.TableLock());
        return engine.Table().GetAnnouncedFormulas();
    }
    std::int32_t Key(std::int32_t index) const { return Formula(index).GetKey(); }
    // Both ends are included; a `last` below `first` gives an empty list.
    static std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
        std::vector<std::int32_t> indices;
        for (std::int32_t i = first; i <= last; ++i)
            indices.push_back(i);
        return indices;
    }

    FormulaPlacement placement_{window_};
    std::int32_t height_ = 0;
};

TEST_F(FormulaPlacementTest, FormulasStackFromTheTopLeftAndTheVisibleOnesAreAnnounced) {
    Letters(6);
    // At 2 * height_ + 10 two formulas show: the second starts at height_ + 10, the third at 2 *
    // height_ + 15. At height_ + 5 only the first shows, and at 0 none, since even the first
    // starts at 5.
    for (const std::int32_t clientHeight : {400, 2 * height_ + 10, height_ + 5, 0}) {
        SCOPED_TRACE(clientHeight);
        // Emptied so that each height has to build the visible list anew, not add to the one
        // before.
        window_.SetVisibleFormulas({});
        placement_.SetClientSize(400, clientHeight);
        placement_.PlaceAll();
        std::vector<std::int32_t> expected;
        for (std::int32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(Formula(i).originX, 5);
            EXPECT_EQ(Formula(i).originY, TopAt(i, 0));
            EXPECT_EQ(Formula(i).GetRect().top, TopAt(i, 0)) << "the nodes move with the origin";
            // A formula that starts exactly at the client area's bottom edge still counts as
            // visible.
            if (TopAt(i, 0) <= clientHeight)
                expected.push_back(i);
        }
        EXPECT_EQ(Visible(), expected);
    }
    // Announcements add up over the loop. The first and tallest client area brought in all six, so
    // the smaller ones after it add nothing.
    EXPECT_EQ(Announced(), (std::vector<std::int32_t>{Key(0), Key(1), Key(2), Key(3), Key(4),
                                                      Key(5), kPreviewKey}))
        << "the first placement announced every formula, then the preview";

    // The caret's lines move with its formula.
    PlaceCaret(2, CARET_BEFORE);
    placement_.Resize(400, 50);
    const NodeRect before = caret_.GetCurrentStop()->GetCaretLine().RoundedPixels();
    placement_.ScrollVertically(ScrollAction::Track, 7);
    EXPECT_EQ(caret_.GetCurrentStop()->GetCaretLine().RoundedPixels(), before.Moved(0, -7));
}

TEST_F(FormulaPlacementTest, OneShortFormulaScrollsNowhere) {
    Letters(1);
    placement_.Resize(400, 300);
    // The range is the formula's height with a 5 px margin above and below it. It is less than the
    // page of 300, so the limit is 0 and the scroll calls below report that nothing moved.
    EXPECT_EQ(placement_.Vertical().range, height_ + 10);
    EXPECT_EQ(placement_.Vertical().page, 300);
    EXPECT_EQ(placement_.Vertical().Limit(), 0);
    EXPECT_EQ(placement_.Horizontal().range, Formula(0).GetRect().Width() + 10);
    EXPECT_EQ(placement_.Horizontal().page, 400);
    EXPECT_FALSE(placement_.Wheel(-120)) << "a wheel step at the end does nothing";
    EXPECT_FALSE(placement_.ScrollVertically(ScrollAction::LineForward));
    EXPECT_FALSE(placement_.ScrollVertically(ScrollAction::LineBack));
    EXPECT_EQ(Formula(0).originY, 5);
}

TEST_F(FormulaPlacementTest, ScrollingMovesTheBandAndKeepsTheVisibleListInDocumentOrder) {
    Letters(30);
    // Exactly four steps of height and gap. Formula 4 starts at 5 + 4 * (height_ + 5), which is
    // client + 5, so the first view holds formulas 0 to 3.
    const std::int32_t client = 4 * (height_ + 5);
    placement_.Resize(300, client);
    const NodeRect document = placement_.GetDocumentRect();
    EXPECT_EQ(document.bottom, 30 * height_ + 29 * 5);
    // The document's bottom leaves out the margins, so 10 px are added for them before the client
    // height is taken off; the limit lies one pixel beyond that.
    EXPECT_EQ(placement_.Vertical().Limit(), document.bottom + 10 - client + 1);
    EXPECT_EQ(Visible(), Range(0, 3)) << "the fifth formula starts 5 px below";
    std::set<std::int32_t> seen{0, 1, 2, 3};

    // `track` counts only for the Track action, and `position` is the scroll expected after the
    // row.
    struct Row {
        const char* what;
        ScrollAction action;
        std::int32_t track;
        std::int32_t position;
    };
    // The rows run in order, each from where the one before ended. A line is 50 px and a page
    // moves just as far. From 30 a line up stops at 0 instead of going to -20, and a thumb
    // position of 100000 is cut to the limit.
    const Row rows[] = {
        {"a line down", ScrollAction::LineForward, 0, 50},
        {"a page down is a line", ScrollAction::PageForward, 0, 100},
        {"a line up", ScrollAction::LineBack, 0, 50},
        {"the thumb", ScrollAction::Track, 120, 120},
        {"a line up from below 50", ScrollAction::Track, 30, 30},
        {"up to the top", ScrollAction::LineBack, 0, 0},
        {"the thumb beyond the limit", ScrollAction::Track, 100000,
         document.bottom + 10 - client + 1},
        {"back up", ScrollAction::Track, 200, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        placement_.ScrollVertically(row.action, row.track);
        const std::int32_t v = placement_.Vertical().position;
        EXPECT_EQ(v, row.position);
        std::vector<std::int32_t> expected;
        // A formula is visible while its bottom is at 0 or below and its top at the client height
        // or above it; touching an edge is enough.
        for (std::int32_t i = 0; i < 30; ++i)
            if (TopAt(i, v) + height_ >= 0 && TopAt(i, v) <= client)
                expected.push_back(i);
        EXPECT_EQ(Visible(), expected) << "in document order";
        seen.insert(expected.begin(), expected.end());
        for (std::int32_t i : expected)
            EXPECT_EQ(Formula(i).originY, TopAt(i, v));
    }
    const std::vector<std::int32_t> announced = Announced();
    // The first view announced formulas 0 to 3, so the preview is entry 4 and later arrivals come
    // after it.
    EXPECT_EQ(announced[4], kPreviewKey) << "after the first visible ones";
    EXPECT_EQ(announced.size(), seen.size() + 1) << "every formula that came into view";
}

TEST_F(FormulaPlacementTest, TheWheelStepsOncePerNotchOfAccumulatedTurn) {
    Letters(30);
    placement_.Resize(300, 100);
    // Each pair is a turn and the scroll expected after it; 120 units make one notch of 50 px and
    // the rest is carried over. Two turns of -60 give the first step, -119 none, and -1 completes
    // the second. Then -360 is three steps down to 250, 240 two steps back up to 150, and 30 waits
    // for more.
    const std::pair<std::int32_t, std::int32_t> turns[] = {
        {-60, 0}, {-60, 50}, {-119, 50}, {-1, 100}, {-360, 250}, {240, 150}, {30, 150},
    };
    for (const auto& [delta, position] : turns) {
        SCOPED_TRACE(delta);
        placement_.Wheel(delta);
        EXPECT_EQ(placement_.Vertical().position, position);
        EXPECT_EQ(Formula(10).originY, TopAt(10, position));
    }
}

TEST_F(FormulaPlacementTest, TheCaretScrollsTwoPixelsInsideFromOutside) {
    Letters(30);
    const std::int32_t client = 200;
    placement_.Resize(300, client);
    placement_.ScrollVertically(ScrollAction::Track, 300);
    const std::int32_t start = placement_.Vertical().position;
    // Makes sure the scroll was not cut off at a limit, as the sums below start from it.
    ASSERT_EQ(start, 300);

    // Above: the caret line starts 1 px above the client area.
    PlaceCaret(13, CARET_IN_TEXT, 0);
    // Looked up afresh at each call, because the caret's line moves with the scroll.
    const auto lineTop = [&] {
        return caret_.GetCurrentStop()->GetCaretLine().RoundedPixels().top;
    };
    // Scrolling on by lineTop() + 1 lifts the line by as much, so it ends at -1 wherever it stood.
    placement_.ScrollVertically(ScrollAction::Track, start + lineTop() + 1);
    ASSERT_EQ(lineTop(), -1);
    EXPECT_TRUE(placement_.ScrollToCaret(false));
    EXPECT_EQ(lineTop(), 2);
    // The result tells whether anything scrolled; a line already in view must stay put.
    EXPECT_FALSE(placement_.ScrollToCaret(false)) << "inside now";

    // Below: the caret box's bottom 1 px below the client area.
    const NodeRect line = caret_.GetCurrentStop()->GetCaretLine().RoundedPixels();
    const std::int32_t h = line.Height();
    const std::int32_t v = placement_.Vertical().position;
    // The extra scroll is line.top + h - client - 1, which brings the line's bottom to client + 1,
    // one pixel too low. ScrollToCaret must then lift it by three, to client - 2.
    placement_.ScrollVertically(ScrollAction::Track, v + line.top + h - client - 1);
    ASSERT_EQ(lineTop() + h, client + 1);
    EXPECT_TRUE(placement_.ScrollToCaret(false));
    EXPECT_EQ(lineTop() + h, client - 2);
}

TEST_F(FormulaPlacementTest, APageAwayIsLaidOutWhereItWillStand) {
    Letters(30);
    placement_.Resize(300, 100);
    // Scrolls by formula 20's place less the top margin, so that it stands at 5 as the first
    // formula does in an unscrolled document.
    placement_.ScrollVertically(ScrollAction::Track, TopAt(20, 0) - 5);
    ASSERT_EQ(Formula(20).originY, 5);
    // Formulas far from the band may stand anywhere.
    for (std::int32_t i = 0; i < 30; ++i)
        if (i != 20) {
            // Offset and originY are changed by the same amount, so nodes and origin stay in step.
            // The misplaced neighbours show that PlaceFromFormula works from formula 20 and not
            // from their old places.
            Formula(i).Offset(0, 1000);
            Formula(i).originY += 1000;
        }

    // Up: two client heights, less the formula's own height and its own
    // step, each formula above taking its step.
    const std::int32_t step = height_ + 5;
    // The number of formulas above is the budget divided by a step, rounded up. With a height of
    // 20 the step is 25 and the budget 200 - 20 - 25 = 155, so 7 formulas are needed.
    const std::int32_t budget = 200 - height_ - step;
    const std::int32_t above = (budget + step - 1) / step;
    const CFormulaTree* top = placement_.PlaceFromFormula(Formula(20).GetKey(), -200);
    ASSERT_EQ(top, &Formula(20 - above));
    // The loop starts one formula above the returned one, since that neighbour is placed as well.
    for (std::int32_t i = 20 - above - 1; i <= 20; ++i)
        EXPECT_EQ(Formula(i).originY, 5 - (20 - i) * step) << "one more beyond the run: " << i;
    EXPECT_EQ(caret_.GetStopList(Formula(20 - above - 1).GetKey()).GetAt(0)->GetCaretLine().top,
              Formula(20 - above - 1).GetRect().top)
        << "stops rebuilt where it stands";

    // Down: until one ends a client height below the client area.
    const CFormulaTree* bottom = placement_.PlaceFromFormula(Formula(20).GetKey(), 100);
    // Formula 20 ends at 5 + height_ and the run has to reach 200, two client heights of 100. With
    // a height of 20 that leaves 175 px, exactly 7 steps of 25.
    const std::int32_t below = (200 - 5 - height_ + step - 1) / step;
    ASSERT_EQ(bottom, &Formula(20 + below));
    EXPECT_EQ(Formula(20 + below).originY, 5 + below * step);
    // No formula has this key, so there is nothing to place from and the result is null.
    EXPECT_EQ(placement_.PlaceFromFormula(999, 100), nullptr);
}

TEST_F(FormulaPlacementTest, ResizingPlacesEveryFormulaAgain) {
    Letters(40);
    placement_.Resize(300, 100);
    placement_.ScrollVertically(ScrollAction::Track, 400);
    const std::int32_t v = placement_.Vertical().position;
    // Far below the band, formulas keep old places until a full placement.
    EXPECT_NE(Formula(39).originY, TopAt(39, v));
    // A new size places the whole document. The position is read again below, because a taller
    // client area lowers the scroll limit and may pull the scroll back.
    placement_.Resize(300, 1000);
    for (std::int32_t i = 0; i < 40; ++i)
        EXPECT_EQ(Formula(i).originY, TopAt(i, placement_.Vertical().position)) << i;
    EXPECT_EQ(placement_.Vertical().page, 1000);
}

TEST_F(FormulaPlacementTest, ADeletedFormulaLeavesTheVisibleList) {
    Letters(3);
    placement_.Resize(300, 300);
    ASSERT_EQ(Visible(), Range(0, 2));
    // `gone` keeps the removed formula alive, so its key can still be asked for after the refresh.
    auto gone = window_.RemoveFormulaAt(1);
    placement_.RefreshPlacement();
    EXPECT_EQ(Visible(), Range(0, 1));
    EXPECT_FALSE(placement_.IsFormulaVisible(gone->GetKey()));
}

// Every child knows its place among its parent's children.
bool IndicesHold(const CFormulaNode& node) {
    // The count runs on across the rows: with two children in the first row and one in the second,
    // the places are 0, 1 and 2. The same rule is checked inside each child, and the first
    // mismatch ends the search.
    std::int32_t flat = 0;
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i, ++flat)
            if (row->GetAt(i)->GetIndexInParent() != flat || !IndicesHold(*row->GetAt(i)))
                return false;
    return true;
}

// A page's formulas are arranged where they will stand, which normalises
// their rows; the children's places follow.
TEST_F(FormulaPlacementTest, APageLaidOutKeepsEveryChildsPlace) {
    Document({u"ab"});
    window_.AppendFormula(test::OneTextFormula(&window_, u"t u", NODE_TYPE_TEXT_STRING));
    window_.AppendFormula(test::OneTextFormula(&window_, u"12"));
    window_.AppendFormula(test::OneTextFormula(&window_, u""));
    window_.RelayoutFrom(0, RelayoutReason::Layout);
    placement_.Resize(251, 126);
    // The commands start from the first stop of the first formula, so the caret must be set before
    // the input runs them.
    caret_.SetCurrentStop(caret_.GetStopList(Key(0)).GetAt(0));
    WindowInput input(window_, placement_);
    for (const WindowCommand command : {WindowCommand::SelectAll, WindowCommand::InsertPlus,
                                        WindowCommand::CaretUp, WindowCommand::PageDown})
        input.RunCommand(command);
    // The count is read after the commands, since replacing a selection can change how many
    // formulas there are.
    for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
        EXPECT_TRUE(IndicesHold(*Formula(i).GetRoot())) << i;
}

// A starting state for comparing the two ways of placing. `caretFormula` is an index into the
// document as it stands after the insertions and removals.
struct PlacingCase {
    const char* what;
    std::int32_t formulas;
    std::int32_t scrollTo;
    std::int32_t inserted;      // new ones at the top, laid out where made
    std::int32_t removed;       // from the bottom
    std::int32_t caretFormula;  // -1: no caret
    bool longFirst;             // the first formula wider than the window
};
// In the shrinking case 25 of 40 formulas go, so 15 are left under a scroll of 2000 and caret
// formula 12 is still there. In the case with 12 new formulas above, caret formula 3 is one of the
// new ones.
const PlacingCase kPlacingCases[] = {
    {"the caret far below the view", 40, 0, 10, 0, 35, false},
    {"the caret above the view", 40, 2000, 0, 0, 2, false},
    {"the document shrinks under the scroll", 40, 2000, 0, 25, 12, false},
    {"new formulas above, the caret in one", 30, 300, 12, 0, 3, false},
    {"no caret", 30, 300, 5, 0, -1, false},
    {"the caret at the end of a wide formula", 30, 150, 0, 0, 0, true},
};

// A window and its placement, set up as a case says.
struct Side {
    explicit Side(const gfx::TextMetrics& metrics)
        : window(messages.Handle(), metrics, CalcServiceRef::Worker::kNone) {}
    // The order of these members matters: they are constructed as declared, the window needs the
    // message target's handle and the placement needs the window.
    RecordingMessageTarget messages;
    FormulaWindowState window;
    FormulaPlacement placement{window};

    // The tree is laid out before it goes in but not placed, so it stands where it was made until
    // a placement moves it.
    void Add(std::int32_t index, std::u16string_view text) {
        auto tree = std::make_unique<CFormulaTree>(&window, false);
        test::FillWithText(*tree, text);
        tree->Relayout(RelayoutReason::Layout);
        window.InsertFormulaAt(index, std::move(tree));
    }
    void Start(const PlacingCase& c) {
        for (std::int32_t i = 0; i < c.formulas; ++i)
            Add(i, i == 0 && c.longFirst ? std::u16string(80, u'w')
                                         : std::u16string(1, u'a' + i % 26));
        // Size and scroll are set while the document still has its first formulas. The insertions
        // and removals come after and are not followed by a placing, so the test starts from
        // outdated places.
        placement.Resize(200, 100);
        placement.ScrollVertically(ScrollAction::Track, c.scrollTo);
        for (std::int32_t i = 0; i < c.inserted; ++i)
            Add(0, u"new");
        for (std::int32_t i = 0; i < c.removed; ++i)
            window.RemoveFormulaAt(window.GetFormulaCount() - 1);
        if (c.caretFormula >= 0) {
            CFormulaNode* text =
                window.GetFormula(c.caretFormula)->GetRoot()->GetRows().GetAt(0)->GetAt(0);
            // The character index is the text's length, so the caret stands behind the last
            // letter. In the wide formula of 80 letters that is far to the right, which brings in
            // horizontal scrolling.
            window.GetCaret().PlaceAtNode(text, false, CARET_IN_TEXT,
                                          static_cast<std::int32_t>(text->GetText().size()), 0);
        }
    }
    // Scroll, then each formula's origin and rectangle, then the visible
    // formulas' indices and the caret's line.
    std::vector<std::int32_t> Outcome() {
        // Everything goes into one flat list, so a single comparison covers both windows.
        std::vector<std::int32_t> out{placement.Vertical().position,
                                      placement.Horizontal().position};
        // Formulas further than two client heights from the view keep
        // the places they had until a scroll brings them near.
        const std::int32_t band = 2 * placement.GetClientHeight();
        // With a client height of 100, formulas that end above -200 or start below 300 are left
        // out. The index is stored with each place, so a formula listed for one window only shows
        // up as a difference.
        for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i) {
            const CFormulaTree& tree = *window.GetFormula(i);
            const NodeRect rect = tree.GetRect();
            if (rect.bottom < -band || rect.top > placement.GetClientHeight() + band)
                continue;
            out.insert(out.end(), {i, tree.originX, tree.originY, rect.left, rect.top, rect.right,
                                   rect.bottom});
        }
        // Separates the formulas' places from the indices of the visible ones, both of which vary
        // in length.
        out.push_back(-1);
        for (const CFormulaTree* tree : window.GetVisibleFormulas())
            out.push_back(window.DocumentIndexOf(tree->GetKey()));
        // Without a current stop nothing is added, as in the case with no caret.
        if (const CaretStop* stop = window.GetCaret().GetCurrentStop()) {
            const NodeRect line = stop->GetCaretLine().RoundedPixels();
            out.insert(out.end(), {line.left, line.top, line.right, line.bottom});
        }
        return out;
    }
};
class PlacingOnceTest : public FormulaPlacementTest,
                        public ::testing::WithParamInterface<std::size_t> {};

// A paste's placing in one pass ends where placing every formula, setting
// the scroll bars, scrolling to the caret and placing them all again does:
// the same places near the view, scroll and visible formulas, from the
// places new and removed formulas leave.
TEST_P(PlacingOnceTest, PlacingOnceShowingTheCaretEndsAsPlacingScrollingAndPlacingAgain) {
    const PlacingCase& c = kPlacingCases[GetParam()];
    // Two separate windows get the same start, so neither way of placing can work on what the
    // other has left behind.
    Side stepwise(metrics_);
    Side once(metrics_);
    stepwise.Start(c);
    once.Start(c);
    stepwise.placement.PlaceAll();
    if (stepwise.window.GetFormulaCount() > 0)
        stepwise.window.GetCaret().UpdateSelection();
    // The steps build on each other: the visible list and the scroll bars need the new places, and
    // scrolling to the caret needs the new scroll limits. That scroll can move the view again,
    // hence the second PlaceAll.
    stepwise.placement.RefreshPlacement();
    stepwise.placement.UpdateScrollBars();
    stepwise.placement.ScrollToCaret(true);
    stepwise.placement.PlaceAll();
    once.placement.PlaceAllShowingCaret();
    EXPECT_EQ(once.Outcome(), stepwise.Outcome()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Pastes, PlacingOnceTest, test::Rows(kPlacingCases),
                         test::RowNames(kPlacingCases,
                                        [](const PlacingCase& c) { return std::string(c.what); }));

}  // namespace
}  // namespace tq
