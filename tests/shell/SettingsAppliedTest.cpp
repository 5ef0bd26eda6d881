// The settings command with the real settings dialog over the real frame:
// the dialog's controls changed by QTest events, OK pressed, and then what
// the frame's formula windows show. Message boxes, folder, file and colour
// choosers are fakes that answer as the test says.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "ProgramFixture.h"
#include "controls/CColourPicker.h"
#include "controls/CColourPopup.h"
#include "controls/CFilesListBox.h"
#include "controls/CFontCombo.h"
#include "controls/DialogTemplate.h"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "result_tip/CResultToolTip.h"
#include "settings_dialog/CResultTypesPropertyPage.h"
#include "settings_dialog/CSettingsDialog.h"
#include "settings_dialog/SettingsDialogRun.h"
#include "settings_dialog/SettingsPageItems.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

using test::kCalc;
using test::kColours;
using test::kFonts;
using test::kInclude;
using test::kInterface;
using test::kResultTypes;

// Shows nothing and only collects the ids. The list is not cleared between runs of the dialog, so
// one box raised in an earlier run still fails the check at the end of a later Apply.
class NoBoxes final : public SettingsMessageBoxes {
public:
    void Show(std::int32_t stringId, const std::u16string&) override { shown.push_back(stringId); }
    std::vector<std::int32_t> shown;
};
// Stands for a user who picks no folder, whatever is asked.
class NoFolders final : public FolderDialog {
public:
    std::optional<std::u16string> AskFolder(const std::u16string&, const std::u16string&) override {
        return std::nullopt;
    }
};
// The answer is empty, as if no file was picked, until a test sets it. It is public so that a test
// can change it after the dialog services have been put together.
class AnsweredFiles final : public OpenFileDialog {
public:
    std::optional<std::u16string> AskOpenPath(const std::u16string&) override { return answer; }
    std::optional<std::u16string> answer;
};
class AnsweredColours final : public ColourDialog {
public:
    std::optional<ColorRef> AskColour(ColorRef, QWidget*) override { return answer; }
    std::optional<ColorRef> answer;
};

// The frame's settings command as the program runs it, the dialog's user
// played by `edit` inside the dialog's own event loop; OK ends it.
class ScriptedSettingsDialog final : public SettingsDialogService {
public:
    using Edit = std::function<void(CSettingsDialog&)>;
    ScriptedSettingsDialog(QWidget& parent, const SettingsDialogServices& services, Edit& edit)
        : parent_(parent), services_(services), edit_(edit) {}
    // RunSettingsDialog does not return before the dialog has ended, so the user's part has to be
    // set up beforehand: the timer started here fires inside the dialog's event loop, runs the
    // edit and presses OK.
    bool Run() override {
        // Looks for the dialog over this frame each time the dialog's event
        // loop turns, until it shows.
        QTimer finder;
        finder.callOnTimeout([&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<CSettingsDialog*>(window);
                // The parent check keeps the edit to the dialog opened over this frame; a dialog
                // that is not visible yet is left for a later turn of the timer.
                if (!dialog || !dialog->isVisible() || dialog->parentWidget() != &parent_)
                    continue;
                // Stopped before the edit, because simulated input can turn the event loop and
                // would otherwise start the same edit a second time. The stopped timer also tells
                // the code after the dialog that the edit was reached.
                finder.stop();
                edit_(*dialog);
                QTest::mouseClick(&FindControl<QPushButton>(*dialog, CSettingsDialog::kTemplate, 1),
                                  Qt::LeftButton);
                // OK closes the dialog unless a page holds it open. Rejecting it then lets
                // RunSettingsDialog return, so that the test ends with a failure instead of
                // hanging.
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "a page refused OK";
                    dialog->reject();
                }
                return;
            }
        });
        finder.start(0);
        const SettingsChange change = RunSettingsDialog(&parent_, services_);
        // A timer still running means that no matching dialog was ever found, so the edit did not
        // run and the settings were not touched.
        if (finder.isActive())
            ADD_FAILURE() << "the settings dialog ended before it showed";
        return change != SettingsChange::kNone;
    }

private:
    QWidget& parent_;
    SettingsDialogServices services_;
    // A reference to the fixture's function, which is still empty when SetUp builds this object.
    // Each Apply assigns a new edit there, and Run calls whatever it holds at that moment.
    Edit& edit_;
};

class SettingsAppliedTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        // The program has to run first, since the scripted dialog is built over its main window.
        Start();
        Window().SetSettingsDialog(
            std::make_unique<ScriptedSettingsDialog>(Window(), services_, edit_));
    }

    // Runs the settings command with the dialog's user doing `edit`.
    void Apply(ScriptedSettingsDialog::Edit edit) {
        edit_ = std::move(edit);
        // The command returns only after the dialog has closed, so an edit may capture the test's
        // locals by reference. A failed assertion here leaves Apply but not the calling test,
        // which is why the tests go on to assert the changed setting themselves.
        ASSERT_TRUE(Window().RunCommand(static_cast<std::int32_t>(FrameCommand::Settings)));
        EXPECT_TRUE(boxes_.shown.empty());
    }

    CSettings& Settings() { return *State().GetSettings(); }
    CSingleFormulaFrame& Single() { return *app_->GetSingleFormulaFrame(); }
    FormulaWindowState& SingleState() { return Single().GetFormulaWindow().GetState(); }

    // The page of a tree row, selected with a click on its row.
    static CDialogPropertyPage& ShowPage(CSettingsDialog& dialog, std::int32_t itemId) {
        QTreeWidget& tree = dialog.Tree();
        const QString caption = QString::fromStdU16String(dialog.Entry(itemId)->caption);
        // MatchRecursive reaches rows below the top level. With no other flag the whole caption
        // must match, so a caption has to be unique in the tree for the click to land on the right
        // page.
        const QList<QTreeWidgetItem*> rows = tree.findItems(caption, Qt::MatchRecursive);
        EXPECT_EQ(rows.size(), 1);
        // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and
        // not to the tree.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualItemRect(rows.front()).center());
        EXPECT_EQ(dialog.CurrentEntry(), dialog.Entry(itemId));
        return *dialog.Entry(itemId)->page;
    }
    template <typename Control>
    static Control& Get(CDialogPropertyPage& page, std::int32_t ctrlId) {
        // A control is looked up by its number together with the page's own template, so the
        // numbers in the tests belong to the page they are used with.
        return FindControl<Control>(page, page.TemplateId(), ctrlId);
    }
    static void Type(QLineEdit& edit, const QString& text) {
        edit.selectAll();
        // The explicit Delete makes an empty text clear the field too; keyClicks would send no key
        // for it and leave the old value selected.
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
    }
    // A click on the box's mark: a wide box takes clicks only on its mark and text.
    static void Click(QAbstractButton& box) {
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
    }
    // The picker's custom cell, answered by the colour dialog with `colour`.
    void PickCustom(CColourPicker& picker, ColorRef colour) {
        // Set before any click, because the colour dialog asks for its answer while the click on
        // the custom cell is being handled.
        colours_.answer = colour;
        QTest::mouseClick(&picker, Qt::LeftButton);
        CColourPopup* popup = picker.Popup();
        ASSERT_NE(popup, nullptr);
        const QPoint at = popup->Grid().CustomRect().center();
        // The move is delivered straight to the popup, ahead of the click, so that the popup sees
        // the pointer arrive at the cell before the button goes down, as it would with a real
        // mouse.
        QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(popup, &move);
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(picker.GetColour(), colour);
    }

    // Types into the single-formula window and waits for its result.
    ::testing::AssertionResult TypeIntoTheSingleFormula(const char* keys) {
        Single().ShowFrame();
        QTest::keyClicks(&Single().GetFormulaWindow(), keys);
        // The function is handed over instead of a node, so each look finds the equation afresh.
        // It gives null while the typed keys have not made an equation yet.
        return WaitForTheResult([&]() -> CNumberTypeFormulaNode* {
            auto* equation = static_cast<CEquationFormulaNode*>(
                SingleState().GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION));
            return equation ? equation->GetResult(0) : nullptr;
        });
    }

    static void Shoot(QWidget& widget, const char* name) {
        // Pictures are written only when TARQUIL_SHOTS names a folder; without it the call does
        // nothing, and a picture that cannot be saved fails no test.
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }

    NoBoxes boxes_;
    NoFolders folders_;
    AnsweredFiles files_;
    AnsweredColours colours_;
    // Must stay below the four fakes: members are initialised in the order of their declaration,
    // and this one is built from them.
    SettingsDialogServices services_{boxes_, folders_, files_, colours_};
    ScriptedSettingsDialog::Edit edit_;
};

TEST_F(SettingsAppliedTest, TheInterfaceBoxesShowAndHideTheBarsAndARestartKeepsThem) {
    // Gives a function that looks the bar up in whichever frame it is passed, not a widget
    // pointer, so the same rows serve the frame before the restart and the one after it.
    const auto bar = [](FrameBar which) {
        return [which](CMainFrame& frame) { return frame.GetBars().Get(which); };
    };
    // Each row pairs the number of a check box on the interface page with the bar it governs.
    const std::pair<std::int32_t, std::function<QWidget*(CMainFrame&)>> rows[] = {
        {1028, bar(FrameBar::kMain)},    {1027, bar(FrameBar::kMath)},
        {1170, bar(FrameBar::kLetters)}, {1204, bar(FrameBar::kTasks)},
        {1205, bar(FrameBar::kSymbols)}, {1206, bar(FrameBar::kUnitConversion)},
    };
    std::vector<bool> before;
    for (const auto& [box, of] : rows)
        before.push_back(of(Window())->isVisible());
    // Pins the starting state: the letters bar alone is hidden. One click on each box must then
    // leave that bar alone visible, which the loops check as the opposite of this list.
    ASSERT_EQ(before, (std::vector<bool>{true, true, false, true, true, true}));

    // Every box the other way round.
    Apply([&](CSettingsDialog& dialog) {
        CDialogPropertyPage& page = ShowPage(dialog, kInterface);
        for (const auto& [box, of] : rows)
            Click(Get<QAbstractButton>(page, box));
    });
    Shoot(Window(), "interface-bars-applied");
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].second(Window())->isVisible(), !before[i]) << rows[i].first;

    ASSERT_TRUE(Window().close());
    Stop();
    Start();
    // Still compared with the state before the edit, so bars that fell back to their starting
    // state would fail here.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].second(Window())->isVisible(), !before[i])
            << rows[i].first << " after a restart";
}

TEST_F(SettingsAppliedTest, ANewFormulaFontSizeRelaysOutBothFormulaWindows) {
    QTest::keyClicks(&Formulas(), "2+3=");
    ASSERT_TRUE(WaitForTheResult());
    ASSERT_TRUE(TypeIntoTheSingleFormula("2+3="));
    // Copies of the rectangles, taken before the command so that the new layout can be measured
    // against them.
    const NodeRect mainBefore = State().GetFormula(0)->GetRect();
    const NodeRect singleBefore = SingleState().GetFormula(0)->GetRect();

    Apply([&](CSettingsDialog& dialog) {
        Type(Get<QLineEdit>(ShowPage(dialog, kFonts), 1021), "30");
    });
    ASSERT_EQ(Settings().Format.Size, 30);
    // The growth must exceed one half: a formula 40 high has to come out above 40 * 3 / 2 = 60.
    // Nothing is waited for, so both windows must be laid out again by the time the command
    // returns.
    EXPECT_GT(State().GetFormula(0)->GetRect().Height(), mainBefore.Height() * 3 / 2);
    EXPECT_GT(SingleState().GetFormula(0)->GetRect().Height(), singleBefore.Height() * 3 / 2);
}

TEST_F(SettingsAppliedTest, TurningTheRealTypeOffChangesWhatTheAutomaticResultShows) {
    // A quarter can be written both as a short decimal and as a fraction, so the text tells
    // whether the Real type was used.
    QTest::keyClicks(&Formulas(), "1/4=");
    ASSERT_TRUE(WaitForTheResult());
    const std::u16string before = ShownResult();

    Apply([&](CSettingsDialog& dialog) {
        auto& page = static_cast<CResultTypesPropertyPage&>(ShowPage(dialog, kResultTypes));
        QTreeWidget& list = page.OrderList();
        // The row is searched for, not fixed, because the list follows the order of the result
        // types held in the dialog's values; position p there is row p of the list.
        int real = -1;
        for (std::int32_t p = 0; p < CResultTypesPropertyPage::kPositions; ++p)
            if (dialog.Values().GetParamsAtOrder(p)->Type == RESULT_TYPE_REAL)
                real = p;
        ASSERT_GE(real, 0);
        // The row's check column made current, then Space toggles its box.
        const QRect cell = list.visualRect(list.model()->index(real, 0));
        // The click lands near the cell's right edge, away from the check box. A click on the box
        // would toggle it already, and Space would then toggle it back.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(cell.right() - 2, cell.center().y()));
        QTest::keyClick(&list, Qt::Key_Space);
        EXPECT_EQ(list.topLevelItem(real)->checkState(0), Qt::Unchecked);
    });
    ASSERT_EQ(Settings().GetRealParams().AutoUse, 0);
    // Calculated again: the old value gives way to the pending mark, then the new one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownResult() != before && ShownResult() != u"~"; },
                                kPatience));
    EXPECT_EQ(ShownResult().find(u'.'), std::u16string::npos)
        << "no decimal point: " << QString::fromStdU16String(ShownResult()).toStdString();
}

TEST_F(SettingsAppliedTest, TurningTheTooltipOffStopsTheBalloon) {
    QTest::keyClicks(&Formulas(), "2+3=");
    ASSERT_TRUE(WaitForTheResult());
    // The window hands out its tip through a more general type; the cursor source and the delay
    // are reached through the concrete class.
    auto* tip = dynamic_cast<CResultToolTip*>(&State().GetResultTip());
    ASSERT_NE(tip, nullptr);
    // The offscreen screen has no pointer: the tip asks the test where it is.
    gfx::Point cursor;
    tip->SetCursorSource([&] { return cursor; });
    // The pointer moves over the left side: the balloon's delay runs or not.
    const auto move = [&] {
        // Row 0, cell 0 of the equation is its left side. The rectangle is read on every move, so
        // the pointer still hits it if the formula has been laid out anew since the last one.
        const NodeRect rect =
            Equation()->GetRows().GetAt(0)->GetAt(0)->GetSubtreeRect().RoundedPixels();
        const QPoint point(rect.left + 2, (rect.top + rect.bottom) / 2);
        const QPoint global = Formulas().mapToGlobal(point);
        // Updated before the event is sent, since the tip may ask for the pointer's place while it
        // handles the move.
        cursor = {global.x(), global.y()};
        QMouseEvent event(QEvent::MouseMove, point, global, Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&Formulas(), &event);
        return tip->IsDelayRunning();
    };
    ASSERT_TRUE(move());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->IsShown(); }, kPatience)) << "shown while on";

    Apply([&](CSettingsDialog& dialog) {
        Click(Get<QAbstractButton>(ShowPage(dialog, kCalc), 1158));
    });
    ASSERT_EQ(Settings().CalcUseResultToolTip, 0);
    // The same move that started the delay above must start none now; checking only that no
    // balloon is shown could pass merely because its delay had not run out.
    EXPECT_FALSE(move());
    EXPECT_FALSE(tip->IsShown());
}

TEST_F(SettingsAppliedTest, TurningSuggestionsOffStopsThePopup) {
    QTest::keyClicks(&Formulas(), "si");
    ASSERT_TRUE(State().GetSuggestionPopup().IsShown()) << "offered while on";
    // The popup is closed by hand first, so that the last check is about a new offer and not about
    // one left over from these keys.
    QTest::keyClick(&Formulas(), Qt::Key_Escape);
    ASSERT_FALSE(State().GetSuggestionPopup().IsShown());

    Apply([&](CSettingsDialog& dialog) {
        Click(Get<QAbstractButton>(ShowPage(dialog, kInterface), 1097));
    });
    ASSERT_EQ(Settings().UseSuggestWnd, 0);
    // Goes on with the same name, making it "sin", so typing continues where a popup was offered
    // before.
    QTest::keyClicks(&Formulas(), "n");
    EXPECT_FALSE(State().GetSuggestionPopup().IsShown());
}

TEST_F(SettingsAppliedTest, UncheckingAnIncludeFileRecalculatesAndItsDefinitionsAreGone) {
    // The include file: one formula defining a.
    const fs::path include = config_.Home() / "defs.tqx";
    QTest::keyClicks(&Formulas(), "a:=41");
    std::u16string path = include.u16string();
    ASSERT_TRUE(Window().GetDocument().SaveDocument(path));
    // Drops the document that holds the definition, so that afterwards a can only come from the
    // include file.
    Window().GetDocument().NewDocument();

    files_.answer = include.u16string();
    Apply([&](CSettingsDialog& dialog) {
        // The button asks the file chooser, which answers with the path set above, and the file
        // joins the end of the list.
        QTest::mouseClick(&Get<QPushButton>(ShowPage(dialog, kInclude), 1024), Qt::LeftButton);
    });
    ASSERT_EQ(Settings().IncludeFiles.back(), include.u16string());
    QTest::keyClicks(&Formulas(), "a+1=");
    ASSERT_TRUE(WaitForTheResult());
    // 41 from the file plus the typed 1.
    ASSERT_NE(ShownResult().find(u"42"), std::u16string::npos)
        << QString::fromStdU16String(ShownResult()).toStdString();

    Apply([&](CSettingsDialog& dialog) {
        auto& list = Get<CFilesListBox>(ShowPage(dialog, kInclude), 1109);
        // The last row is the file just added; the list may hold others before it.
        QListWidgetItem* row = list.item(list.count() - 1);
        list.setCurrentItem(row);
        QTest::keyClick(&list, Qt::Key_Space);
        EXPECT_EQ(row->checkState(), Qt::Unchecked);
    });
    // The file stays in the list: its entry in IncludeFiles remains, and the matching entry here,
    // now 0, says that it is not used.
    ASSERT_EQ(Settings().UseIncludeFiles.back(), 0);
    ASSERT_TRUE(WaitForTheResult());
    // The engine's message for a name nothing defines.
    EXPECT_EQ(ShownResult(), u"Unknown name");
}

TEST_F(SettingsAppliedTest, ANewFontAndColoursShowInBothFormulaWindows) {
    QTest::keyClicks(&Formulas(), "2+3=");
    ASSERT_TRUE(WaitForTheResult());
    ASSERT_TRUE(TypeIntoTheSingleFormula("2+3="));
    CFontCombo probe;
    probe.Fill();
    ASSERT_GT(probe.count(), 1);
    // Picks a family other than the present one: if the present face is entry 0 the choice is 1,
    // and if it is any other entry, or not in the list (-1), the choice is 0. Two entries are
    // needed for this, hence the check on the count.
    const int wanted = probe.findText(QString::fromStdU16String(
                           State().GetFormula(0)->GetRoot()->GetFont().face)) == 0
                           ? 1
                           : 0;
    const QString family = probe.itemText(wanted);
    constexpr ColorRef kText = Rgb(200, 0, 0);
    constexpr ColorRef kBackground = Rgb(255, 255, 160);

    Apply([&](CSettingsDialog& dialog) {
        auto& combo = Get<CFontCombo>(ShowPage(dialog, kFonts), 1025);
        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key_Home);
        // After the stored face's own entry when it is not installed.
        for (int i = 0; i < combo.findText(family); ++i)
            QTest::keyClick(&combo, Qt::Key_Down);
        EXPECT_EQ(combo.currentText(), family);
        // The font and both colours are changed in one run of the dialog, so a single OK has to
        // apply two pages.
        CDialogPropertyPage& colours = ShowPage(dialog, kColours);
        PickCustom(Get<CColourPicker>(colours, 1010), kText);
        PickCustom(Get<CColourPicker>(colours, 1064), kBackground);
    });
    ASSERT_EQ(Settings().Format.FontName, family.toStdU16String());

    struct Case {
        const char* name;
        CFormulaWnd& window;
        FormulaWindowState& state;
    } cases[] = {{"settings-applied-main", Formulas(), State()},
                 {"settings-applied-single", Single().GetFormulaWindow(), SingleState()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFormulaNode& first = *c.state.GetFormula(0)->GetRoot();
        EXPECT_EQ(first.GetFont().face, family.toStdU16String());
        // Grabbing paints the window into the image, so the checks below see real pixels and not
        // just stored settings.
        const QImage image = c.window.grab().toImage();
        Shoot(*c.window.window(), c.name);
        // A point close to the bottom right corner, away from the short formula, shows the bare
        // background, which must match exactly.
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(255, 255, 160));
        bool textShown = false;
        // One pixel of the exact colour is enough and ends the scan. Smoothed edges of the letters
        // blend with the background and would not match.
        for (int y = 0; y < image.height() && !textShown; ++y)
            for (int x = 0; x < image.width() && !textShown; ++x)
                textShown = image.pixelColor(x, y) == QColor(200, 0, 0);
        EXPECT_TRUE(textShown) << "no pixel in the new text colour";
    }
}

// The colour that frames a formula while the engine calculates it is
// labelled as that frame: a label promising the results' colour changed
// nothing a person could see once the results had arrived.
TEST_F(SettingsAppliedTest, TheCalculationFrameColourIsLabelledAsTheFrameItPaints) {
    constexpr ColorRef kFrame = Rgb(0, 150, 0);
    Apply([&](CSettingsDialog& dialog) {
        CDialogPropertyPage& page = ShowPage(dialog, kColours);
        auto& picker = Get<CColourPicker>(page, 1063);
        const QList<QLabel*> labels = page.findChildren<QLabel*>();
        // The caption belongs to a separate label, found through its buddy link to the picker, so
        // the test ties the text to this very control and not to its place on the page.
        const auto label = std::find_if(labels.begin(), labels.end(),
                                        [&](const QLabel* l) { return l->buddy() == &picker; });
        ASSERT_NE(label, labels.end());
        // text() keeps the ampersand that marks the shortcut letter, so it is part of the expected
        // caption.
        EXPECT_EQ((*label)->text(), QStringLiteral("Calculation f&rame:"));
        PickCustom(picker, kFrame);
    });
    EXPECT_EQ(Settings().SolvingColor, kFrame);
}

}  // namespace
}  // namespace tq
