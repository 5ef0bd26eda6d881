// The settings dialog itself: its tree of pages, when a page may be left,
// what OK and Cancel give back to the settings, and where it opens.

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Profile.h"
#include "settings_dialog/SettingsDialogFixture.h"
#include "settings_dialog/SettingsDialogRun.h"

namespace tq {
namespace {

using test::kCalc;
using test::kCalcGroup;
using test::kInterface;
using test::kResultTypes;
using test::kSystem;
using test::kSystemGroup;

// Drives the settings dialog with simulated clicks and keys, then compares its widgets, the
// settings object and the files on disk with what should follow. Tests that need special settings
// put them into settings_ before Open, reach pages by tree row and controls by template and
// control number, and close the dialog with button 1 (OK), button 2 (Cancel) or reject. The window
// position takes another path: it lives in the application profile, which the position tests write
// before opening or read after closing.
class SettingsDialogTest : public test::SettingsDialogFixture {
protected:
    static QRect Primary() { return QGuiApplication::primaryScreen()->geometry(); }
    // Screen and dialog are halved separately in whole pixels, so odd sizes round per term. On an
    // 800 by 600 screen a 640 by 460 dialog gives 400 - 320 = 80 and 300 - 230 = 70.
    static QPoint Centred(QSize size) {
        return {Primary().width() / 2 - size.width() / 2,
                Primary().height() / 2 - size.height() / 2};
    }
    // Takes the top first, the opposite of QPoint's order, and must run before Open. No size is
    // stored, so the dialog is still expected at 640 by 460.
    static void StorePosition(int top, int left) {
        const auto profile = Profile::Application();
        profile->WriteInt(CSettingsDialog::kPositionSection, u"top", top);
        profile->WriteInt(CSettingsDialog::kPositionSection, u"left", left);
    }
};

TEST_F(SettingsDialogTest, TheTreeHoldsThreeGroupsAndOpensOnTheSystemPage) {
    auto dialog = Open();
    QTreeWidget& tree = dialog->Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    // The counts agree with the item numbers of PageItem: 2 and 3 under the first group, 5 to 8
    // under the second, 10 to 12 under the third.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1)->childCount(), 4);
    EXPECT_EQ(tree.topLevelItem(2)->childCount(), 3);
    EXPECT_TRUE(tree.topLevelItem(2)->isExpanded());
    EXPECT_EQ(CurrentItem(*dialog), kSystem);
    EXPECT_TRUE(Page(*dialog, kSystem).isVisible());
    // Pages are made when first shown.
    EXPECT_FALSE(Page(*dialog, kCalc).IsCreated());
}

TEST_F(SettingsDialogTest, TabGoesFromTheTreeThroughThePageToTheButtons) {
    auto dialog = Open();
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // key clicks below need a widget to go to.
    QApplication::setActiveWindow(dialog.get());
    ClickRow(*dialog, kCalc);
    dialog->Tree().setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(Page(*dialog, kCalc).isAncestorOf(QApplication::focusWidget()));
    // Button 2 ends the tab order, so Tab from it has to wrap round to the tree.
    QWidget* last = &FindControl<QPushButton>(*dialog, 168, 2);
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &dialog->Tree());
}

TEST_F(SettingsDialogTest, AGroupRowShowsItsFirstPageAndMovesTheTreeThere) {
    auto dialog = Open();
    // A group has no page of its own: choosing row 9 must end on row 10, and row 1 on row 2.
    ClickRow(*dialog, kCalcGroup);
    EXPECT_EQ(CurrentItem(*dialog), kCalc);
    EXPECT_TRUE(Page(*dialog, kCalc).isVisible());
    EXPECT_FALSE(Page(*dialog, kSystem).isVisible());
    ClickRow(*dialog, kSystemGroup);
    EXPECT_EQ(CurrentItem(*dialog), kSystem);
    EXPECT_TRUE(Page(*dialog, kSystem).isVisible());
    EXPECT_FALSE(Page(*dialog, kCalc).isVisible());
}

TEST_F(SettingsDialogTest, APageWithAnEntryOutOfRangeIsNotLeft) {
    auto dialog = Open();
    Type(Get<QLineEdit>(*dialog, kSystem, 1172), "21");
    ClickRow(*dialog, kInterface);
    EXPECT_EQ(CurrentItem(*dialog), kSystem);
    EXPECT_TRUE(Page(*dialog, kSystem).isVisible());
    // The refused page was not even created, so the check of the page being left runs before the
    // new one is made.
    EXPECT_FALSE(Page(*dialog, kInterface).IsCreated());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].stringId, 295);
    // Nor is the dialog confirmed.
    QTest::mouseClick(&FindControl<QPushButton>(*dialog, 168, 1), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(boxes_.shown.size(), 2u);
    // A refusal must not stick: once the entry is back in 1 to 20, the same dialog lets the page
    // go.
    Type(Get<QLineEdit>(*dialog, kSystem, 1172), "7");
    ClickRow(*dialog, kInterface);
    EXPECT_EQ(CurrentItem(*dialog), kInterface);
}

TEST_F(SettingsDialogTest, OkWithOnlyTheSystemPageShownKeepsEveryOtherField) {
    // Values no page would write as they are: out of range, or changed by
    // the settings since.
    settings_->AutoCalcDelay = 2500;
    // This count is on the page that is shown, but 9 is in range and comes back as it is. The
    // delay of 2500 would return as 2000 if its page were shown, since that page works in whole
    // seconds.
    settings_->RecentFilesCount = 9;
    SettingsValues expected = settings_->GetValues();
    auto dialog = Open();
    Click(Get<QAbstractButton>(*dialog, kSystem, 1100));
    // The click flips the box whatever its default was, so the expected value is flipped in the
    // same way and the rest of the snapshot stays.
    expected.LoadLastDocument = expected.LoadLastDocument ? 0 : 1;
    QTest::mouseClick(&FindControl<QPushButton>(*dialog, 168, 1), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(settings_->GetValues() == expected);
}

// OK puts the new values on the disk at once, the autostart entry
// included: a crash or a kill afterwards loses none of them.
TEST_F(SettingsDialogTest, OkWritesTheProfileAndTheAutostartEntryAtOnce) {
    // Opens the file anew on each call, so it sees just what has reached the disk and nothing held
    // in memory.
    const auto onDisk = [&] {
        std::ifstream in(config_.ProfileFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The box must start unticked, or the click below would switch autostart off instead of on.
    ASSERT_EQ(settings_->LoadAtWindowsStartup, 0);
    auto dialog = Open();
    Type(Get<QLineEdit>(*dialog, kSystem, 1172), "7");
    Click(Get<QAbstractButton>(*dialog, kSystem, 1088));
    QTest::mouseClick(&FindControl<QPushButton>(*dialog, 168, 1), Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_NE(onDisk().find("RecentFilesCount=7"), std::string::npos) << onDisk();
    EXPECT_TRUE(std::filesystem::exists(config_.AutostartFile()));
}

TEST_F(SettingsDialogTest, CancelAfterEditsOnEveryPageChangesNothing) {
    const SettingsValues before = settings_->GetValues();
    auto dialog = Open();
    Click(Get<QAbstractButton>(*dialog, kSystem, 1100));
    // The values typed here are valid ones, because a page with a wrong entry could not be left
    // for the next.
    Type(Get<QLineEdit>(*dialog, kSystem, 1172), "3");
    ClickRow(*dialog, kInterface);
    Click(Get<QAbstractButton>(*dialog, kInterface, 1097));
    ClickRow(*dialog, kCalc);
    Click(Get<QAbstractButton>(*dialog, kCalc, 1158));
    Type(Get<QLineEdit>(*dialog, kCalc, 1030), "9");
    ClickRow(*dialog, kResultTypes);
    Click(Get<QAbstractButton>(*dialog, kResultTypes, 1126));
    // Proves that each move between pages went through; otherwise Cancel would be tried with fewer
    // edits than intended.
    ASSERT_EQ(CurrentItem(*dialog), kResultTypes);
    QTest::mouseClick(&FindControl<QPushButton>(*dialog, 168, 2), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(settings_->GetValues() == before);
}

TEST_F(SettingsDialogTest, OpensCentredAtTheTemplatesSizeWithoutAStoredPosition) {
    auto dialog = Open();
    EXPECT_EQ(dialog->size(), QSize(640, 460));
    EXPECT_EQ(dialog->pos(), Centred(dialog->size()));
}

TEST_F(SettingsDialogTest, OpensAtTheStoredPositionMovedOntoTheScreenOrCentred) {
    // Moving a dialog onto the screen respects the available area, while centring is measured on
    // the full screen geometry.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(640, 460);
    const struct {
        int top;
        int left;
        std::optional<QPoint> placed;  // none: centred
    } cases[] = {
        {40, 30, QPoint(30, 40)},
        // Partly off the screen: moved onto it, the title bar first.
        {-100, -200, area.topLeft()},
        {area.bottom() - 100, area.right() - 100, std::nullopt},
        {Primary().bottom() + 500, 20, std::nullopt},
        {20, -5000, std::nullopt},
    };
    // A top of -100 and a left of -200 still leave 360 by 440 pixels in view, so the dialog is
    // only shifted. The last two positions have no part on the screen and fall back to the centre.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + "," + std::to_string(c.left));
        StorePosition(c.top, c.left);
        auto dialog = Open();
        EXPECT_EQ(dialog->size(), size);
        EXPECT_TRUE(area.contains(dialog->frameGeometry()));
        // Here the dialog would hang over the lower right, so it is pushed back until the corners
        // meet. The frame's corner is compared, as the frame adds to the size.
        if (c.top == area.bottom() - 100)
            EXPECT_EQ(dialog->frameGeometry().bottomRight(), area.bottomRight());
        else
            EXPECT_EQ(dialog->pos(), c.placed.value_or(Centred(dialog->size())));
        dialog->reject();
    }
}

TEST_F(SettingsDialogTest, ThePositionIsKeptOnOkAndOnCancel) {
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button);
        auto dialog = Open();
        // The two rounds use different places, (26, 36) and (27, 37), so the second cannot pass on
        // what the first stored.
        dialog->move(25 + button, 35 + button);
        QTest::mouseClick(&FindControl<QPushButton>(*dialog, 168, button), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        const auto profile = Profile::Application();
        EXPECT_EQ(profile->GetInt(CSettingsDialog::kPositionSection, u"top", 0),
                  dialog->frameGeometry().top());
        EXPECT_EQ(profile->GetInt(CSettingsDialog::kPositionSection, u"left", 0),
                  dialog->frameGeometry().left());
        // QRect::right() is the last column inside, but the profile holds the edge just past it:
        // left 26 and width 640 give 665 and a stored 666.
        EXPECT_EQ(profile->GetInt(CSettingsDialog::kPositionSection, u"right", 0),
                  dialog->frameGeometry().right() + 1);
        auto again = Open();
        EXPECT_EQ(again->pos(), dialog->pos());
        again->reject();
    }
}

TEST_F(SettingsDialogTest, ResizingStopsAt300By300) {
    auto dialog = Open();
    EXPECT_EQ(dialog->minimumSize(), QSize(300, 300));
    dialog->resize(100, 120);
    EXPECT_EQ(dialog->size(), QSize(300, 300));
}

TEST_F(SettingsDialogTest, ARunTellsWhetherIncludeFilesMustBeLoadedOrResultsCalculatedAgain) {
    const SettingsValues before = settings_->GetValues();
    SettingsValues after = before;
    EXPECT_EQ(SettingsChangeBetween(before, after), SettingsChange::kRelayout);
    after.UseIncludeFiles.push_back(0);
    EXPECT_EQ(SettingsChangeBetween(before, after), SettingsChange::kReloadIncludes);
    after = before;
    after.IncludeFiles.push_back(u"/tmp/x.tqx");
    EXPECT_EQ(SettingsChangeBetween(before, after), SettingsChange::kReloadIncludes);
    after = before;
    after.RealParams.AutoUse = after.RealParams.AutoUse ? 0 : 1;
    EXPECT_EQ(SettingsChangeBetween(before, after), SettingsChange::kRecalculate);
    // Both kinds of change are now present, and reloading the include files must win over
    // calculating again.
    after.UseIncludeFiles.push_back(0);
    EXPECT_EQ(SettingsChangeBetween(before, after), SettingsChange::kReloadIncludes);
}

TEST_F(SettingsDialogTest, TheScreenshotsOfEachPage) {
    auto dialog = Open();
    const struct {
        std::int32_t item;
        const char* name;
    } pages[] = {{kSystem, "settings_system"},
                 {kInterface, "settings_interface"},
                 {kCalc, "settings_calc"},
                 {kResultTypes, "settings_result_types"}};
    for (const auto& page : pages) {
        ClickRow(*dialog, page.item);
        ASSERT_EQ(CurrentItem(*dialog), page.item);
        Shoot(*dialog, page.name);
    }
    // Moving on makes each page but the last pass its check, so unedited settings must raise no
    // message.
    EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
}  // namespace tq
