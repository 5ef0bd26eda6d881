// The units list box: a row's tree after the check mark's width at the
// row's top, the check mark at the left edge centred on the tree, the
// selected row's tree on the highlight colour beside a mark on the window
// colour, rows without a tree, and trees built once however often Qt asks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "formula/window/UnitTrees.h"
#include "platform/gfx/RecordingGraphics.h"
#include "units/UnitRowPainting.h"
#include "units/UnitTreeCache.h"
#include "units_ui/CUnitsListBox.h"
#include "units_ui/UnitsFixture.h"

namespace tq::test {
namespace {

using gfx::Argb;
using gfx::CallKind;
using gfx::DrawCall;

// The two colours differ, so the colour of a recorded fill tells whether the window or the
// highlight was painted.
constexpr ColorRef kWindow = 0xF0F0F0;
constexpr ColorRef kHighlight = 0x804020;

class UnitsListBoxTest : public UnitsFixture {
protected:
    UnitsListBoxTest() {
        mark_.width = 13;
        mark_.height = 13;
        // One plain colour is enough here, since the tests look at where the mark is drawn and not
        // at its pixels.
        mark_.pixels.assign(13 * 13, gfx::ArgbFromColorRef(kWindow));
        look_.window = kWindow;
        look_.highlight = kHighlight;
        // The look holds only the address of the mark, so both are members of the fixture and live
        // equally long.
        look_.checkMark = &mark_;
        look_.checkWidth = 13;
        look_.checkHeight = 13;
    }
    std::unique_ptr<CFormulaTree> Tree(CompoundNumberMeasure m) {
        return BuildMeasureTree(window_, m, 1, 1, std::nullopt);
    }
    // Keeps the order of recording, so element 0 is the first call of that kind.
    static std::vector<DrawCall> OfKind(const gfx::RecordingGraphics& g, CallKind kind) {
        std::vector<DrawCall> found;
        for (const DrawCall& c : g.Calls())
            if (c.kind == kind)
                found.push_back(c);
        return found;
    }

    ArgbImage mark_;
    UnitRowLook look_;
};

TEST_F(UnitsListBoxTest, TheCheckMarkIsCentredOnTheTreeWhichFollowsIt) {
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        // Built anew for each pass, because painting moves the tree to its row and sets its
        // selection.
        std::unique_ptr<CFormulaTree> tree = Tree(Measure({{u"km", 1}, {u"h", -1}}));
        const NodeRect before = tree->GetRect();
        gfx::RecordingGraphics g(metrics_);
        // The row is one pixel higher than the tree, as in the list's own size hints.
        PaintUnitRow(g, tree.get(), gfx::Rect{0, 40, 200, before.Height() + 1}, selected, true,
                     look_);
        const NodeRect r = tree->GetRect();
        EXPECT_EQ(r.left, 13);
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.Height(), before.Height());
        const std::vector<DrawCall> pictures = OfKind(g, CallKind::DrawPicture);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].rect.x, 13);
        EXPECT_EQ(pictures[0].rect.y, 40);
        const std::vector<DrawCall> marks = OfKind(g, CallKind::DrawImage);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].rect.x, 0);
        // Each height is halved on its own with integer division, so 13 / 2 counts as 6.
        EXPECT_EQ(marks[0].rect.y, 40 + r.Height() / 2 - 13 / 2);
        // The tree's picture is filled with the row's colour; the mark keeps
        // the window colour it was drawn on, and the row around it too.
        std::vector<Argb> rowFills;
        std::vector<Argb> treeFills;
        // Surface 0 is the row itself; fills on another surface went into the tree's picture.
        for (const DrawCall& c : OfKind(g, CallKind::FillRectangle))
            (c.surface == 0 ? rowFills : treeFills).push_back(c.colour);
        EXPECT_EQ(rowFills, std::vector<Argb>{gfx::ArgbFromColorRef(kWindow)});
        ASSERT_FALSE(treeFills.empty());
        // Only the first fill is the background. Later ones come from the tree's own nodes and are
        // not checked.
        EXPECT_EQ(treeFills[0], gfx::ArgbFromColorRef(selected ? kHighlight : kWindow));
        EXPECT_EQ(tree->GetRoot()->IsSelected(), selected ? 1 : 0);
    }
}

TEST_F(UnitsListBoxTest, ATwentyPixelTreeAndAThirteenPixelMarkLeaveFourPixelsAbove) {
    // The arithmetic the mark's place follows, on a tree of exactly 20.
    std::unique_ptr<CFormulaTree> tree = Tree(Measure({{u"m", 1}}));
    const NodeRect r = tree->GetRect();
    {
        CriticalSectionGuard guard(window_.GetLock());
        // Only the bottom edge changes, to 20 below the top. The guard's scope ends before the row
        // is painted.
        tree->GetRoot()->SetSubtreeRect({Px(r.left), Px(r.top), Px(r.right), Px(r.top + 20)});
    }
    gfx::RecordingGraphics g(metrics_);
    PaintUnitRow(g, tree.get(), gfx::Rect{0, 100, 200, 21}, false, true, look_);
    const std::vector<DrawCall> marks = OfKind(g, CallKind::DrawImage);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].rect.x, 0);
    // 100 + 20 / 2 - 13 / 2 = 100 + 10 - 6 = 104. Halving the difference at once, (20 - 13) / 2 =
    // 3, would give 103.
    EXPECT_EQ(marks[0].rect.y, 104);
}

TEST_F(UnitsListBoxTest, ARowWithoutATreeKeepsTheDefaultHeightAndIsBlank) {
    gfx::RecordingGraphics g(metrics_);
    // Selected and checked are both set, yet without a tree the single fill in the window colour
    // is all that is drawn: no highlight and no mark.
    PaintUnitRow(g, nullptr, gfx::Rect{0, 0, 100, 16}, true, true, look_);
    ASSERT_EQ(g.Calls().size(), 1u);
    EXPECT_EQ(g.Calls()[0].kind, CallKind::FillRectangle);
    EXPECT_EQ(g.Calls()[0].colour, gfx::ArgbFromColorRef(kWindow));

    // The list gets the address of this cache, so the cache is declared first and destroyed last.
    UnitTreeCache trees([](std::int32_t) { return std::unique_ptr<CFormulaTree>(); });
    CUnitsListBox list;
    CUnitsListBox plain;
    list.SetTrees(&trees, nullptr);
    list.addItem(new QListWidgetItem);
    plain.addItem(new QListWidgetItem);
    // Compared with a list that has no cache, since the default height depends on the style and
    // font in use.
    EXPECT_EQ(list.sizeHintForRow(0), plain.sizeHintForRow(0));
}

TEST_F(UnitsListBoxTest, EachTreeIsBuiltOnceHoweverOftenQtAsksForSizes) {
    const CompoundNumberMeasure rows[] = {Measure({{u"m", 1}}), Measure({{u"km", 2}}),
                                          Measure({{u"kn", 1}}), Measure({{u"km", 1}, {u"h", -1}})};
    // Indices 0 to 3 give a tree. Index 4, the fifth row, gives null and does not add to the build
    // count.
    UnitTreeCache trees(
        [&](std::int32_t index) { return index >= 0 && index < 4 ? Tree(rows[index]) : nullptr; });
    CUnitsListBox list;
    list.SetTrees(&trees, nullptr);
    for (int i = 0; i < 5; ++i)
        list.addItem(new QListWidgetItem);
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Fifty asks on top of those Qt makes itself while showing the list.
    for (int ask = 0; ask < 10; ++ask)
        for (int row = 0; row < 5; ++row)
            list.sizeHintForRow(row);
    list.repaint();
    EXPECT_EQ(trees.GetBuildCount(), 4) << "the fifth row has none";
    EXPECT_GT(list.sizeHintForRow(3), list.sizeHintForRow(0)) << "a fraction is taller";
    const NodeRect r = trees.Get(1)->GetRect();
    EXPECT_EQ(list.sizeHintForRow(1), r.Height() + 1);
    // Clearing drops the trees but not the count, so one more ask for row 1 takes it from 4 to 5.
    trees.Clear();
    list.sizeHintForRow(1);
    EXPECT_EQ(trees.GetBuildCount(), 5) << "built anew after the cache was emptied";
}

}  // namespace
}  // namespace tq::test
