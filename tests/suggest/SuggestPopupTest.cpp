// The suggestion popup and its list as widgets on the offscreen screen,
// over the real catalogue, posting to a recording owner.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTest>
#include <memory>
#include <string>

#include "platform/InstanceRef.h"
#include "platform/Profile.h"
#include "platform/RecordingMessageTarget.h"
#include "suggest/SuggestMessages.h"
#include "suggest_ui/CSuggestWnd.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Builds a popup over a shown owner window with messages going to a recorder. The popup is given
// both the window and the recorder's handle, so they are declared before it and outlive it.
class SuggestPopupTest : public ::testing::Test {
protected:
    SuggestPopupTest() {
        Profile::SelectApplicationProfile(dir_.Path() / "Tarquil.ini");
        owner_.setGeometry(0, 0, 300, 200);
        owner_.show();
        popup_ = std::make_unique<CSuggestWnd>(owner_, target_.Handle());
    }
    ~SuggestPopupTest() override {
        // The popup goes while the profile it ran with is still selected.
        popup_.reset();
        Profile::SelectApplicationProfile(dir_.Path() / "unused.ini");
    }

    CSuggestSymbolsList& List() { return popup_->List(); }
    // A running total over the messages recorded so far, which is why the tests expect 1 and then
    // 2 rather than a fresh count after each action.
    std::size_t Accepts() {
        std::size_t count = 0;
        for (const WindowMessage& m : target_.Messages())
            count += m.id == WM_SUGGEST_ACCEPT ? 1 : 0;
        return count;
    }
    // Rows for a text that is no name itself.
    void Offer(std::u16string_view typed) {
        // The point is the caret in the owner's coordinates and 16 the height of its line. The
        // assertion leaves only this helper when it fails, not the calling test.
        ASSERT_TRUE(popup_->UpdateAndShow({10, 20}, 16, typed, typed));
    }

    test::TempDir dir_;
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
    RecordingMessageTarget target_;
    QWidget owner_;
    std::unique_ptr<CSuggestWnd> popup_;
};

TEST_F(SuggestPopupTest, AnExactNameHidesThePopupInThatCaseOnly) {
    EXPECT_FALSE(popup_->UpdateAndShow({10, 20}, 16, u"sin", u"sin"));
    EXPECT_FALSE(popup_->IsShown());
    EXPECT_FALSE(popup_->UpdateAndShow({10, 20}, 16, u"si", u"sin"));  // the whole word
    // Hiding compares the case as typed, while matching works in lower case. So Sin still offers
    // sin, and the matched text below comes back as sin.
    EXPECT_TRUE(popup_->UpdateAndShow({10, 20}, 16, u"Sin", u"Sin"));
    EXPECT_TRUE(popup_->IsShown());
    EXPECT_EQ(popup_->GetCurSel(), 0);
    EXPECT_EQ(List().GetItem(0)->Name(), u"sin");
    const auto choice = popup_->GetChoice();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->entry.Name(), u"sin");
    EXPECT_EQ(choice->matched, u"sin");
    // A number matches nothing, and the rows of the previous text are cleared as well.
    EXPECT_FALSE(popup_->UpdateAndShow({10, 20}, 16, u"12.5", u"12.5"));
    EXPECT_EQ(popup_->GetItemCount(), 0);
}

TEST_F(SuggestPopupTest, ThePopupSitsBelowTheCaretLineOrAboveItNearTheBottom) {
    Offer(u"absx");
    const QPoint caret = owner_.mapToGlobal(QPoint(10, 20));
    EXPECT_EQ(popup_->geometry().topLeft(), caret);
    // The list's rows fill it inside the border and the inset.
    EXPECT_EQ(List().height(), std::min(List().GetTotalHeight(), 94));
    // The width stays between 100 and 250, and a scroll bar adds its own width and 2 more.
    EXPECT_GE(popup_->width(), 100);
    EXPECT_LE(popup_->width(), 250 + 2 + List().ScrollBar().sizeHint().width());

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The popup takes owner coordinates, so the screen point is mapped back first. With 5 pixels
    // left below the caret the popup goes above, its bottom edge 16 higher, at the top of the
    // line. QRect gives the last pixel inside for bottom() and right(), hence the + 1 in both
    // checks.
    const QPoint low = owner_.mapFromGlobal(QPoint(area.left() + 20, area.bottom() - 5));
    ASSERT_TRUE(popup_->UpdateAndShow({low.x(), low.y()}, 16, u"absx", u"absx"));
    EXPECT_EQ(popup_->geometry().bottom() + 1, area.bottom() - 5 - 16);
    const QPoint right = owner_.mapFromGlobal(QPoint(area.right() - 5, area.top() + 50));
    ASSERT_TRUE(popup_->UpdateAndShow({right.x(), right.y()}, 16, u"absx", u"absx"));
    EXPECT_EQ(popup_->geometry().right() + 1, area.right() - 5);
}

TEST_F(SuggestPopupTest, RowsAreMeasuredOnceAsTheyComeIn) {
    Offer(u"x");
    for (std::int32_t i = 0; i < List().GetCount(); ++i) {
        const NodeSymbol& entry = *List().GetItem(i);
        // Rows of groups 7 to 10 only have lower bounds here. Other rows take their height from
        // the picture cell, at least 16, plus 2, so a cell of 20 gives a row of 22.
        if (entry.Group() >= 7 && entry.Group() <= 10) {
            EXPECT_GE(List().ItemHeight(i), 18) << i;
            EXPECT_GE(List().ItemWidth(i), 16) << i;
        } else {
            ASSERT_NE(entry.GetImageList(), nullptr);
            EXPECT_EQ(List().ItemHeight(i), std::max(entry.GetImageList()->CellHeight(), 16) + 2);
        }
    }
}

TEST_F(SuggestPopupTest, TheListScrollsAndSelectsWithinItsRows) {
    Offer(u"a");
    ASSERT_GT(List().GetTotalHeight(), List().VisibleHeight()) << "enough rows to scroll";
    EXPECT_TRUE(List().ScrollBar().isVisible());
    EXPECT_EQ(List().ScrollBar().property("ctrlId").toInt(), CSuggestSymbolsList::kScrollBarId);
    List().Scroll(RowScroll::kLineUp);
    EXPECT_EQ(List().GetScrollPosition(), 0);
    List().Scroll(RowScroll::kPageDown);
    List().Scroll(RowScroll::kPageDown);
    // Many more pages than needed, to show that paging stops where the last row meets the bottom
    // of the view.
    for (int i = 0; i < 50; ++i)
        List().Scroll(RowScroll::kPageDown);
    EXPECT_EQ(List().GetScrollPosition(), List().GetTotalHeight() - List().VisibleHeight());
    // Line by line until the rows from the top one fit; then no further.
    for (int i = 0; i < 5; ++i)
        List().Scroll(RowScroll::kLineDown);
    // Line steps may come to rest at a different place than pages do, so the position is read back
    // instead of computed.
    const std::int32_t bottom = List().GetScrollPosition();
    List().Scroll(RowScroll::kLineDown);
    EXPECT_EQ(List().GetScrollPosition(), bottom) << "the rest fits";

    // The current selection again scrolls nothing; outside the rows changes nothing.
    List().SetCurSel(0);
    EXPECT_EQ(List().GetScrollPosition(), bottom);
    List().SetCurSel(List().GetCount());
    List().SetCurSel(-1);
    EXPECT_EQ(List().GetCurSel(), 0);

    // Up and Down stop at the ends.
    QTest::keyClick(&List(), Qt::Key_Up);
    EXPECT_EQ(List().GetCurSel(), 0);
    // Three presses more than there are rows, so the last ones meet the end and must not wrap
    // round.
    for (std::int32_t i = 0; i < List().GetCount() + 3; ++i)
        QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_EQ(List().GetCurSel(), List().GetCount() - 1);
    popup_->MoveSelection(-1000);
    EXPECT_EQ(List().GetCurSel(), 0);
}

TEST_F(SuggestPopupTest, AClickOnARowOrEnterPostsTheAcceptAndNothingElseDoes) {
    Offer(u"absx");
    // The clicks below are placed by adding up row heights from the top, which only works while
    // all rows fit unscrolled.
    ASSERT_LT(List().GetTotalHeight(), List().VisibleHeight() + 1);
    QTest::keyClick(&List(), Qt::Key_Return);
    EXPECT_EQ(Accepts(), 1u);
    // Two pixels past the first row's height is inside the second row, so the click selects row 1
    // as well as posting.
    QTest::mouseClick(&List(), Qt::LeftButton, {}, QPoint(30, List().ItemHeight(0) + 2));
    EXPECT_EQ(Accepts(), 2u);
    EXPECT_EQ(List().GetCurSel(), 1);
    // Below the last row.
    List().resize(List().width(), List().GetTotalHeight() + 10);
    // The list was made 10 taller than its rows, so this point lies on the list but on no row.
    QTest::mouseClick(&List(), Qt::LeftButton, {}, QPoint(30, List().GetTotalHeight() + 3));
    EXPECT_EQ(Accepts(), 2u);
    EXPECT_EQ(List().GetCurSel(), 1);
    popup_->Hide();
    EXPECT_FALSE(popup_->IsShown());
    EXPECT_EQ(target_.Messages().back().id, WM_SUGGEST_CLOSED);
}

TEST_F(SuggestPopupTest, ARemovedEntryLeavesTheRowsAndTheChoice) {
    // This reference reaches the same list the popup reads, so entries added or removed here
    // concern the popup directly.
    InstanceRef<CSuggestionList> list;
    list->AddSymbol(NodeSymbol(u"xylo", 10));
    list->AddSymbol(NodeSymbol(u"xyz", 10));
    Offer(u"xy");
    ASSERT_EQ(List().GetItem(0)->Name(), u"xylo");
    // Selects xyz in the second row. When xylo goes, xyz moves up a row and the choice has to stay
    // with the entry, not with the row number.
    popup_->MoveSelection(1);
    list->RemoveSymbol(u"xylo", 10);
    EXPECT_EQ(List().IndexOf(nullptr), -1);
    for (std::int32_t i = 0; i < List().GetCount(); ++i)
        EXPECT_NE(List().GetItem(i)->Name(), u"xylo");
    ASSERT_TRUE(popup_->GetChoice());
    EXPECT_EQ(popup_->GetChoice()->entry.Name(), u"xyz");
    EXPECT_EQ(popup_->GetChoice()->matched, u"xy");
    popup_->grab();  // paints what is left
    list->RemoveSymbol(u"xyz", 10);
}

TEST_F(SuggestPopupTest, ThePopupHidesWithItsWindow) {
    Offer(u"absx");
    // Earlier messages are taken out, so the closing message found below comes from hiding the
    // owner.
    target_.Take();
    owner_.hide();
    EXPECT_FALSE(popup_->IsShown());
    ASSERT_FALSE(target_.Messages().empty());
    EXPECT_EQ(target_.Messages().back().id, WM_SUGGEST_CLOSED);
}

TEST_F(SuggestPopupTest, AMovedWindowHidesThePopupUnlessItWasPlacedAgain) {
    Offer(u"absx");
    const QPoint from = owner_.pos();
    owner_.move(from + QPoint(30, 0));
    // The event is sent by hand so that the popup hears of the move at once, without waiting for
    // the platform.
    QMoveEvent moved(owner_.pos(), from);
    QApplication::sendEvent(&owner_, &moved);
    EXPECT_FALSE(popup_->IsShown());
    // Placed at the caret's new place: a late notice of the move keeps it.
    Offer(u"absx");
    QApplication::sendEvent(&owner_, &moved);
    EXPECT_TRUE(popup_->IsShown());
}

// Without TARQUIL_SHOTS this only checks that "co" offers rows; with it, the popup's picture is
// saved in the directory it names.
TEST_F(SuggestPopupTest, Screenshot) {
    Offer(u"co");
    if (const char* shots = std::getenv("TARQUIL_SHOTS"))
        popup_->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/suggest_popup.png"));
    SUCCEED();
}

}  // namespace
}  // namespace tq
