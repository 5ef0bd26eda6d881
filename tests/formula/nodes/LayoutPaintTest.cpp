/*
 * Checks how a formula is measured, laid out and painted without a real font or window: fake
 * metrics give simple widths, and recording graphics keep the draw calls for reading back. Arrange
 * places the boxes from the origin, Offset moves the formula to its place, and Paint draws it into
 * a picture in the formula's own coordinates, then copies the picture to the screen at that place.
 * A call's surface tells the two apart, 0 being the screen. The picture is kept between paints, so
 * what one Paint leaves behind decides how much the next one draws.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/nodes/kinds/CSymbolFormulaNode.h"
#include "platform/gfx/RecordingGraphics.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

using gfx::CallKind;
using gfx::DrawCall;
using test::FakeHost;
using test::FakeTree;
using test::TestNode;

class LayoutPaintTest : public ::testing::Test {
protected:
    // The tree owns the root, and a second call in the same test destroys the first formula along
    // with its nodes, so pointers into it must not be used after that.
    CRootFormulaNode& NewRoot() {
        tree_.root = std::make_unique<CRootFormulaNode>(&tree_, 0);
        return static_cast<CRootFormulaNode&>(*tree_.root);
    }
    // A leaf of fixed size, so that a test's numbers do not depend on text. The baseline is
    // counted down from the leaf's top. The root's row owns the leaf, and the returned pointer
    // lasts as long as the leaf stays there.
    TestNode* AddLeaf(CRootFormulaNode& root, std::int32_t width, std::int32_t height,
                      std::int32_t baseline = 0) {
        auto leaf = tree_.Make();
        leaf->SetBox(width, height, baseline);
        TestNode* raw = leaf.get();
        root.GetMainRow()->Append(std::move(leaf));
        return raw;
    }
    // Returns copies in the order they were drawn, so that a result stays usable after the
    // recorder is cleared or painted on again.
    std::vector<DrawCall> CallsOf(CallKind kind) const {
        std::vector<DrawCall> calls;
        for (const DrawCall& call : screen_.Calls())
            if (call.kind == kind)
                calls.push_back(call);
        return calls;
    }

    test::FormulaServices services_;
    FakeHost host_{services_};
    FakeTree tree_{host_, 7};
    gfx::FakeTextMetrics metrics_;
    gfx::RecordingGraphics screen_;
};

TEST_F(LayoutPaintTest, RootLaysItsRowOutFromTheLeft) {
    CRootFormulaNode& root = NewRoot();
    auto letter = std::make_unique<CRowFormulaNode>(&tree_, 0);
    letter->SetText(u"x");
    CFormulaNode* x = letter.get();
    root.GetMainRow()->Append(std::move(letter));
    root.Arrange(metrics_);
    EXPECT_EQ(x->GetOwnRect(), (PxBox(3, 0, 9, 18))) << "a 12-point letter on fake metrics";
    EXPECT_EQ(root.GetSubtreeRect(), (PxBox(0, 0, 9, 18)));
    EXPECT_EQ(x->GetBaseline(), Px(9));

    CRootFormulaNode& two = NewRoot();
    TestNode* first = AddLeaf(two, 10, 8, 2);
    TestNode* second = AddLeaf(two, 5, 8, 6);
    // The row lines its parts up on the lowest baseline, 6. The first leaf, with its baseline at
    // 2, moves down by 4 to stand at 4..12, and the second stays at 0..8, which makes the row 12
    // high. Across, the margin of 3, the widths 10 and 5 and a gap of 3 between them come to 21.
    two.Arrange(metrics_);
    EXPECT_EQ(first->GetSubtreeRect(), (PxBox(3, 4, 13, 12)));
    EXPECT_EQ(second->GetSubtreeRect(), (PxBox(16, 0, 21, 8)));
    EXPECT_EQ(two.GetSubtreeRect(), (PxBox(0, 0, 21, 12)));
    EXPECT_EQ(two.GetBaseline(), Px(6));

    // Relaid out after a move, everything comes back to the same place.
    two.Offset(Px(40), Px(30));
    // Arrange starts from the origin and does not add to where the boxes were, so the move is lost
    // and has to be made again after each layout.
    two.Arrange(metrics_);
    EXPECT_EQ(second->GetSubtreeRect(), (PxBox(16, 0, 21, 8)));
}

// Parts of a fractional width stand side by side at their measured widths:
// a long row is as wide as its parts together, where whole-pixel boxes lost
// up to a pixel at every part.
TEST_F(LayoutPaintTest, ALongRowIsAsWideAsItsUnroundedParts) {
    CRootFormulaNode& root = NewRoot();
    constexpr std::int32_t kParts = 40;
    for (std::int32_t i = 0; i < kParts; ++i) {
        auto part = std::make_unique<CRowFormulaNode>(&tree_, 1);
        part->SetText(u"a.");  // 5 + 2.5 pixels at level 1
        root.GetMainRow()->Append(std::move(part));
    }
    // Text is measured by its size level, so the levels are settled before the layout reads them.
    root.PropagateSizeLevels();
    root.Arrange(metrics_);
    // Forty parts of 7.5 make 300 and the 39 gaps of 3 between them make 117, so the row is 417
    // wide and the formula, with its margin, 420.
    const LayoutUnit parts = PxF(7.5) * kParts + Px(3) * (kParts - 1);
    EXPECT_EQ(root.GetMainRow()->GetWidth(), parts);
    EXPECT_EQ(root.GetSubtreeRect().Width(), Px(3) + parts) << "after the root's margin";
    const CFormulaNode* last = root.GetMainRow()->GetAt(kParts - 1);
    EXPECT_EQ(last->GetSubtreeRect().right, Px(3) + parts);
}

// The pixel rectangles a window takes from a box: all the pixels it touches
// to place and repaint it, the nearest ones to draw over it or hit-test it.
struct PixelCase {
    // One box in layout units and the two pixel rectangles taken from it.
    LayoutBox box;
    NodeRect covered;
    NodeRect nearest;
};
// Covering rounds the left and top down and the right and bottom up. The nearest pixels round each
// edge alone, a half going up: 3.5 becomes 4 and -3.5 becomes -3. A caret line at 10.5 therefore
// covers the pixel column 10..11, but its nearest rectangle has no width.
const PixelCase kPixelCases[] = {
    {PxBox(2, 3, 7, 9), {2, 3, 7, 9}, {2, 3, 7, 9}},
    {PxBoxF(2.25, 3.5, 7.75, 9.5), {2, 3, 8, 10}, {2, 4, 8, 10}},
    {PxBoxF(-2.25, -3.5, -0.75, 0), {-3, -4, 0, 0}, {-2, -3, -1, 0}},
    {PxBoxF(10.5, 4, 10.5, 20), {10, 4, 11, 20}, {11, 4, 11, 20}},  // a caret line
};

class PixelBoundsTest : public LayoutPaintTest,
                        public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PixelBoundsTest, BoxesMeetWholePixelsOnlyAtTheWindow) {
    const PixelCase& c = kPixelCases[GetParam()];
    EXPECT_EQ(c.box.PixelBounds(), c.covered);
    EXPECT_EQ(c.box.RoundedPixels(), c.nearest);
}

INSTANTIATE_TEST_SUITE_P(Box, PixelBoundsTest, test::Rows(kPixelCases),
                         test::RowNames(kPixelCases, [](const PixelCase& c) {
                             // The covered rectangle names the case, as it is whole and no two
                             // rows share it.
                             return std::to_string(c.covered.left) + " " +
                                    std::to_string(c.covered.top) + " " +
                                    std::to_string(c.covered.right) + " " +
                                    std::to_string(c.covered.bottom);
                         }));

// In 64ths, 4.505 is 288.32, which goes to 288, or 4.5; -4.51 is -288.64, which goes to -289, or
// -4.515625. A value that is not a number becomes zero, so it cannot spread through a layout.
TEST_F(LayoutPaintTest, LayoutUnitsAreTheNearestSixtyFourthOfAPixel) {
    EXPECT_EQ(LayoutUnit::FromPixels(4.505), PxF(4.5)) << "the nearest 1/64";
    EXPECT_EQ(LayoutUnit::FromPixels(-4.51), PxF(-4.515625));
    EXPECT_EQ(LayoutUnit::FromPixels(std::numeric_limits<double>::quiet_NaN()), LayoutUnit{});
}

struct MeasureCase {
    const char16_t* text;
    std::int32_t level;
    LayoutBox own;
    LayoutUnit baseline;
};
// On the fake metrics a letter is 6, 5 or 4 pixels wide at levels 0, 1 and 2, and a line is 18, 15
// or 12 high with its baseline halfway down. The full stop takes half a letter's width, and an
// empty text still takes the 3 of a blank.
const MeasureCase kMeasureCases[] = {
    {u"", 0, PxBox(0, 0, 3, 18), Px(9)},  // one blank, never zero wide
    {u"ab", 0, PxBox(0, 0, 12, 18), Px(9)},
    {u"a.", 1, PxBoxF(0, 0, 7.5, 15), PxF(7.5)},  // 5 + 2.5 wide, unrounded
    {u"abc", 2, PxBox(0, 0, 12, 12), Px(6)},
};

class MeasuredTextTest : public LayoutPaintTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MeasuredTextTest, MeasuringText) {
    const MeasureCase& c = kMeasureCases[GetParam()];
    // The node stands alone, outside a root, so its box starts at 0 instead of after the margin of
    // 3.
    CRowFormulaNode node(&tree_, c.level);
    node.SetText(c.text);
    node.Arrange(metrics_);
    // Asked for directly here; in the root tests a layout of the whole formula leaves the
    // baselines set.
    node.CalcBaseline();
    EXPECT_EQ(node.GetOwnRect(), c.own) << "level " << c.level;
    EXPECT_EQ(node.GetSubtreeRect(), c.own);
    EXPECT_EQ(node.GetBaseline(), c.baseline);
}

INSTANTIATE_TEST_SUITE_P(Text, MeasuredTextTest, test::Rows(kMeasureCases),
                         test::RowNames(kMeasureCases, [](const MeasureCase& c) {
                             return std::u16string(c.text) + u" level " +
                                    WidenString(std::to_string(c.level));
                         }));

// A leaf laid out again in its formula lands where it did, its subtree its
// measured box. An empty or blank fixed text kept the box it had been moved
// to, and a symbol never took its box as its subtree, so that each relayout
// pushed them further right.
struct LeafCase {
    FormulaNodeType type;
    const char16_t* text;
};
constexpr LeafCase kLeafCases[] = {
    {NODE_TYPE_STRING, u""}, {NODE_TYPE_STRING, u"   "}, {NODE_TYPE_STRING, u"ab"},
    {NODE_TYPE_SYMBOL, u""}, {NODE_TYPE_SYMBOL, u"s"},
};

class RelaidLeafTest : public LayoutPaintTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RelaidLeafTest, ALeafLaidOutAgainLandsWhereItDid) {
    const LeafCase& c = kLeafCases[GetParam()];
    CRootFormulaNode& root = NewRoot();
    std::unique_ptr<CFormulaNode> leaf;
    // The real node classes are used rather than the test leaf, because their own measuring is
    // what must give the same result twice.
    if (c.type == NODE_TYPE_STRING)
        leaf = std::make_unique<CStringFormulaNode>(&tree_, 0);
    else
        leaf = std::make_unique<CSymbolFormulaNode>(&tree_, 0);
    leaf->SetText(c.text);
    CFormulaNode* raw = leaf.get();
    root.GetMainRow()->Append(std::move(leaf));
    root.Arrange(metrics_);
    // Both boxes are copied, since the second layout writes to the node's own and a comparison has
    // to be with the first result.
    const LayoutBox own = raw->GetOwnRect();
    const LayoutBox subtree = raw->GetSubtreeRect();
    root.Arrange(metrics_);
    const std::u16string text = c.text;
    const std::string what =
        "type " + std::to_string(c.type) + ", " + std::to_string(text.size()) + " characters";
    EXPECT_EQ(raw->GetOwnRect(), own) << what;
    EXPECT_EQ(raw->GetSubtreeRect(), subtree) << what;
    EXPECT_EQ(subtree, own) << what;
    // The root's margin, and nothing added to it by the second layout.
    EXPECT_EQ(own.left, 3) << what;
}

INSTANTIATE_TEST_SUITE_P(Leaf, RelaidLeafTest, test::Rows(kLeafCases),
                         test::RowNames(kLeafCases, [](const LeafCase& c) {
                             // Named by the length of the text, because an empty or blank text
                             // would not show in a name.
                             return "type " + std::to_string(c.type) + " " +
                                    std::to_string(std::u16string_view(c.text).size());
                         }));

// The child stands right after the parent's own width of 4, with no gap, so the parent's subtree
// is 10 wide and takes its height of 6 from the child. The offset of 5 and 7 is then added alike
// to the parent's own box, its subtree and the child.
TEST_F(LayoutPaintTest, OffsetMovesChildrenWithTheNode) {
    auto parent = tree_.Make(NODE_TYPE_SYMBOL, 1);
    parent->SetBox(4, 4);
    auto child = tree_.Make();
    child->SetBox(6, 6);
    TestNode* inner = child.get();
    parent->Row(0)->Append(std::move(child));
    parent->Arrange(metrics_);
    EXPECT_EQ(inner->GetSubtreeRect(), (PxBox(4, 0, 10, 6)));
    parent->Offset(Px(5), Px(7));
    EXPECT_EQ(parent->GetOwnRect(), (PxBox(5, 7, 9, 11)));
    EXPECT_EQ(parent->GetSubtreeRect(), (PxBox(5, 7, 15, 13)));
    EXPECT_EQ(inner->GetSubtreeRect(), (PxBox(9, 7, 15, 13)));
}

// What differs between the arcs of one wave: the corner of the arc's box and the angle it starts
// from. Size and sweep are the same for each and are checked in the loop.
struct Arc {
    double x, y, start;
    bool operator==(const Arc&) const = default;
};
struct WaveCase {
    const char* what;
    std::int32_t width;
    std::int32_t showError;
    std::vector<Arc> arcs;
};
// The leaf starts at 3, after the margin, and an arc 3 wide is drawn for each step that begins
// left of its right edge. Width 8 ends at 11, so arcs begin at 3, 6 and 9; width 10 ends at 13,
// which lets in one more at 12. The start angle alternates between 180 and 0, which makes the
// wave.
const WaveCase kWaveCases[] = {
    {"width 8", 8, 1, {{3, 9, 180}, {6, 9, 0}, {9, 9, 180}}},
    {"width 10", 10, 1, {{3, 9, 180}, {6, 9, 0}, {9, 9, 180}, {12, 9, 0}}},
    {"ShowError off", 10, 0, {}},
};

class ErrorWaveTest : public LayoutPaintTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ErrorWaveTest, ErrorWaveUnderTheNode) {
    services_.settings->ErrorColor = Rgb(0xC0, 0, 0);
    const WaveCase& c = kWaveCases[GetParam()];
    // Set before Paint, which is where it counts: with 0 the leaf keeps its error mark and no arc
    // is drawn.
    services_.settings->ShowError = c.showError;
    CRootFormulaNode& root = NewRoot();
    TestNode* leaf = AddLeaf(root, c.width, 9);
    leaf->SetErrorMark(1);
    root.Arrange(metrics_);
    // The move does not show in the expected arcs, which still begin at x 3 because they are drawn
    // in the picture's coordinates.
    root.Offset(Px(100), Px(50));
    screen_.ClearCalls();
    root.Paint(screen_, 0, Rgb(255, 255, 255));
    std::vector<Arc> arcs;
    for (const DrawCall& call : CallsOf(CallKind::DrawArc)) {
        EXPECT_NE(call.surface, 0) << "drawn into the picture";
        // The setting's red of 0xC0 as an opaque colour, with alpha in the top byte and red next
        // to it.
        EXPECT_EQ(call.colour, 0xFFC00000u);
        EXPECT_EQ(call.rect.width, 3);
        EXPECT_EQ(call.rect.height, 3);
        EXPECT_EQ(call.sweepAngle, 180);
        arcs.push_back({call.rect.x, call.rect.y, call.startAngle});
    }
    EXPECT_EQ(arcs, c.arcs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Wave, ErrorWaveTest, test::Rows(kWaveCases),
                         test::RowNames(kWaveCases,
                                        [](const WaveCase& c) { return std::string(c.what); }));

// The leaves stand at 3..13 and 16..22 and are 8 high, so the formula is 22 by 8 and its picture
// 26 by 12.
TEST_F(LayoutPaintTest, GlyphsAndSelectionLandOnePixelLowerInThePicture) {
    CRootFormulaNode& root = NewRoot();
    AddLeaf(root, 10, 8);
    TestNode* selected = AddLeaf(root, 6, 8);
    selected->SetSelected(1);
    root.Arrange(metrics_);
    root.Offset(Px(20), Px(30));
    root.Paint(screen_, 0, Rgb(255, 255, 255));

    const auto fills = CallsOf(CallKind::FillRectangle);
    // The order counts as well as the number: the background is filled first, or it would cover
    // the selection.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].rect, gfx::RectF(0, 0, 26, 12)) << "background, 4 pixels larger";
    EXPECT_EQ(fills[0].colour, 0xFFFFFFFFu);
    // The selected leaf is 6 by 8 at 16, 0. Its fill grows by 2 each way to 8 by 10 and, like the
    // glyphs, starts one pixel down.
    EXPECT_EQ(fills[1].rect, gfx::RectF(16, 1, 8, 10)) << "subtree widened by 2";
    EXPECT_EQ(fills[1].colour, FakeHost::kHighlight);
    const auto boxes = CallsOf(CallKind::DrawRectangle);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rect, gfx::RectF(3, 1, 10, 8));
    EXPECT_EQ(boxes[0].colour, gfx::ArgbFromColorRef(services_.settings->NodeColor));
    EXPECT_EQ(boxes[1].rect, gfx::RectF(16, 1, 6, 8));
    // A selected node is drawn in the highlight's text colour, while the other keeps the colour
    // from the settings.
    EXPECT_EQ(boxes[1].colour, FakeHost::kHighlightText);
    const auto copies = CallsOf(CallKind::DrawPicture);
    ASSERT_EQ(copies.size(), 1u);
    // Only this copy uses the offset of 20 and 30; it is the one place where the formula's
    // position reaches the screen.
    EXPECT_EQ(copies[0].rect, gfx::RectF(20, 30, 26, 12)) << "at the formula's place";
    EXPECT_EQ(copies[0].surface, 0);
}

TEST_F(LayoutPaintTest, AnUnchangedFormulaIsDrawnOnceThenCopied) {
    CRootFormulaNode& root = NewRoot();
    TestNode* leaf = AddLeaf(root, 10, 8);
    root.Arrange(metrics_);

    // The steps run in order on one formula and build on each other: the first makes the picture
    // that the second reuses, and "request used up" means something only straight after the
    // repaint request. A new step must allow for the state the earlier ones leave.
    struct Step {
        const char* what;
        void (*change)(FakeTree&, CRootFormulaNode&, TestNode&);
        // Whether the step must make a new picture. The copy to the screen is expected either way.
        bool redrawn;
    } steps[] = {
        {"first paint", [](FakeTree&, CRootFormulaNode&, TestNode&) {}, true},
        {"nothing changed", [](FakeTree&, CRootFormulaNode&, TestNode&) {}, false},
        {"moved only", [](FakeTree&, CRootFormulaNode& r, TestNode&) { r.Offset(Px(5), Px(5)); },
         false},
        {"dirty", [](FakeTree& t, CRootFormulaNode&, TestNode&) { t.SetDirty(); }, true},
        {"repaint request",
         [](FakeTree&, CRootFormulaNode& r, TestNode&) { r.SetRepaintRequest(1); }, true},
        {"request used up", [](FakeTree&, CRootFormulaNode&, TestNode&) {}, false},
        {"selected", [](FakeTree&, CRootFormulaNode& r, TestNode&) { r.SetSelected(1); }, true},
        {"grown",
         [](FakeTree&, CRootFormulaNode& r, TestNode& l) {
             l.SetBox(12, 8);
             // The layout has to run again for the new width to reach the root, whose size decides
             // that the old picture no longer fits.
             r.Arrange(gfx::FakeTextMetrics{});
         },
         true},
    };
    for (const Step& step : steps) {
        step.change(tree_, root, *leaf);
        screen_.ClearCalls();
        root.Paint(screen_, 0, 0);
        // The formula has one leaf, which draws one box, so one new picture and one box go
        // together, and a step that only copies has neither.
        EXPECT_EQ(CallsOf(CallKind::CreatePicture).size(), step.redrawn ? 1u : 0u) << step.what;
        EXPECT_EQ(CallsOf(CallKind::DrawRectangle).size(), step.redrawn ? 1u : 0u) << step.what;
        EXPECT_EQ(CallsOf(CallKind::DrawPicture).size(), 1u) << step.what;
        // Paint clears the dirty mark; otherwise every later step would be redrawn.
        EXPECT_FALSE(tree_.IsDirty()) << step.what;
    }
    // Nothing has changed since the last step, yet the first call on another target makes a new
    // picture instead of copying the old one.
    gfx::RecordingGraphics otherScreen;
    root.Paint(otherScreen, 0, 0);
    EXPECT_EQ(otherScreen.Calls().front().kind, CallKind::CreatePicture)
        << "a picture copies only to its own target";
}

TEST_F(LayoutPaintTest, InvisibleNodesDrawNothingBelowThem) {
    CRootFormulaNode& root = NewRoot();
    auto parent = tree_.Make(NODE_TYPE_SYMBOL, 1);
    parent->SetBox(4, 4);
    auto child = tree_.Make();
    child->SetBox(4, 4);
    TestNode* inner = child.get();
    parent->Row(0)->Append(std::move(child));
    TestNode* outer = parent.get();
    root.GetMainRow()->Append(std::move(parent));
    root.Arrange(metrics_);
    outer->SetVisible(0);
    // The child is made visible on purpose: its own flag must not bring it back while the node
    // above it is hidden.
    inner->SetVisible(1);
    root.Paint(screen_, 0, 0);
    EXPECT_TRUE(CallsOf(CallKind::DrawRectangle).empty());

    root.SetVisible(0);
    screen_.ClearCalls();
    // Marked dirty so that there is a reason to redraw as well as a picture from the first paint
    // to copy; a hidden root must do neither.
    tree_.SetDirty();
    root.Paint(screen_, 0, 0);
    EXPECT_TRUE(screen_.Calls().empty()) << "an invisible formula is not even copied";
}

}  // namespace
}  // namespace tq
