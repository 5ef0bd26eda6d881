// The units combo box on fake metrics with an owner of its own: items sized
// by their own trees (an item without one keeps the default size and is
// blank), extents kept per item, the caption while nothing is chosen and the
// box is not focused, the highlight under the selected tree only, a reset
// that frees every tree, and each tree built once however often Qt asks.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <map>
#include <vector>

#include "formula/window/UnitTrees.h"
#include "units_ui/CUnitsComboBox.h"
#include "units_ui/UnitsFixture.h"

namespace tq::test {
namespace {

constexpr std::int32_t kBox = 1196;

// Builds the trees of its list, none for a null entry, and counts them.
class FakeOwner final : public UnitTreeOwner {
public:
    FakeOwner(FormulaHost& window, std::vector<std::optional<CompoundNumberMeasure>> units)
        : window_(window), units_(std::move(units)) {}
    std::unique_ptr<CFormulaTree> BuildUnitTree(std::int32_t ctrlId, std::int32_t index) override {
        ++asked[index];
        if (ctrlId != kBox || index < 0 || static_cast<std::size_t>(index) >= units_.size() ||
            !units_[static_cast<std::size_t>(index)])
            return nullptr;
        ++built;
        return BuildMeasureTree(window_, *units_[static_cast<std::size_t>(index)], 1, 1,
                                std::nullopt);
    }
    std::map<std::int32_t, int> asked;
    int built = 0;

private:
    FormulaHost& window_;
    std::vector<std::optional<CompoundNumberMeasure>> units_;
};

class UnitsComboBoxTest : public UnitsFixture {
protected:
    UnitsComboBoxTest()
        : owner_(window_,
                 {Measure({{u"km", 1}, {u"h", -1}}), std::nullopt, Measure({{u"km", 2}})}) {
        QPalette palette = box_.palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Highlight, QColor(0x20, 0x40, 0x80));
        box_.setPalette(palette);
        box_.view()->setPalette(palette);
        box_.SetOwner(&owner_, kBox, nullptr);
        box_.SetCaption(u"From unit");
        box_.AddUnits({u"km/h", u"", u"km^2"});
        box_.resize(160, 30);
    }
    // The closed box as it shows.
    QImage Closed() {
        box_.repaint();
        return box_.grab().toImage();
    }

    FakeOwner owner_;
    CUnitsComboBox box_;
};

TEST_F(UnitsComboBoxTest, ItemsTakeTheirTreesHeightsAndAnItemWithoutATreeIsBlank) {
    box_.showPopup();
    QAbstractItemView& view = *box_.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    const NodeRect first = box_.TreeOf(0)->GetRect();
    const NodeRect third = box_.TreeOf(2)->GetRect();
    EXPECT_EQ(view.visualRect(view.model()->index(0, 0)).height(), first.Height() + 1);
    EXPECT_EQ(view.visualRect(view.model()->index(2, 0)).height(), third.Height() + 1);
    EXPECT_NE(first.Height(), third.Height()) << "a fraction is taller than a power";

    // The second keeps the size an item of no tree has.
    CUnitsComboBox plain;
    plain.AddUnits({u""});
    EXPECT_EQ(view.sizeHintForIndex(view.model()->index(1, 0)).height(),
              plain.view()->sizeHintForIndex(plain.model()->index(0, 0)).height());
    EXPECT_EQ(box_.TreeOf(1), nullptr);
    EXPECT_FALSE(box_.ExtentOf(1));

    // Each extent is its own item's, however the items were measured.
    ASSERT_TRUE(box_.ExtentOf(2));
    EXPECT_EQ(box_.ExtentOf(2)->Height(), third.Height());
    EXPECT_EQ(box_.ExtentOf(0)->Height(), first.Height());
    EXPECT_FALSE(box_.ExtentOf(3)) << "no lookup runs past the items";
    EXPECT_FALSE(box_.ExtentOf(-1));

    // The blank row: the window colour throughout.
    view.setCurrentIndex(view.model()->index(0, 0));
    const QImage list = view.viewport()->grab().toImage();
    const QRect blank = view.visualRect(view.model()->index(1, 0));
    const double ratio = list.devicePixelRatio();
    for (int y = blank.top(); y <= blank.bottom(); ++y)
        for (int x = blank.left(); x < blank.right(); ++x)
            ASSERT_EQ(list.pixelColor(int(x * ratio), int(y * ratio)), QColor(Qt::white))
                << x << ", " << y;
    box_.hidePopup();
}

TEST_F(UnitsComboBoxTest, TheClosedBoxShowsTheCaptionOnlyWithoutTheFocus) {
    box_.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box_));
    ASSERT_EQ(box_.GetCurSel(), -1);
    EXPECT_EQ(box_.count(), 3) << "the caption is no item";

    box_.clearFocus();
    const QImage captioned = Closed();
    box_.setFocus();
    ASSERT_TRUE(box_.hasFocus());
    const QImage focused = Closed();

    box_.SetCaption(u"");
    const QImage focusedWithout = Closed();
    box_.clearFocus();
    const QImage without = Closed();
    EXPECT_NE(captioned, without) << "the caption shows while unfocused";
    EXPECT_EQ(focused, focusedWithout) << "nothing shows while focused";

    // A chosen unit shows its tree, focused or not.
    box_.setCurrentIndex(0);
    EXPECT_NE(Closed(), without);
}

TEST_F(UnitsComboBoxTest, TheSelectedItemIsHighlightedUnderItsTreeOnly) {
    box_.showPopup();
    QAbstractItemView& view = *box_.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    const QModelIndex index = view.model()->index(2, 0);
    view.setCurrentIndex(index);
    view.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    const QImage list = view.viewport()->grab().toImage();
    const QRect row = view.visualRect(index);
    // Where the tree was drawn in the row's own picture.
    const NodeRect tree = box_.TreeOf(2)->GetRect();
    ASSERT_EQ(tree.left, 0);
    ASSERT_EQ(tree.top, 0);
    const QColor highlight(0x20, 0x40, 0x80);
    const double ratio = list.devicePixelRatio();
    int under = 0;
    int covered = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x < row.right(); ++x) {
            // The tree's picture reaches 4 beyond its rectangle for what
            // leans out of it.
            const bool inside =
                x - row.left() < tree.Width() + 4 && y - row.top() < tree.Height() + 4;
            const QColor c = list.pixelColor(int(x * ratio), int(y * ratio));
            if (c == highlight) {
                ASSERT_TRUE(inside) << x << ", " << y << " is outside the tree " << tree.Width()
                                    << "x" << tree.Height() << " in the row " << row.x() << ", "
                                    << row.y() << " " << row.width() << "x" << row.height();
                ++under;
            } else if (!inside) {
                ASSERT_EQ(c, QColor(Qt::white)) << x << ", " << y;
            }
            covered += inside && c != QColor(Qt::white) ? 1 : 0;
        }
    }
    // The selected tree fills its nodes in its own selection colour: the
    // highlight shows around them, and nothing of the row's window colour.
    EXPECT_GT(under, 0) << "the tree stands on the highlight";
    EXPECT_GT(covered, tree.Width() * tree.Height() * 3 / 4) << "the tree stands on the highlight";
    box_.hidePopup();
}

TEST_F(UnitsComboBoxTest, EachTreeIsBuiltOnceAndAResetFreesThemAll) {
    box_.showPopup();
    QAbstractItemView& view = *box_.view();
    for (int ask = 0; ask < 10; ++ask)
        for (int row = 0; row < 3; ++row)
            view.sizeHintForIndex(view.model()->index(row, 0));
    box_.hidePopup();
    box_.setCurrentIndex(2);
    Closed();
    EXPECT_EQ(owner_.built, 2);
    for (const auto& [index, times] : owner_.asked)
        EXPECT_EQ(times, 1) << "item " << index;
    EXPECT_EQ(box_.GetTreeCount(), 2);
    // An index outside the items never reaches the owner.
    EXPECT_EQ(box_.TreeOf(3), nullptr);
    EXPECT_EQ(box_.TreeOf(-1), nullptr);
    EXPECT_EQ(owner_.asked.count(3) + owner_.asked.count(-1), 0u);

    box_.ResetUnits();
    EXPECT_EQ(box_.GetCurSel(), -1) << "no chosen unit";
    EXPECT_EQ(box_.GetTreeCount(), 0) << "every tree freed";
    box_.AddUnits({u"km/h", u"", u"km^2"});
    EXPECT_EQ(box_.GetCurSel(), -1);
    ASSERT_NE(box_.TreeOf(0), nullptr);
    EXPECT_EQ(owner_.built, 3) << "built anew after the reset";
}

}  // namespace
}  // namespace tq::test
