// The system, interface, calculation and result-type pages: their checks,
// the coupled boxes, the folder chooser, seconds and milliseconds, and the
// order list and tabs of the result types.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "settings_dialog/CResultTypesPropertyPage.h"
#include "settings_dialog/SettingsDialogFixture.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::kCalc;
using test::kInterface;
using test::kResultTypes;
using test::kSystem;

// Checks how the pages judge what is entered and how their controls map to the settings. A test
// presets settings_, opens the dialog, goes to a page and edits it, then presses OK or tries to
// leave; the outcome is read from the recorded message boxes, the controls and settings_. A
// refused entry leaves the dialog open, so those tests end with reject or correct the entry.
// Derived fixtures add helpers for the result types and take table rows by index.
class SettingsPagesTest : public test::SettingsDialogFixture {
protected:
    // Pressing OK need not close the dialog: a failing page check keeps it open, so callers look
    // at the result or the visibility afterwards.
    void Ok(CSettingsDialog& dialog) {
        QTest::mouseClick(&FindControl<QPushButton>(dialog, 168, 1), Qt::LeftButton);
    }
    // The texts that are no number in 1 to `max` and reach the check: typed,
    // or pasted longer than the field takes.
    static void Enter(QLineEdit& edit, const QString& text, bool paste) {
        if (!paste) {
            Type(edit, text);
            return;
        }
        // With all the text selected, the paste replaces the present value instead of being
        // inserted into it.
        edit.selectAll();
        QApplication::clipboard()->setText(text);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    }
};

struct BadEntry {
    const char* text;
    bool paste;
};
// Shared by a field limited to 20 and one limited to 100, so each entry must be wrong for both.
// "1e2" and "7x9" begin with digits and catch a parser that stops at the first odd character;
// 99999999999 does not fit in 32 bits.
constexpr BadEntry kBadEntries[] = {{"", false},           {"-0", false}, {"1e2", false},
                                    {"ab", false},         {"0", false},  {"99999999999", false},
                                    {"99999999999", true}, {"7x9", true}};

TEST_F(SettingsPagesTest, ACountOutsideOneToTwentyKeepsThePageWithMessage295) {
    std::vector<BadEntry> entries(std::begin(kBadEntries), std::end(kBadEntries));
    // One above this field's limit. It is not in the shared table because the delay field 1031,
    // which goes up to 100, would accept it.
    entries.push_back({"21", false});
    for (const BadEntry& entry : entries) {
        SCOPED_TRACE(std::string(entry.text) + (entry.paste ? " pasted" : ""));
        // The record of boxes outlives the dialogs of this loop, so it is emptied for the count of
        // one to mean this entry alone.
        boxes_.shown.clear();
        auto dialog = Open();
        Enter(Get<QLineEdit>(*dialog, kSystem, 1172), entry.text, entry.paste);
        ClickRow(*dialog, kInterface);
        EXPECT_EQ(CurrentItem(*dialog), kSystem);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].stringId, 295);
        // The message must name the limit itself, with its placeholder filled in.
        EXPECT_NE(boxes_.shown[0].text.find(u"20"), std::u16string::npos);
        EXPECT_EQ(boxes_.shown[0].text.find(u"%d"), std::u16string::npos);
        dialog->reject();
    }
    auto dialog = Open();
    // The upper limit itself is valid; together with the refused 21 this fixes the border exactly.
    Type(Get<QLineEdit>(*dialog, kSystem, 1172), "20");
    Ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(settings_->RecentFilesCount, 20);
}

// Starting with the session and minimising both depend on the tray icon. While either is ticked,
// the icon's box is ticked and locked; while the icon is off, the minimise box is locked instead.
TEST_F(SettingsPagesTest, TheTrayIconBoxIsLockedWhileStartOrMinimiseNeedsIt) {
    settings_->LoadAtWindowsStartup = 0;
    settings_->TrayIcon = 1;
    settings_->MinimizeToTray = 0;
    auto dialog = Open();
    auto& start = Get<QAbstractButton>(*dialog, kSystem, 1088);
    auto& tray = Get<QAbstractButton>(*dialog, kSystem, 1043);
    auto& minimise = Get<QAbstractButton>(*dialog, kSystem, 1089);
    ASSERT_TRUE(tray.isEnabled());
    EXPECT_TRUE(minimise.isEnabled());
    Click(tray);
    EXPECT_FALSE(tray.isChecked());
    EXPECT_FALSE(minimise.isEnabled());
    Click(tray);
    EXPECT_TRUE(minimise.isEnabled());

    // The icon is switched off first, so that ticking the start box has to turn it on by itself as
    // well as lock it.
    Click(tray);
    Click(start);
    EXPECT_TRUE(tray.isChecked());
    EXPECT_FALSE(tray.isEnabled());
    EXPECT_TRUE(minimise.isEnabled());
    // Minimising is ticked before the start box is cleared, so one of the two reasons for the lock
    // holds throughout. A lock that followed the start box alone would open here.
    Click(minimise);
    Click(start);
    EXPECT_FALSE(tray.isEnabled()) << "minimising still needs the icon";
    Click(minimise);
    // With both reasons gone the box is free again, yet it keeps its tick: unlocking does not
    // restore the earlier unticked state.
    EXPECT_TRUE(tray.isEnabled());
    EXPECT_TRUE(tray.isChecked());
}

TEST_F(SettingsPagesTest, WithoutANotificationAreaBothIconBoxesAreLockedAsTheyAre) {
    services_.trayAvailable = false;
    settings_->LoadAtWindowsStartup = 0;
    settings_->TrayIcon = 1;
    settings_->MinimizeToTray = 1;
    auto dialog = Open();
    auto& tray = Get<QAbstractButton>(*dialog, kSystem, 1043);
    auto& minimise = Get<QAbstractButton>(*dialog, kSystem, 1089);
    Shoot(*dialog, "settings-general-no-tray");
    // Locked boxes still show the stored values, here both ticked, and give the reason in their
    // tool tip.
    for (QAbstractButton* box : {&tray, &minimise}) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(box->toolTip(), QStringLiteral("This desktop has no notification area."));
    }
    Click(minimise);
    // Ticking and clearing the start box would normally free the icon's box at the end. Two clicks
    // also bring the start setting back to 0.
    Click(Get<QAbstractButton>(*dialog, kSystem, 1088));
    Click(Get<QAbstractButton>(*dialog, kSystem, 1088));
    EXPECT_FALSE(tray.isEnabled());
    EXPECT_FALSE(minimise.isEnabled());
    EXPECT_TRUE(minimise.isChecked()) << "a greyed box takes no click";
    Ok(*dialog);
    // Saving on a desktop without a notification area must not wipe the user's choices for one
    // that has it.
    EXPECT_EQ(settings_->TrayIcon, 1);
    EXPECT_EQ(settings_->MinimizeToTray, 1);
}

TEST_F(SettingsPagesTest, ThePageOpensLockedWhenStartingWithTheSession) {
    // The lock has to follow from the loaded settings alone, as no box is clicked in this test.
    settings_->LoadAtWindowsStartup = 1;
    settings_->TrayIcon = 1;
    auto dialog = Open();
    EXPECT_FALSE(Get<QAbstractButton>(*dialog, kSystem, 1043).isEnabled());
    EXPECT_TRUE(Get<QAbstractButton>(*dialog, kSystem, 1089).isEnabled());
}

TEST_F(SettingsPagesTest, TheFolderChooserSetsTheFolderOnlyWhenOneIsChosen) {
    settings_->DocumentsFolder = u"/home/someone/maths";
    auto dialog = Open();
    auto& folder = Get<QLineEdit>(*dialog, kSystem, 1099);
    auto& browse = Get<QPushButton>(*dialog, kSystem, 1024);
    // An unsaved edit on the same page, made before browsing, to show that the chooser's result
    // changes the folder field and nothing else.
    Click(Get<QAbstractButton>(*dialog, kSystem, 1100));
    QTest::mouseClick(&browse, Qt::LeftButton);
    // The first call has no answer prepared and stands for a cancelled chooser. It must start in
    // the current folder and leave the field alone.
    ASSERT_EQ(folders_.asked.size(), 1u);
    EXPECT_EQ(folders_.asked[0].first, u"Choose the documents folder");
    EXPECT_EQ(folders_.asked[0].second, u"/home/someone/maths");
    EXPECT_EQ(folder.text(), QStringLiteral("/home/someone/maths"));
    folders_.answer = u"/srv/sums";
    // Read after the click above, so the comparison holds whatever the setting's default is.
    const bool loadLast = Get<QAbstractButton>(*dialog, kSystem, 1100).isChecked();
    QTest::mouseClick(&browse, Qt::LeftButton);
    EXPECT_EQ(folder.text(), QStringLiteral("/srv/sums"));
    EXPECT_EQ(Get<QAbstractButton>(*dialog, kSystem, 1100).isChecked(), loadLast)
        << "an edit made before is kept";
    Ok(*dialog);
    EXPECT_EQ(settings_->DocumentsFolder, u"/srv/sums");
    EXPECT_EQ(settings_->LoadLastDocument, loadLast ? 1 : 0);
}

TEST_F(SettingsPagesTest, StartingWithTheSessionWritesTheAutostartEntryOnSave) {
    settings_->LoadAtWindowsStartup = 0;
    // Saving with autostart off makes sure no entry is there, so the one found later must come
    // from this dialog.
    settings_->Save();
    ASSERT_FALSE(std::filesystem::exists(config_.AutostartFile()));
    auto dialog = Open();
    Click(Get<QAbstractButton>(*dialog, kSystem, 1088));
    Ok(*dialog);
    EXPECT_EQ(settings_->LoadAtWindowsStartup, 1);
    // Ticking the start box ticks the tray icon along with it, so both settings have to arrive.
    EXPECT_EQ(settings_->TrayIcon, 1);
    // OK has already written the entry by itself; a further save must leave it in place.
    settings_->Save();
    QFile entry(QString::fromStdString(config_.AutostartFile().string()));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("/autorun"));
}

TEST_F(SettingsPagesTest, TheInterfaceBoxesGoBackToTheSettings) {
    // One box starts ticked and the other clear, so the test covers a change in each direction.
    settings_->UseSuggestWnd = 1;
    settings_->TasksPanel = 0;
    auto dialog = Open();
    ClickRow(*dialog, kInterface);
    EXPECT_TRUE(Get<QAbstractButton>(*dialog, kInterface, 1097).isChecked());
    Click(Get<QAbstractButton>(*dialog, kInterface, 1097));
    Click(Get<QAbstractButton>(*dialog, kInterface, 1204));
    Ok(*dialog);
    EXPECT_EQ(settings_->UseSuggestWnd, 0);
    EXPECT_EQ(settings_->TasksPanel, 1);
}

struct DelayCase {
    std::int32_t field;
    const char* text;
    std::int32_t limit;  // 0: accepted
};
// Each field is tried at its limit and one above: 60 and 61 seconds for 1030, 100 and 101 for
// 1031.
constexpr DelayCase kDelayCases[] = {
    {1030, "61", 60}, {1031, "101", 100}, {1030, "60", 0}, {1031, "100", 0}};

// The parameter is an index into kDelayCases; the test body looks up the row itself.
class DelayChecksTest : public SettingsPagesTest,
                        public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DelayChecksTest, DelaysAreCheckedInWholeSeconds) {
    const DelayCase& c = kDelayCases[GetParam()];
    SCOPED_TRACE(c.text);
    boxes_.shown.clear();
    auto dialog = Open();
    ClickRow(*dialog, kCalc);
    Type(Get<QLineEdit>(*dialog, kCalc, c.field), c.text);
    Ok(*dialog);
    // An accepted row ends here, with the dialog closed. The checks below need one that is still
    // open.
    if (c.limit == 0) {
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        return;
    }
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].stringId, 247);
    EXPECT_NE(boxes_.shown[0].text.find(QString::number(c.limit).toStdU16String()),
              std::u16string::npos);
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Fields, DelayChecksTest, test::Rows(kDelayCases),
                         test::RowNames(kDelayCases, [](const DelayCase& c) {
                             // Each field number occurs twice in the table and gtest wants
                             // distinct test names, so the text is added.
                             return std::to_string(c.field) + " " + c.text;
                         }));

TEST_F(SettingsPagesTest, ADelayThatIsNoWholeNumberKeepsTheCalculationPage) {
    for (const BadEntry& entry : kBadEntries) {
        SCOPED_TRACE(std::string(entry.text) + (entry.paste ? " pasted" : ""));
        boxes_.shown.clear();
        auto dialog = Open();
        ClickRow(*dialog, kCalc);
        Enter(Get<QLineEdit>(*dialog, kCalc, 1031), entry.text, entry.paste);
        ClickRow(*dialog, kSystem);
        EXPECT_EQ(CurrentItem(*dialog), kCalc);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        // The same message serves a delay that is no number and one out of range, unlike the
        // numbers on the result tabs, which tell the two apart.
        EXPECT_EQ(boxes_.shown[0].stringId, 247);
        dialog->reject();
    }
}

TEST_F(SettingsPagesTest, DelaysAreStoredInMilliseconds) {
    settings_->AutoCalcDelay = 2500;
    settings_->CalcResultToolTipDelay = 1000;
    auto dialog = Open();
    ClickRow(*dialog, kCalc);
    // 2500 / 1000 is cut to 2, and OK writes 2 * 1000 = 2000. Merely showing the page therefore
    // drops the half second, though the field was never edited.
    EXPECT_EQ(Get<QLineEdit>(*dialog, kCalc, 1030).text(), QStringLiteral("2"));
    Type(Get<QLineEdit>(*dialog, kCalc, 1031), "3");
    Ok(*dialog);
    EXPECT_EQ(static_cast<std::int32_t>(settings_->AutoCalcDelay), 2000);
    EXPECT_EQ(settings_->CalcResultToolTipDelay, 3000);
}

TEST_F(SettingsPagesTest, ADelayBelowASecondShowsAsZeroAndFailsUntilCorrected) {
    settings_->AutoCalcDelay = 500;
    auto dialog = Open();
    ClickRow(*dialog, kCalc);
    EXPECT_EQ(Get<QLineEdit>(*dialog, kCalc, 1030).text(), QStringLiteral("0"));
    // 500 / 1000 gives 0, which is below the minimum of 1, so OK fails on a page that was only
    // looked at. The stored value stays until a valid one is typed.
    Ok(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].stringId, 247);
    Type(Get<QLineEdit>(*dialog, kCalc, 1030), "2");
    Ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(static_cast<std::int32_t>(settings_->AutoCalcDelay), 2000);
}

TEST_F(SettingsPagesTest, TheCalculationChoiceAndBoxesGoBack) {
    settings_->AutoCalc = 1;
    settings_->CalcUseResultToolTip = 1;
    auto dialog = Open();
    ClickRow(*dialog, kCalc);
    EXPECT_TRUE(Get<QAbstractButton>(*dialog, kCalc, 1104).isChecked());
    // The two calculation choices exclude each other: choosing 1103 clears 1104, and on OK one
    // setting goes to 0 as the other goes to 1.
    Click(Get<QAbstractButton>(*dialog, kCalc, 1103));
    EXPECT_FALSE(Get<QAbstractButton>(*dialog, kCalc, 1104).isChecked());
    Click(Get<QAbstractButton>(*dialog, kCalc, 1158));
    Ok(*dialog);
    EXPECT_EQ(static_cast<std::int32_t>(settings_->AutoCalc), 0);
    EXPECT_EQ(settings_->ManualCalc, 1);
    EXPECT_EQ(settings_->CalcUseResultToolTip, 0);
}

class ResultTypesPageTest : public SettingsPagesTest {
protected:
    // The row must be clicked before the page's list and tabs are used, because pages are made
    // when first shown. The cast is unchecked and relies on kResultTypes standing for this page
    // class.
    CResultTypesPropertyPage& ShowPage(CSettingsDialog& dialog) {
        ClickRow(dialog, kResultTypes);
        return static_cast<CResultTypesPropertyPage&>(Page(dialog, kResultTypes));
    }
    static void ClickCheck(QTreeWidget& list, int row) {
        // The check box starts the first column.
        const QRect cell = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() + 10, cell.center().y()));
    }
    // Clicks the middle of the row, well away from the check box, so selecting leaves the tick as
    // it was.
    static void SelectRow(QTreeWidget& list, int row) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.topLevelItem(row)).center());
    }
    // Lists the positions by type, not by row, so two results can be compared type by type
    // whatever order is on screen.
    static std::array<std::int32_t, 4> OrderPositions(const SettingsValues& values) {
        return {values.RealParams.OrderPos, values.IntegerParams.OrderPos,
                values.RationalParams.OrderPos, values.ComplexParams.OrderPos};
    }
};

TEST_F(ResultTypesPageTest, TheLastCheckedRowCannotBeUnchecked) {
    auto dialog = Open();
    QTreeWidget& list = ShowPage(*dialog).OrderList();
    ASSERT_EQ(list.topLevelItemCount(), 4);
    // Rows already clear are skipped, since a click would tick them. The others are cleared from
    // the top until the last ticked one refuses.
    for (int row = 0; row < 4; ++row)
        if (list.topLevelItem(row)->checkState(0) == Qt::Checked)
            ClickCheck(list, row);
    int checked = 0;
    for (int row = 0; row < 4; ++row)
        checked += list.topLevelItem(row)->checkState(0) == Qt::Checked ? 1 : 0;
    EXPECT_EQ(checked, 1);
    Ok(*dialog);
    const SettingsValues after = settings_->GetValues();
    // AutoUse is 0 or 1, so the sum counts the types in use and must agree with the single tick on
    // screen.
    EXPECT_EQ(after.RealParams.AutoUse + after.IntegerParams.AutoUse +
                  after.RationalParams.AutoUse + after.ComplexParams.AutoUse,
              1);
}

TEST_F(ResultTypesPageTest, UpAndDownSwapOnlyTwoPositionsAndStopAtTheEnds) {
    const SettingsValues before = settings_->GetValues();
    auto dialog = Open();
    CResultTypesPropertyPage& page = ShowPage(*dialog);
    QTreeWidget& list = page.OrderList();
    auto& up = FindControl<QPushButton>(page, 210, 1152);
    auto& down = FindControl<QPushButton>(page, 210, 1153);
    const QString top = list.topLevelItem(0)->text(1);
    SelectRow(list, 0);
    QTest::mouseClick(&up, Qt::LeftButton);
    SelectRow(list, 3);
    QTest::mouseClick(&down, Qt::LeftButton);
    // Reads the dialog's own working values before OK: Up on the first row and Down on the last
    // have changed nothing so far.
    EXPECT_EQ(OrderPositions(dialog->Values()), OrderPositions(before));
    SelectRow(list, 0);
    QTest::mouseClick(&down, Qt::LeftButton);
    EXPECT_EQ(list.topLevelItem(1)->text(1), top);
    // The selection travels with the moved row, so pressing the button again would carry the same
    // type further.
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
    Ok(*dialog);
    SettingsValues expected = before;
    // The same swap is applied to the earlier snapshot, so comparing whole values also proves that
    // no other field moved.
    expected.SwapOrderPos(0, 1);
    EXPECT_TRUE(settings_->GetValues() == expected);
}

TEST_F(ResultTypesPageTest, ACheckBoxAndATabsPrecisionAreBothKept) {
    const SettingsValues before = settings_->GetValues();
    auto dialog = Open();
    CResultTypesPropertyPage& page = ShowPage(*dialog);
    const int row = 0;
    const Qt::CheckState was = page.OrderList().topLevelItem(row)->checkState(0);
    ClickCheck(page.OrderList(), row);
    // If row 0 held the only tick, the click would be refused and the rest of the test would mean
    // nothing.
    ASSERT_NE(page.OrderList().topLevelItem(row)->checkState(0), was);
    Type(FindControl<QLineEdit>(page.Tab(0), 211, 1130), "33");
    Click(FindControl<QAbstractButton>(page.Tab(0), 211, 1137));
    Ok(*dialog);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const SettingsValues after = settings_->GetValues();
    EXPECT_EQ(after.RealParams.Precision, 33);
    EXPECT_NE(after.RealParams.ShowMeasure, before.RealParams.ShowMeasure);
    // The list row is an order position, not a type, so the record is looked up by order. Tab 0
    // belongs to the real type wherever that type stands in the list.
    EXPECT_EQ(after.GetParamsAtOrder(row)->AutoUse, was == Qt::Checked ? 0 : 1);
    EXPECT_EQ(OrderPositions(after), OrderPositions(before));
}

TEST_F(ResultTypesPageTest, TheComplexTabIsKeptWhileItsCountIsOutOfRange) {
    auto dialog = Open();
    CResultTypesPropertyPage& page = ShowPage(*dialog);
    page.Tabs().setCurrentIndex(3);
    ASSERT_EQ(page.Tabs().currentIndex(), 3);
    Type(FindControl<QLineEdit>(page.Tab(3), 214, 1168), "0");
    // Changing tabs runs the same kind of check as leaving the page: the index must spring back to
    // 3, with the message naming the limit of 100.
    page.Tabs().setCurrentIndex(1);
    EXPECT_EQ(page.Tabs().currentIndex(), 3);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].stringId, 293);
    EXPECT_NE(boxes_.shown[0].text.find(u"100"), std::u16string::npos);
    // Nor may the page be left or confirmed.
    ClickRow(*dialog, kCalc);
    EXPECT_EQ(CurrentItem(*dialog), kResultTypes);
    // 12 lies in 1 to 100, so the tab change and OK, both held back until now, go through.
    Type(FindControl<QLineEdit>(page.Tab(3), 214, 1168), "12");
    page.Tabs().setCurrentIndex(1);
    EXPECT_EQ(page.Tabs().currentIndex(), 1);
    Ok(*dialog);
    EXPECT_EQ(settings_->GetComplexParams().ResultsCount, 12);
}

// The template number must be the one of the chosen tab, 211 for tab 0 and 214 for tab 3, or the
// field would not be found there.
struct TabNumberCase {
    int tab;
    std::int32_t templateId;
    std::int32_t field;
    const char* text;
    std::int32_t message;
    bool paste = false;
};
// A number out of range gets its field's own message, 248, 271 or 293, while text that is no whole
// number gets 4181. "-0" counts as a number, and so does 99999999999 despite its size.
constexpr TabNumberCase kTabNumberCases[] = {
    {0, 211, 1130, "0", 248},           {0, 211, 1132, "101", 271},
    {3, 214, 1144, "-0", 248},          {3, 214, 1145, "0", 271},
    {3, 214, 1168, "101", 293},         {0, 211, 1130, "", 4181},
    {0, 211, 1132, "1e2", 4181},        {3, 214, 1168, "ab", 4181},
    {3, 214, 1144, "9x", 4181},         {3, 214, 1168, "99999999999", 293, true},
    {0, 211, 1132, "-1234", 271, true},
};

class TabNumbersTest : public ResultTypesPageTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TabNumbersTest, EachTabNumberHasItsMessageAndAnythingElseIsNoWholeNumber) {
    const TabNumberCase& c = kTabNumberCases[GetParam()];
    SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
    boxes_.shown.clear();
    const SettingsValues before = settings_->GetValues();
    auto dialog = Open();
    CResultTypesPropertyPage& page = ShowPage(*dialog);
    page.Tabs().setCurrentIndex(c.tab);
    auto& edit = FindControl<QLineEdit>(page.Tab(c.tab), c.templateId, c.field);
    Enter(edit, c.text, c.paste);
    // A pasted text may be cut to the field's length, so what must survive the refusal is the text
    // as displayed, not the one in the table.
    const QString shown = edit.text();
    Ok(*dialog);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].stringId, c.message);
    EXPECT_EQ(edit.text(), shown) << "the wrong text stays on screen";
    // Typed characters must all arrive, including wrong ones; it is the check that refuses them,
    // not the field.
    if (!c.paste) {
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
    }
    dialog->reject();
    EXPECT_TRUE(settings_->GetValues() == before);
}

INSTANTIATE_TEST_SUITE_P(Fields, TabNumbersTest, test::Rows(kTabNumberCases),
                         test::RowNames(kTabNumberCases, [](const TabNumberCase& c) {
                             // Neither part is unique alone: 1132 appears three times and "0"
                             // twice.
                             return std::to_string(c.field) + " " + c.text;
                         }));

TEST_F(ResultTypesPageTest, TheListShowsAProfilesRecordsAsTheyAre) {
    // No type in use: the filling of the list must not turn one on.
    SettingsValues values = settings_->GetValues();
    values.RealParams.AutoUse = 0;
    values.IntegerParams.AutoUse = 0;
    values.RationalParams.AutoUse = 0;
    values.ComplexParams.AutoUse = 0;
    settings_->SetValues(values);
    auto dialog = Open();
    CResultTypesPropertyPage& page = ShowPage(*dialog);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(page.OrderList().topLevelItem(row)->checkState(0), Qt::Unchecked);
    // With no type in use, moving a row gives OK something to write. The records must then differ
    // by the swap alone, with no type switched on along the way.
    SelectRow(page.OrderList(), 1);
    QTest::mouseClick(&FindControl<QPushButton>(page, 210, 1152), Qt::LeftButton);
    Ok(*dialog);
    values.SwapOrderPos(0, 1);
    EXPECT_TRUE(settings_->GetValues() == values);
}

TEST_F(ResultTypesPageTest, TheCombosListTheirChoicesInTheStoredOrder) {
    SettingsValues values = settings_->GetValues();
    values.IntegerParams.Notation = 3;
    values.ComplexParams.ComplexForm = 2;
    values.RationalParams.FractionType = 7;  // out of range: nothing chosen
    settings_->SetValues(values);
    auto dialog = Open();
    CResultTypesPropertyPage& page = ShowPage(*dialog);
    auto& notation = FindControl<QComboBox>(page.Tab(1), 212, 1138);
    EXPECT_EQ(notation.count(), 4);
    EXPECT_EQ(notation.currentIndex(), 3);
    EXPECT_EQ(FindControl<QComboBox>(page.Tab(3), 214, 1154).currentIndex(), 2);
    // Qt's index -1 means that nothing is chosen. OK must then leave the stored 7 alone rather
    // than write the -1 back, even though another combo on the page was changed.
    EXPECT_EQ(FindControl<QComboBox>(page.Tab(2), 213, 1149).currentIndex(), -1);
    page.Tabs().setCurrentIndex(1);
    notation.setCurrentIndex(0);
    Ok(*dialog);
    EXPECT_EQ(settings_->GetIntegerParams().Notation, 0);
    EXPECT_EQ(settings_->GetRationalParams().FractionType, 7);
}

}  // namespace
}  // namespace tq
