/*
 * Checks which caret stop the mouse pointer finds in a small laid-out window, and what the marker
 * for it adds to the painting. A pointer position goes to Update, which settles a kind and a
 * marker box; painting into a recording then yields draw calls that are compared with expected
 * lines. The table covers pointers that find a stop, and the last test the cases that leave none.
 * Both rest on the same three formulas, whose layout fixes the coordinates used.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formula/window/FormulaPlacement.h"
#include "formula/window/MouseCaret.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/WindowPainting.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using gfx::CallKind;
using gfx::DrawCall;

// A 400 x 300 window on fake metrics: "ab" at (5, 5), the fraction 1/2 at
// (5, 28) and the square root of x at (5, 74).
class MouseCaretTest : public test::WindowFixture {
protected:
    // The caret is put in the third formula (index 2) so that it stays off the first two, which
    // the table points at: on the caret's own stop the mouse caret would be none.
    void SetUp() override {
        Document({u"ab"});
        test::AppendStructure(window_, NODE_TYPE_DIVISION, {u"1", u"2"});
        test::AppendStructure(window_, NODE_TYPE_SQUARE_ROOT, {u"x"});
        window_.RelayoutFrom(0, RelayoutReason::Layout);
        placement_.Resize(400, 300);
        // The caret before the root.
        caret_.SetCurrentStop(caret_.GetStopList(Formula(2).GetKey()).GetAt(0));
    }
    // Paints once more with the mouse caret after a paint without it: what
    // the mouse caret added.
    std::vector<DrawCall> MouseCaretCalls() {
        // The calls of this first paint are dropped, so both paints compared below follow an
        // earlier one and differ only by the mouse caret.
        PaintFormulaWindow(window_, graphics_, 400, 300, false);
        graphics_.ClearCalls();
        PaintFormulaWindow(window_, graphics_, 400, 300, false);
        const std::vector<DrawCall> without = graphics_.Calls();
        graphics_.ClearCalls();
        PaintFormulaWindow(window_, graphics_, 400, 300, false, &mouse_);
        std::vector<DrawCall> with = graphics_.Calls();
        EXPECT_GE(with.size(), without.size());
        EXPECT_TRUE(std::equal(without.begin(), without.end(), with.begin()))
            << "the window as before, the mouse caret over it";
        // The calls shared with the plain paint come first, so cutting that many off the front
        // leaves the mouse caret's own.
        with.erase(with.begin(), with.begin() + static_cast<std::ptrdiff_t>(without.size()));
        return with;
    }
    static DrawCall Line(gfx::PointF from, gfx::PointF to, gfx::PenStyle style) {
        DrawCall call{.kind = CallKind::DrawLine, .colour = 0xFFC0C0C0, .penStyle = style};
        call.from = from;
        call.to = to;
        return call;
    }

    // Members are built in this order, and the mouse caret takes the placement, so the placement
    // must stay above it.
    gfx::RecordingGraphics graphics_{metrics_};
    FormulaPlacement placement_{window_};
    MouseCaret mouse_{window_, placement_};
};

constexpr auto kSolid = gfx::PenStyle::Solid;
constexpr auto kDotted = gfx::PenStyle::Dotted;

// The markers of the table below, drawn with the fixture's lines.
class StopMarkerTest : public MouseCaretTest, public ::testing::WithParamInterface<std::size_t> {
public:
    struct Row {
        const char* what;
        gfx::Point pointer;
        std::int32_t kind;
        NodeRect marker;
        std::vector<DrawCall> calls;
    };
    // The bound comes from the definition below, so the instantiation that takes the array has to
    // follow it.
    static const Row kRows[];
};

// Boxes read left, top, right, bottom. Before the fraction, {7, 27, 22, 70} gives a solid line
// down x = 7 and a dotted one along y = 70; after it, the solid line moves to the right edge, x =
// 22. Inside text there is no dotted line.
const StopMarkerTest::Row StopMarkerTest::kRows[] = {
    {"before the fraction (14 x 41.8: its bar 1.8 high)",
     {8, 48},
     CARET_BEFORE,
     {7, 27, 22, 70},
     {Line({7, 27}, {7, 70}, kSolid), Line({7, 70}, {22, 70}, kDotted)}},
    {"on the fraction bar",
     {15, 48},
     CARET_ON_GLYPH,
     {7, 47, 20, 50},
     {Line({7, 47}, {7, 50}, kSolid), Line({7, 50}, {20, 50}, kDotted)}},
    {"between a and b (18 high)",
     {14, 14},
     CARET_IN_TEXT,
     {13, 4, 15, 23},
     {Line({13, 4}, {13, 23}, kSolid)}},
    {"after the fraction",
     {21, 60},
     CARET_AFTER,
     {8, 27, 22, 70},
     {Line({22, 27}, {22, 70}, kSolid), Line({22, 70}, {8, 70}, kDotted)}},
};

TEST_P(StopMarkerTest, EachStopKindHasItsMarker) {
    const Row& row = kRows[GetParam()];
    SCOPED_TRACE(row.what);
    mouse_.Update(row.pointer);
    EXPECT_EQ(mouse_.GetKind(), row.kind);
    EXPECT_EQ(mouse_.GetMarker(), row.marker);
    EXPECT_EQ(MouseCaretCalls(), row.calls);
}

INSTANTIATE_TEST_SUITE_P(StopKinds, StopMarkerTest, test::Rows(StopMarkerTest::kRows),
                         test::RowNames(StopMarkerTest::kRows, [](const StopMarkerTest::Row& row) {
                             return std::string(row.what);
                         }));

TEST_F(MouseCaretTest, NoneBesideTheFormulasOnTheCaretsOwnStopOrWhenSwitchedOff) {
    mouse_.Update({300, 250});
    EXPECT_EQ(mouse_.GetKind(), 0) << "beside every formula";
    EXPECT_TRUE(MouseCaretCalls().empty());

    mouse_.Update(MiddleOf(*caret_.GetCurrentStop()));
    EXPECT_EQ(mouse_.GetKind(), 0) << "on the caret's own stop";

    // A stop is found first, so that Clear has something to remove.
    mouse_.Update({14, 14});
    ASSERT_EQ(mouse_.GetKind(), CARET_IN_TEXT);
    mouse_.Clear();
    EXPECT_TRUE(MouseCaretCalls().empty()) << "the pointer left";

    mouse_.Update({14, 14});
    // The setting counts at painting too: a stop found earlier is no longer drawn, and the next
    // Update finds none.
    window_.GetSettings()->ShowMouseCursor = 0;
    EXPECT_TRUE(MouseCaretCalls().empty()) << "switched off after it was found";
    mouse_.Update({14, 14});
    EXPECT_EQ(mouse_.GetKind(), 0);
}

}  // namespace
}  // namespace tq
