/*
 * Checks where a formula window's caret is drawn and where a click, a drag or a vertical move
 * takes it. The first tests cover the two distance functions by themselves; the others build a
 * small document with the window fixture, place the caret at a known stop and compare the outcome.
 * Clicks are aimed at positions read from the laid-out stops and formulas, whereas the fixed pixel
 * numbers in the drawing test depend on the fixture's metrics. The moves and drags tested return 1
 * while there is a caret and 0 once it has been cleared.
 */
#include <gtest/gtest.h>

#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/window/WindowFixture.h"
#include "formula/window/caret/CaretDistance.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::WindowFixture;

struct DistanceCase {
    gfx::Point p, a, b;
    std::int32_t distance;
    const char* what;
};
// In the second row the segment is 5 long and the point lies 22 / 5 = 4.4 from its line, with the
// foot of the height inside the segment, so the result is 4. In the third the foot falls before A,
// so the distance to A itself counts, and 2.83 rounds to 3.
constexpr DistanceCase kDistanceCases[] = {
    {{0, 0}, {1, 2}, {1, 2}, 2, "to a point: 2.24"},
    {{4, -2}, {0, 0}, {3, 4}, 4, "the height, 4.4"},
    {{2, -2}, {0, 0}, {3, 4}, 3, "beyond A: 2.83 from A"},
    {{3, 10}, {0, 0}, {3, 4}, 6, "beyond B: 6 from B"},
    {{0, 0}, {2, 0}, {2, 5}, 2, "beside the line's end"},
    {{5, 2}, {5, 0}, {5, 8}, 0, "on the segment"},
    {{0, 0}, {0, 2}, {5, 2}, 2, "2.0 stays"},
    // Half a pixel goes down, more goes up.
    {{0, 0}, {3, 4}, {3, 4}, 5, "5.0"},
    {{0, 0}, {1, 2}, {1, 2}, 2, "2.236"},
    {{0, 0}, {2, 1}, {2, 2}, 2, "2.236 to the nearer end"},
    {{0, 0}, {5, 6}, {5, 6}, 8, "7.81"},
};

class CaretDistanceTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CaretDistanceTest, DistanceToASegmentInSinglePrecision) {
    const DistanceCase& c = kDistanceCases[GetParam()];
    EXPECT_EQ(DistanceToSegment(c.p, c.a, c.b), c.distance) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Segments, CaretDistanceTest, test::Rows(kDistanceCases),
                         test::RowNames(kDistanceCases,
                                        [](const DistanceCase& c) { return std::string(c.what); }));

// A rectangle is given as left, top, right, bottom, so {10, 0, 10, 20} is a line without width at
// x 10, and 12 - 10 gives 2.
TEST(CaretRectDistanceTest, DistanceToARectEdge) {
    EXPECT_EQ(DistanceToRectEdge({5, 5}, {0, 0, 20, 20}), 5) << "inside: to the nearest edge";
    EXPECT_EQ(DistanceToRectEdge({12, 3}, {10, 0, 10, 20}), 2) << "a caret line";
}

class CaretHitTestingTest : public WindowFixture {};

TEST_F(CaretHitTestingTest, CaretLinesFrameAndDrawingOnFakeMetrics) {
    Document({u"x"});
    const CaretStop* start = Stop(0, CARET_IN_TEXT, 0);
    const CaretStop* end = Stop(0, CARET_IN_TEXT, 1);
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->GetCaretLine().RoundedPixels(), (NodeRect{8, 5, 8, 23}));
    EXPECT_EQ(end->GetCaretLine().RoundedPixels(), (NodeRect{14, 5, 14, 23}));
    PlaceCaret(0, CARET_IN_TEXT, 0);
    // The frame reaches one pixel beyond the caret line above, below and to the left. The bar is
    // drawn at the line's own x of 8 from the frame's top to its bottom, and the underline along
    // the whole bottom edge.
    EXPECT_EQ(caret_.GetElementFrame(), (NodeRect{7, 4, 15, 24}));

    services_.settings->CursorColor = Rgb(0x12, 0x34, 0x56);
    const gfx::Argb colour = gfx::ArgbFromColorRef(services_.settings->CursorColor);
    gfx::RecordingGraphics graphics(metrics_);
    // Cleared first, so that the 1 read after drawing comes from DrawCaret.
    static_cast<CRootFormulaNode*>(Formula(0).GetRoot())->SetRepaintRequest(0);
    caret_.DrawCaret(graphics);
    ASSERT_EQ(graphics.Calls().size(), 2u);
    EXPECT_EQ(graphics.Calls()[0].from, (gfx::PointF{8, 4}));
    EXPECT_EQ(graphics.Calls()[0].to, (gfx::PointF{8, 24}));
    EXPECT_EQ(graphics.Calls()[1].from, (gfx::PointF{7, 24}));
    EXPECT_EQ(graphics.Calls()[1].to, (gfx::PointF{15, 24}));
    for (const gfx::DrawCall& call : graphics.Calls()) {
        EXPECT_EQ(call.kind, gfx::CallKind::DrawLine);
        EXPECT_EQ(call.colour, colour);
        EXPECT_EQ(call.penStyle, gfx::PenStyle::Solid);
    }
    EXPECT_EQ(static_cast<CRootFormulaNode*>(Formula(0).GetRoot())->GetRepaintRequest(), 1)
        << "the picture is drawn anew";
}

TEST_F(CaretHitTestingTest, AnElementsUnderlineIsDottedUntilSomethingIsSelected) {
    Document({u"x"});
    PlaceCaret(0, CARET_BEFORE);
    // The count set here is what changes between the two rounds, so it decides the underline's pen
    // style. Before an element the bar stands on the frame's left edge, not a pixel inside it as
    // in a text.
    for (const std::int32_t selected : {0, 1}) {
        caret_.SetSelectedCount(selected);
        gfx::RecordingGraphics graphics(metrics_);
        caret_.DrawCaret(graphics);
        ASSERT_EQ(graphics.Calls().size(), 2u);
        const NodeRect& frame = caret_.GetElementFrame();
        EXPECT_EQ(graphics.Calls()[0].from, (gfx::PointF(frame.left, frame.top)));
        EXPECT_EQ(graphics.Calls()[0].penStyle, gfx::PenStyle::Solid) << "the bar";
        EXPECT_EQ(graphics.Calls()[1].to, (gfx::PointF(frame.right, frame.bottom)));
        EXPECT_EQ(graphics.Calls()[1].penStyle,
                  selected ? gfx::PenStyle::Solid : gfx::PenStyle::Dotted);
    }
    caret_.ClearCurrentStop();
    gfx::RecordingGraphics graphics(metrics_);
    caret_.DrawCaret(graphics);
    EXPECT_TRUE(graphics.Calls().empty()) << "no caret, nothing drawn";
}

TEST_F(CaretHitTestingTest, NearestStopTiesGoToTheEarlierAndAClickBesideATextEntersIt) {
    Document({u"xy"});
    const CaretStop* first = Stop(0, CARET_IN_TEXT, 0);
    const CaretStop* second = Stop(0, CARET_IN_TEXT, 1);
    const NodeRect firstLine = first->GetCaretLine().RoundedPixels();
    const NodeRect secondLine = second->GetCaretLine().RoundedPixels();
    // The tie needs an even gap between the two lines, since the halving drops a remainder; the
    // assertion below guards that. With lines at x 8 and 14 the middle would be 11, 3 from both.
    const std::int32_t middle = (firstLine.left + secondLine.left) / 2;
    const gfx::Point between{middle, firstLine.top + 3};
    ASSERT_EQ(DistanceToRectEdge(between, firstLine), DistanceToRectEdge(between, secondLine));
    const CaretStopList& stops = caret_.GetStopList(Formula(0).GetKey());
    const CaretStop* found = caret_.FindNearestStop(Formula(0), between);
    ASSERT_NE(found, nullptr);
    // Compared by caret line and not by pointer, because another stop with the same line may come
    // earlier in the list.
    EXPECT_EQ(found->GetCaretLine(), first->GetCaretLine());
    EXPECT_LE(stops.IndexOf(found), stops.IndexOf(first)) << "the earliest of equal ones";

    // Beside the text its own before or after stop is nearest; the caret
    // goes into the text.
    const NodeRect rect = Formula(0).GetRect();
    caret_.PlaceAtPoint(Formula(0), {rect.left - 4, rect.top + 4});
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 0}));
    caret_.PlaceAtPoint(Formula(0), {rect.right + 4, rect.top + 4});
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 2})) << "after it likewise";
}

TEST_F(CaretHitTestingTest, DraggingInsideTheCaretsTextCountsCharacters) {
    Document({u"abcdef"});
    caret_.PlaceAtPoint(Formula(0), MiddleOf(*Stop(0, CARET_IN_TEXT, 2)));
    const CFormulaTree* only = &Formula(0);
    struct Case {
        std::int32_t to;
        // Counts run from the press at 2 to the point reached: 5 - 2 = 3, 0 - 2 = -2, and 0 back
        // at the press. As the caret doesn't move, no step builds on the one before.
        std::int32_t count;
    } cases[] = {{5, 3}, {0, -2}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(
            caret_.ExtendSelectionToPoint(MiddleOf(*Stop(0, CARET_IN_TEXT, c.to)), only, only), 1);
        EXPECT_EQ(caret_.GetTextSelectionCount(), c.count);
        EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 2})) << "the caret stays";
    }
}

TEST_F(CaretHitTestingTest, DraggingAcrossFormulasCountsThemFromThePress) {
    Document({u"a", u"b", u"c", u"d", u"e", u"f"});
    const CFormulaTree* first = &Formula(0);
    const CFormulaTree* last = &Formula(5);
    caret_.PlaceAtPoint(Formula(5), MiddleOf(*Stop(5, CARET_IN_TEXT, 1)));
    // The count includes both the pressed formula and the one reached, so 5 up to 3 makes 3. The
    // steps belong to one drag: going from 2 to 4 must also unmark 2 and 3, and coming back to 5
    // leaves that formula selected as a whole.
    struct Case {
        std::int32_t into;
        std::int32_t count;
        std::vector<std::int32_t> selected;
    } cases[] = {{3, 3, {3, 4, 5}}, {2, 4, {2, 3, 4, 5}}, {4, 2, {4, 5}}, {5, 1, {5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.into);
        EXPECT_EQ(
            caret_.ExtendSelectionToPoint(MiddleOf(*Stop(c.into, CARET_IN_TEXT, 0)), first, last),
            1);
        EXPECT_EQ(caret_.GetFormulaSelectionCount(), c.count);
        EXPECT_EQ(Caret().formula, c.into);
        std::vector<std::int32_t> selected;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            if (Formula(i).GetRoot()->IsSelected())
                selected.push_back(i);
        EXPECT_EQ(selected, c.selected);
    }
    caret_.ClearCurrentStop();
    EXPECT_EQ(caret_.ExtendSelectionToPoint({0, 0}, first, last), 0);
}

TEST_F(CaretHitTestingTest, VerticalAndPageMoves) {
    Document({u"ab", u"cd", u"ef"});
    const CFormulaTree* first = &Formula(0);
    const CFormulaTree* last = &Formula(2);
    PlaceCaret(0, CARET_IN_TEXT, 1);
    EXPECT_EQ(caret_.MoveUp(), 1);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_IN_TEXT, 1})) << "nothing above the first line";
    EXPECT_EQ(caret_.MoveDown(), 1);
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_IN_TEXT, 1})) << "the column kept";
    EXPECT_EQ(caret_.MoveDown(), 1);
    // The caret is already in the last formula, so this second move changes nothing and still
    // returns 1.
    EXPECT_EQ(caret_.MoveDown(), 1);
    EXPECT_EQ(Caret(), (CaretAt{2, CARET_IN_TEXT, 1}));
    EXPECT_EQ(caret_.MoveUp(), 1);
    EXPECT_EQ(Caret(), (CaretAt{1, CARET_IN_TEXT, 1}));

    // Even a page of one pixel gets to the next formula. Page moves land on a formula's first stop
    // and don't keep the column as MoveDown does.
    EXPECT_EQ(caret_.PageDown(first, last, 1), 1);
    EXPECT_EQ(Caret(), (CaretAt{2, CARET_BEFORE, -1})) << "the next formula's first stop";
    EXPECT_EQ(caret_.PageDown(first, last, 1000), 1);
    EXPECT_EQ(Caret(), (CaretAt{2, CARET_BEFORE, -1})) << "the last formula: its first stop";
    EXPECT_EQ(caret_.PageUp(first, last, 1000), 1);
    EXPECT_EQ(Caret(), (CaretAt{0, CARET_BEFORE, -1})) << "a client height up";
    caret_.ClearCurrentStop();
    EXPECT_EQ(caret_.MoveUp(), 0);
    EXPECT_EQ(caret_.PageDown(first, last, 10), 0);
}

}  // namespace
}  // namespace tq
