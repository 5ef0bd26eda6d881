// The caption combo box through its list as the user opens, chooses in and
// closes it.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>

#include "controls/CCaptionComboBox.h"

namespace tq {
namespace {

class CaptionComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box_.SetCaption(u"Choose a task");
        box_.ResetContent();
        box_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box_));
    }
    void AddThree() {
        EXPECT_EQ(box_.AddString(u"one"), 1);
        EXPECT_EQ(box_.AddString(u"two", 0x1234), 2);
        EXPECT_EQ(box_.AddString(u"three"), 3);
    }
    // Ends the close-up the list reports once it has hidden.
    static void Settle() { QCoreApplication::processEvents(); }
    QStringList Shown() const {
        QStringList texts;
        for (int i = 0; i < box_.count(); ++i)
            texts << box_.itemText(i);
        return texts;
    }
    // The list opened, the real item at `row` of the open list chosen by the
    // keyboard, or none (Escape).
    void Choose(int row) {
        box_.showPopup();
        QAbstractItemView* list = box_.view();
        ASSERT_TRUE(list->isVisible());
        if (row < 0) {
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            list->setCurrentIndex(box_.model()->index(row, 0));
            QTest::keyClick(list, Qt::Key_Return);
        }
        Settle();
    }

    CCaptionComboBox box_;
};

TEST_F(CaptionComboBoxTest, AfterResetContentTheCaptionShowsAndNothingIsCounted) {
    EXPECT_EQ(box_.GetCount(), 0);
    EXPECT_EQ(box_.GetCurSel(), -1);
    EXPECT_TRUE(box_.IsCaptionShown());
    EXPECT_EQ(box_.currentText(), "Choose a task");
}

TEST_F(CaptionComboBoxTest, ChoosingTheSecondOfThreeTakesTheCaptionAway) {
    AddThree();
    EXPECT_EQ(box_.GetCount(), 3);
    EXPECT_EQ(box_.GetCurSel(), -1);
    Choose(1);
    EXPECT_EQ(box_.GetCount(), 3);
    EXPECT_EQ(box_.GetCurSel(), 1);
    EXPECT_FALSE(box_.IsCaptionShown());
    EXPECT_EQ(Shown(), QStringList({"one", "two", "three"})) << "no caption item";
    EXPECT_EQ(box_.GetItemData(1), 0x1234);
}

TEST_F(CaptionComboBoxTest, TheOpenListLeavesTheCaptionOutAndClosingWithoutAChoiceBringsItBack) {
    AddThree();
    box_.showPopup();
    EXPECT_EQ(Shown(), QStringList({"one", "two", "three"})) << "the open list";
    EXPECT_EQ(box_.GetCount(), 3) << "counted while open";
    EXPECT_EQ(box_.GetCurSel(), -1) << "the open list's own selection";
    QTest::keyClick(box_.view(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Shown(), QStringList({"Choose a task", "one", "two", "three"}));
    EXPECT_TRUE(box_.IsCaptionShown());
    EXPECT_EQ(box_.GetCurSel(), -1);
    EXPECT_EQ(box_.GetCount(), 3);
}

TEST_F(CaptionComboBoxTest, SetCurSelTakesPositionsOfTheListAsItStands) {
    AddThree();
    // With the caption at 0, position 2 is the second real item.
    EXPECT_EQ(box_.SetCurSel(2), 1);
    EXPECT_EQ(box_.currentText(), "two");
    EXPECT_FALSE(box_.IsCaptionShown());
    EXPECT_EQ(box_.GetCount(), 3);
    // Without the caption, positions are the items'.
    EXPECT_EQ(box_.SetCurSel(2), 2);
    EXPECT_EQ(box_.currentText(), "three");
}

TEST_F(CaptionComboBoxTest, AnIndexOutsideTheListOrTheCaptionsOwnChangesNothing) {
    AddThree();
    for (const int index : {0, 4, 99, -2}) {
        EXPECT_EQ(box_.SetCurSel(index), -1) << index;
        EXPECT_TRUE(box_.IsCaptionShown()) << index;
        EXPECT_EQ(box_.GetCount(), 3) << index;
        EXPECT_EQ(box_.currentText(), "Choose a task") << index;
    }
    ASSERT_EQ(box_.SetCurSel(1), 0);
    EXPECT_EQ(box_.SetCurSel(3), -1) << "beyond the three items";
    EXPECT_EQ(box_.currentText(), "one");
    // -1 chooses nothing: the caption again.
    EXPECT_EQ(box_.SetCurSel(-1), -1);
    EXPECT_TRUE(box_.IsCaptionShown());
    EXPECT_EQ(box_.GetCount(), 3);
}

}  // namespace
}  // namespace tq
