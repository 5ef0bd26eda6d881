// The formula windows' companions as the program gives them: names offered
// while typing in both windows from the one shared list, and the digits of
// a result asked in the precision dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "ProgramFixture.h"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "result_tip/CResultPrecisionDialog.h"
#include "suggest_ui/CSuggestWnd.h"

namespace tq {
namespace {

// Drives the started program with synthetic key and mouse events and reads back the suggestion
// popup, the formula text with its caret, and the shown result. Each test calls Start() first,
// since the helpers look into the running window. Type() sends keys to the main formula window,
// which keeps the focus; Popup() then gives the popup of that window or of another, and its list
// and selection are checked apart from its visibility. Results and some effects of clicks arrive
// after the event call has returned, so the tests wait for them before they compare.
class CompanionsTest : public test::ProgramFixture {
protected:
    static constexpr int kAssignmentCommand = 34361;

    void Type(const char* keys) { QTest::keyClicks(&Formulas(), keys); }
    // Casts the popup held by the window's state to the concrete widget, which gives the tests its
    // list, selection and geometry. It needs a started program.
    CSuggestWnd& Popup(CFormulaWnd& window) {
        auto* popup = dynamic_cast<CSuggestWnd*>(&window.GetState().GetSuggestionPopup());
        EXPECT_NE(popup, nullptr) << "the program gave the window its popup";
        return *popup;
    }
    CSuggestWnd& Popup() { return Popup(Formulas()); }
    // Compares whole names, so "x" does not match "xv". It reads the list only and ignores whether
    // the popup is shown, which is why the tests check IsShown() separately.
    static bool Offers(CSuggestWnd& popup, std::u16string_view name) {
        for (std::int32_t i = 0; i < popup.GetItemCount(); ++i)
            if (popup.List().GetItem(i)->Name() == name)
                return true;
        return false;
    }
    // The text of the one node the caret stands in, not of the whole formula; empty when there is
    // no stop or the stop has no node.
    std::u16string CaretText() {
        const CaretStop* stop = State().GetCaret().GetCurrentStop();
        return stop && stop->GetNode() ? stop->GetNode()->GetText() : u"";
    }
    // -1 marks a caret with no stop, so it cannot be mistaken for index 0, the place before the
    // first character.
    std::int32_t CaretIndex() {
        const CaretStop* stop = State().GetCaret().GetCurrentStop();
        return stop ? stop->GetCharIndex() : -1;
    }
    // Saves a picture only when TARQUIL_SHOTS names a folder; the outcome of the save has no
    // effect on the test.
    void Shoot(QWidget& widget, const char* name) {
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
};

TEST_F(CompanionsTest, TypingSiOffersSinFirstAndEnterTakesItInOneUndoStep) {
    Start();
    Type("si");
    CSuggestWnd& popup = Popup();
    ASSERT_TRUE(popup.IsShown());
    EXPECT_EQ(popup.List().GetItem(0)->Name(), u"sin");
    EXPECT_EQ(popup.GetCurSel(), 0);
    EXPECT_FALSE(popup.hasFocus());
    EXPECT_TRUE(Formulas().hasFocus()) << "typing stays in the window";
    // Below the caret line, in the screen's coordinates.
    const QPoint below = Formulas().mapToGlobal(QPoint(0, 0));
    EXPECT_GT(popup.geometry().top(), below.y());
    Shoot(Window(), "program-suggest");

    // The key goes to the formula window, not the popup. While offers are shown, Return takes the
    // selected one; with the popup hidden it starts a new formula instead.
    QTest::keyClick(&Formulas(), Qt::Key_Return);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(Text(), u"sin");
    EXPECT_EQ(CaretText(), u"sin");
    EXPECT_EQ(CaretIndex(), 3) << "the caret after the name";
    // One undo brings back the typed "si" and not "s" or an empty formula, so accepting replaced
    // the word as a single step.
    QTest::keyClick(&Formulas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), u"si");
}

TEST_F(CompanionsTest, EscClosesTheOffersAndChangesNothingElse) {
    Start();
    Type("co");
    CSuggestWnd& popup = Popup();
    ASSERT_TRUE(popup.IsShown());
    QTest::keyClick(&Formulas(), Qt::Key_Escape);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(Text(), u"co");
    EXPECT_EQ(CaretIndex(), 2) << "the caret stays after the word";
    Type("Q");
    EXPECT_EQ(Text(), u"coQ");

    // As the guide tries the list: "si", Esc, the word deleted, and the
    // function typed in its place.
    Stop();
    // The restart gives a new window, so the window and its popup are fetched again; the
    // references taken above belong to the stopped program.
    Start();
    CFormulaWnd& formulas = Formulas();
    QTest::keyClicks(&formulas, "si");
    ASSERT_TRUE(Popup().IsShown());
    QTest::keyClick(&formulas, Qt::Key_Escape);
    // Two deletions for the two letters. The formula becomes empty but is not removed, so the
    // count stays at 1.
    QTest::keyClick(&formulas, Qt::Key_Backspace);
    QTest::keyClick(&formulas, Qt::Key_Backspace);
    ASSERT_EQ(State().GetFormulaCount(), 1);
    EXPECT_EQ(Text(), kEmptyFormula);
    QTest::keyClicks(&formulas, "sin(pi/6)=");
    ASSERT_TRUE(WaitForTheResult());
    // sin(π/6) is ½ exactly.
    EXPECT_EQ(ShownResult(), u"0.5") << testing::PrintToString(Text());
}

TEST_F(CompanionsTest, UpAndDownChooseAndAClickAccepts) {
    Start();
    Type("co");
    CSuggestWnd& popup = Popup();
    ASSERT_TRUE(popup.IsShown());
    ASSERT_GE(popup.GetItemCount(), 2);
    QTest::keyClick(&Formulas(), Qt::Key_Down);
    EXPECT_EQ(popup.GetCurSel(), 1);
    const std::u16string second = popup.List().GetItem(1)->Name();
    // Back to row 0 before the click, so that the second name can only come from the click and not
    // from the selection made with Down.
    QTest::keyClick(&Formulas(), Qt::Key_Up);
    // The height of row 0 plus 2 lands two pixels inside row 1.
    QTest::mouseClick(&popup.List(), Qt::LeftButton, {},
                      QPoint(30, popup.List().ItemHeight(0) + 2));
    QTRY_COMPARE(Text(), second);
}

TEST_F(CompanionsTest, TheOptionTurnsTheOffersOff) {
    Start();
    // Changed after Start(), so the option has to work on the next keystroke without a restart.
    SettingsRef()->UseSuggestWnd = 0;
    Type("si");
    EXPECT_FALSE(Popup().IsShown());
    // The check above is an EXPECT, so the option is put back even when that check fails.
    SettingsRef()->UseSuggestWnd = 1;
}

TEST_F(CompanionsTest, UserNamesAreOfferedInBothWindowsAndGoWithTheirDefinition) {
    Start();
    // xv := 5, the sign from its palette command. (A name typed whole
    // hides the popup, so the name is longer than what is typed.)
    Type("xv");
    Formulas().RunCommand(static_cast<WindowCommand>(kAssignmentCommand));
    Type("5");
    EXPECT_FALSE(Popup().IsShown()) << "a number offers nothing";
    QTest::keyClick(&Formulas(), Qt::Key_Return);
    ASSERT_EQ(State().GetFormulaCount(), 2) << testing::PrintToString(Text());
    Type("x");
    CSuggestWnd& popup = Popup();
    ASSERT_TRUE(Offers(popup, u"xv"));
    ASSERT_TRUE(popup.IsShown());

    // The single-formula window's popup draws on the same list.
    CSingleFormulaFrame& frame = *app_->GetSingleFormulaFrame();
    frame.ShowFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CSingleFormulaWnd& single = frame.GetFormulaWindow();
    QTest::keyClicks(&single, "x");
    EXPECT_TRUE(Offers(Popup(single), u"xv"));
    EXPECT_FALSE(frame.IsOnTop()) << "the frame lets the popup lie above it";
    // Hides this popup and removes the typed letter, leaving the single formula empty before the
    // main window is used again.
    Popup(single).Hide();
    QTest::keyClick(&single, Qt::Key_Backspace);
    // The other frame took the activation when it was shown; the main window needs it back before
    // it is given the focus and keys.
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
    Formulas().setFocus();
    QTest::keyClick(&Formulas(), Qt::Key_Backspace);
    Type("x");
    ASSERT_TRUE(Offers(popup, u"xv"));

    // The definition goes while the popup shows it.
    {
        // The lock covers the caret move and the deletion. The block ends before the wait below,
        // so the lock is not held while events are processed.
        CriticalSectionGuard guard(State().GetLock());
        CFormulaCaret& caret = State().GetCaret();
        // DeleteFormula() is given no formula, so the caret is first placed at the first stop of
        // formula 0, the definition of xv.
        caret.SetCurrentStop(caret.GetStopList(State().GetFormula(0)->GetKey()).GetAt(0));
        ASSERT_TRUE(State().GetHistory().DeleteFormula(true));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Offers(popup, u"xv"); }, kPatience));
    popup.grab();  // paints what is left
    EXPECT_FALSE(Offers(Popup(single), u"xv"));
}

TEST_F(CompanionsTest, TwentyDigitsChosenInThePrecisionDialogShowInTheResult) {
    Start();
    Type("1/3=");
    ASSERT_TRUE(WaitForTheResult());
    const CNumberTypeFormulaNode& result = *Equation()->GetResult(0);
    // The result's rectangle is rounded to whole pixels, and its middle is then used as the click
    // position in the window.
    const NodeRect rect = result.GetSubtreeRect().RoundedPixels();
    const QPoint middle((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    QTest::mouseClick(&Formulas(), Qt::RightButton, {}, middle);
    QTRY_VERIFY(Formulas().GetContextMenu() && Formulas().GetContextMenu()->isVisible());
    QMenu& menu = *Formulas().GetContextMenu();
    QAction* precision = nullptr;
    for (QAction* action : menu.actions())
        if (action->data().toInt() == static_cast<int>(WindowCommand::ResultPrecision))
            precision = action;
    ASSERT_NE(precision, nullptr);
    bool answered = false;
    QTimer answer;
    // Choosing the menu item runs a modal dialog that holds up the key click below. The timer is
    // therefore started beforehand and answers from inside the dialog's event loop. Ticks that
    // come before the dialog is active return and leave the next one to try.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CResultPrecisionDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the keys are sent, so that a further tick cannot answer the same dialog
        // twice.
        answer.stop();
        answered = true;
        dialog->Edit().setText(QStringLiteral("20"));
        Shoot(*dialog, "program-precision");
        QTest::keyClick(&dialog->Edit(), Qt::Key_Return);
    });
    answer.start(10);
    menu.setActiveAction(precision);
    QTest::keyClick(&menu, Qt::Key_Return);
    QTRY_VERIFY(answered);
    // The earlier result may still be there after the dialog closes. Asking for precision 20
    // passes over it and waits for the new one.
    ASSERT_TRUE(WaitForTheResult([&] {
        CNumberTypeFormulaNode* shown = Equation()->GetResult(0);
        return shown && shown->GetPrecision() == 20 ? shown : nullptr;
    }));
    EXPECT_EQ(Shown(*Equation()->GetResult(0)), u"0.33333333333333333333");
}

}  // namespace
}  // namespace tq
