// The main frame as the program makes it: its place and layout kept in the
// profile, with bad values falling back to the defaults; its bars; menu 141;
// the tray; the lock it gives the formula window; and the program's end when
// its close is accepted, and only then.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ProgramFixture.h"
#include "controls/CCaptionComboBox.h"
#include "controls/CommandWidgets.h"
#include "formula/window/WindowFixture.h"
#include "platform/ManualResetEvent.h"
#include "platform/Profile.h"
#include "shell/FramePlacement.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using SaveAnswer = DocumentDialogs::SaveAnswer;

// Answers every question the same way and saves nowhere.
class AnsweringDialogs final : public DocumentDialogs {
public:
    // Both references are read at the time of each question, so a test can change its answer
    // between two closes without installing new dialogs; the variables must outlive the frame's
    // use of this object.
    explicit AnsweringDialogs(SaveAnswer& answer, int& asked) : answer_(answer), asked_(asked) {}
    std::optional<std::u16string> AskOpenPath(const std::u16string&) override {
        return std::nullopt;
    }
    std::optional<std::u16string> AskSavePath(const std::u16string&) override {
        return std::nullopt;
    }
    SaveAnswer AskSaveChanges(const std::u16string&) override {
        // Counted before the answer is given, so a close that is then refused still shows up in
        // the count.
        ++asked_;
        return answer_;
    }

private:
    SaveAnswer& answer_;
    int& asked_;
};

// Tests may run the program several times: the temporary profile belongs to the fixture and
// outlasts Stop, so what one run stores is what the next Start finds.
class FrameTest : public test::ProgramFixture {
protected:
    // Fetched anew on each call and independent of the running program, so tests can plant values
    // before Start and read them back after Stop.
    std::shared_ptr<Profile> Options() const { return Profile::Application(); }
    // Must run before Start, since the stored place is used when the frame opens. The four values
    // are edges, not a size: right and bottom lie one past the last pixel, as in Placed.
    void StorePosition(const FrameRect& rect) {
        Options()->WriteInt(u"Position", u"left", rect.left);
        Options()->WriteInt(u"Position", u"top", rect.top);
        Options()->WriteInt(u"Position", u"right", rect.right);
        Options()->WriteInt(u"Position", u"bottom", rect.bottom);
    }
    FrameRect Placed() const {
        const QRect at = Window().geometry();
        // QRect::right() is one less than left plus width, so the exclusive edges are added up by
        // hand: a window at 100 that is 600 wide gives 700 here, where QRect::right() would say
        // 699.
        return {at.left(), at.top(), at.left() + at.width(), at.top() + at.height()};
    }
    FrameRect Default() const { return DefaultFrameRect(CurrentScreens()); }
    void Shoot(QWidget& widget, const char* name) {
        // Without the variable nothing is grabbed or written, so the pictures play no part in a
        // normal run.
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }
    // Needs a started program, and the dialogs go to that run's frame: after another Start they
    // have to be installed again.
    void Answering() {
        Window().SetDocumentDialogs(std::make_unique<AnsweringDialogs>(answer_, asked_));
    }
    // Null when no popup is open, and also when the active popup is some other kind of widget.
    QMenu* Popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // Ends the program as the user does: the frame closed, then the rest.
    void CloseAndStop() {
        // ASSERT leaves just this helper, so when the frame refuses to close, Stop is skipped and
        // the calling test carries on.
        ASSERT_TRUE(Window().close());
        Stop();
    }
    // A click of the right button as the desktop reports it: the press, then
    // the request for a context menu.
    static void RightClick(QWidget& widget, QPoint at) {
        // QTest hands the press and release straight to the widget, and no context menu event
        // follows from them; that is why the request is built and sent separately.
        QTest::mouseClick(&widget, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
        // A context menu event that a widget ignores is passed on to its parent, so a request made
        // on a toolbar's button can still reach the frame.
        QApplication::sendEvent(&widget, &request);
    }
    void ClosePopups() {
        // Closing one menu can make the one beneath it the active popup, so the loop goes on until
        // no menu is left.
        while (QMenu* menu = Popup())
            menu->close();
    }

    // Starts as Cancel, so a close that asks is refused until the test chooses otherwise.
    SaveAnswer answer_ = SaveAnswer::kCancel;
    int asked_ = 0;
};

TEST_F(FrameTest, TheFirstRunOpensAtTheDefaultPlaceAndWritesTheSeedKeys) {
    Start();
    const QRect available = Window().screen()->availableGeometry();
    // The 1 turns QRect's inclusive edges into exclusive ones. On an available area of 1920 x 1040
    // this gives 1280, 480, 1910, 1030: a window of 630 x 550, 10 pixels from the right and bottom
    // edges.
    const FrameRect expected{available.right() + 1 - 640, available.bottom() + 1 - 560,
                             available.right() + 1 - 10, available.bottom() + 1 - 10};
    EXPECT_EQ(Placed(), expected);
    EXPECT_EQ(Placed().Width(), 630);
    EXPECT_EQ(Placed().Height(), 550);
    const QRect screen = Window().screen()->geometry();
    EXPECT_EQ(Options()->GetInt(u"DockState-Summary", u"ScreenCX", 0), screen.width());
    EXPECT_EQ(Options()->GetInt(u"DockState-Summary", u"ScreenCY", 0), screen.height());
    EXPECT_TRUE(Options()->HasKey(u"DockState-Bar7", u"XPos"));
    EXPECT_TRUE(Options()->HasKey(u"DockState-Bar7", u"YPos"));
    // The fallback is 0, so a missing key would fail here as well.
    EXPECT_NE(Options()->GetInt(u"DockState-Bar7", u"XPos", 0), 0);

    // The bars as built: three toolbars and two side bars docked at the top,
    // the letters toolbar hidden by its panel option's default.
    EXPECT_EQ(Window().toolBarArea(&Window().GetBars().main), Qt::TopToolBarArea);
    EXPECT_EQ(Window().toolBarArea(&Window().GetBars().math), Qt::TopToolBarArea);
    EXPECT_EQ(Window().toolBarArea(&Window().GetBars().letters), Qt::TopToolBarArea);
    EXPECT_TRUE(Window().GetBars().main.isVisible());
    EXPECT_TRUE(Window().GetBars().math.isVisible());
    EXPECT_FALSE(Window().GetBars().letters.isVisible());
    for (QDockWidget* bar : {&Window().GetBars().tasksDock, &Window().GetBars().symbolsDock}) {
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(Window().dockWidgetArea(bar), Qt::TopDockWidgetArea);
        EXPECT_EQ(bar->allowedAreas(), Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    }
    EXPECT_EQ(Window().GetBars().letters.allowedAreas(),
              Qt::TopToolBarArea | Qt::BottomToolBarArea);
    EXPECT_EQ(Window().GetBars().main.windowTitle(), "Standard");
    EXPECT_FALSE(Window().windowIcon().isNull()) << "icon 128";
    EXPECT_EQ(Window().windowTitle(), "Tarquil");
    EXPECT_TRUE(Formulas().hasFocus());
    // The bar started hidden, so showing it by hand lets the LettersPanel value read at the end
    // tell the state at closing from the default.
    Window().GetBars().letters.show();
    Shoot(Window(), "frame");

    CloseAndStop();
    EXPECT_EQ(Options()->GetInt(u"Position", u"left", 0), expected.left);
    EXPECT_EQ(Options()->GetInt(u"Position", u"bottom", 0), expected.bottom);
    EXPECT_FALSE(Options()->GetString(u"DockState", u"Layout").empty());
    EXPECT_EQ(Options()->GetInt(u"Interface", u"LettersPanel", 0), 1) << "shown when closed";
}

TEST_F(FrameTest, StoredRectanglesAreMovedOntoTheScreenOrFallBackToTheDefault) {
    // The offscreen screen's size, as the frame finds it.
    Start();
    const QRect screen = Window().screen()->geometry();
    const QRect area = Window().screen()->availableGeometry();
    // Worked out while the program runs, because it depends on the screens found at that moment.
    const FrameRect fallback = Default();
    // The frame the platform draws around the window, kept on the screen too.
    const QRect inner = Window().geometry();
    const QRect outer = Window().frameGeometry();
    Stop();
    const int w = screen.width();
    const int h = screen.height();
    // The limits for the window's inside: the available area less what the platform draws around
    // it. With a left border of 4 and a title bar of 30 on an area starting at 0, 0, left is 4 and
    // top is 30; with a right border of 4 on an area 1920 wide, right is 1916.
    const int left = area.left() + inner.left() - outer.left();
    const int top = area.top() + inner.top() - outer.top();
    const int right = area.right() + 1 - (outer.right() - inner.right());
    const int bottom = area.bottom() + 1 - (outer.bottom() - inner.bottom());
    // A usable rectangle keeps its size as long as it fits. The one starting at -300 is 500 tall,
    // so it moves down to top and ends at top + 500; the 600 x 400 one from the lost monitor lands
    // in the bottom right corner; the one w + 200 wide is cut to the span from left to right.
    const struct {
        const char* what;
        FrameRect stored;
        FrameRect placed;
    } rows[] = {
        {"top 0, bottom at the screen height", {100, 0, 500, h}, fallback},
        {"left >= right", {400, 100, 400, 300}, fallback},
        // Wide enough for the unit-conversion bar's five lists.
        {"a normal rectangle", {50, 60, 650, 460}, {50, 60, 650, 460}},
        {"its title above the screen", {100, -300, 700, 200}, {100, top, 700, top + 500}},
        {"on a monitor that went away",
         {5000, 5000, 5600, 5400},
         {right - 600, bottom - 400, right, bottom}},
        {"wider than the screen", {100, 50, w + 300, 450}, {left, 50, right, 450}},
    };
    for (const auto& row : rows) {
        // The close that ended the previous row wrote the Position keys again, so each row has to
        // store its own rectangle before its Start.
        StorePosition(row.stored);
        Start();
        EXPECT_EQ(Placed(), row.placed) << row.what;
        // The remembered rectangle has to match the fitted place from the start, before the user
        // moves or resizes anything.
        EXPECT_EQ(Window().GetRememberedRect(), Placed()) << row.what;
        EXPECT_TRUE(area.contains(Window().frameGeometry())) << row.what;
        Shoot(Window(), "frame-fitted");
        CloseAndStop();
    }
}

TEST_F(FrameTest, AtTheDefaultSizeNoBarCutsTheCaptionOfABox) {
    Start();
    ASSERT_EQ(Placed(), Default());
    Shoot(Window(), "frame-default-size");
    // Counted so that the test cannot pass by finding no boxes to measure.
    int boxes = 0;
    for (QDockWidget* bar : Window().findChildren<QDockWidget*>()) {
        for (CCaptionComboBox* box : bar->findChildren<CCaptionComboBox*>()) {
            if (!box->isVisible() || !box->IsCaptionShown())
                continue;
            ++boxes;
            QStyleOptionComboBox option;
            // initFrom fills in the general widget state such as the rectangle and the font, not
            // the fields particular to a combo box, so editable is set by hand before the style is
            // asked for the text field.
            option.initFrom(box);
            option.editable = false;
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, box);
            // The field is what the style leaves for text beside the arrow; a caption exactly as
            // wide as the field still passes.
            EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->currentText()))
                << box->currentText().toStdString();
        }
    }
    EXPECT_GE(boxes, 5) << "the tasks and user-symbols bars' boxes";
}

TEST_F(FrameTest, AWindowMovedWithoutResizingReopensWhereItWasMoved) {
    Start();
    const QPoint from = Window().pos();
    const QSize size = Window().size();
    // Up and to the left, away from the right and bottom edges that the default place nearly
    // touches. The size stays the same, so the new place has to be stored on a move alone.
    Window().move(from - QPoint(30, 20));
    // If the platform had not carried out the move, reopening at the same place would prove
    // nothing.
    ASSERT_EQ(Window().pos(), from - QPoint(30, 20));
    CloseAndStop();
    Start();
    EXPECT_EQ(Window().pos(), from - QPoint(30, 20));
    EXPECT_EQ(Window().size(), size);
}

TEST_F(FrameTest, ACraftedLayoutGivesTheDefaultOneAndASavedOneIsRestored) {
    Start();
    // saveState marks its bytes with the version it is given, and restoreState refuses bytes
    // marked with another one. These are therefore well formed and still unusable for the frame's
    // own version.
    const QByteArray otherVersion = Window().saveState(CMainFrame::kLayoutVersion + 1);
    // Adding a toolbar the window already has moves it, so the layout saved at the close differs
    // from the default.
    Window().addToolBar(Qt::BottomToolBarArea, &Window().GetBars().math);
    CloseAndStop();
    Start();
    EXPECT_EQ(Window().toolBarArea(&Window().GetBars().math), Qt::BottomToolBarArea)
        << "the saved layout";
    Stop();

    const std::u16string stored[] = {
        u"garbage!!",
        u"",
        QString::fromLatin1(QByteArray(300, '\x7f').toBase64()).toStdU16String(),
        QString::fromLatin1(otherVersion.toBase64()).toStdU16String(),
        QString::fromLatin1(otherVersion.left(otherVersion.size() / 2).toBase64()).toStdU16String(),
    };
    for (const std::u16string& layout : stored) {
        // Replaces the layout that put the math bar at the bottom, so finding the bar at the top
        // again shows that the stored text no longer decides its place.
        Options()->WriteString(u"DockState", u"Layout", layout);
        Start();
        EXPECT_EQ(Window().toolBarArea(&Window().GetBars().math), Qt::TopToolBarArea)
            << testing::PrintToString(layout);
        EXPECT_EQ(Window().dockWidgetArea(&Window().GetBars().tasksDock), Qt::TopDockWidgetArea);
        EXPECT_TRUE(Window().GetBars().main.isVisible());
        Stop();
    }
}

TEST_F(FrameTest, ARightClickOffTheFormulasShowsMenu141AndOnAFormulaItsOwnMenu) {
    Start();
    QTest::keyClicks(&Formulas(), "2+3=");
    ASSERT_NE(Equation(), nullptr);
    // The result's rectangle is clicked further down, so its node has to show the stored result
    // first.
    ASSERT_TRUE(WaitForTheResult());

    // On a toolbar.
    QWidget* button =
        Window().GetBars().main.widgetForAction(Window().GetBars().main.actions().front());
    RightClick(*button, QPoint(4, 4));
    ASSERT_NE(Window().GetFrameMenu(), nullptr);
    EXPECT_TRUE(Window().GetFrameMenu()->isVisible());
    Shoot(*Window().GetFrameMenu(), "frame-menu-141");
    QStringList texts;
    for (QAction* action : Window().GetFrameMenu()->actions())
        texts << action->text() + (action->isEnabled() ? "" : "(off)");
    // A disabled entry carries the suffix "(off)" and no longer equals the plain text, so these
    // two checks also require the commands to be enabled.
    EXPECT_TRUE(texts.startsWith("&New")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("About Tar&quil...")) << texts.join('|').toStdString();
    ClosePopups();

    // Below the last formula.
    QMenu* before = Window().GetFrameMenu();
    // One short formula sits at the top of the window, so a point 30 pixels above the bottom edge
    // is clear of it.
    RightClick(Formulas(), QPoint(Formulas().width() / 2, Formulas().height() - 30));
    ASSERT_NE(Window().GetFrameMenu(), nullptr);
    // The earlier pointer is compared by address alone and not followed, so it does not matter
    // whether that menu still exists.
    EXPECT_NE(Window().GetFrameMenu(), before) << "a new menu";
    EXPECT_TRUE(Window().GetFrameMenu()->isVisible());
    ClosePopups();

    // On the formula's result: the formula window's menu, not the frame's.
    QMenu* frameMenu = Window().GetFrameMenu();
    const NodeRect result = Equation()->GetResult(0)->GetSubtreeRect().RoundedPixels();
    RightClick(Formulas(),
               QPoint((result.left + result.right) / 2, (result.top + result.bottom) / 2));
    // The same pointer as before means that the frame made no menu for this click; the next check
    // makes sure the old one was not shown again.
    EXPECT_EQ(Window().GetFrameMenu(), frameMenu);
    EXPECT_FALSE(frameMenu->isVisible());
    ASSERT_NE(Formulas().GetContextMenu(), nullptr);
    EXPECT_TRUE(Formulas().GetContextMenu()->isVisible());
    ClosePopups();
}

TEST_F(FrameTest, TheFormulaWindowsIncludeReadsHoldTheFramesLock) {
    Start();
    const fs::path include = config_.Home() / "include.tqx";
    std::u16string includePath = include.u16string();
    ASSERT_TRUE(Window().GetDocument().SaveDocument(includePath));
    CSettings& settings = *State().GetSettings();
    settings.IncludeFiles = {includePath};
    // Goes with IncludeFiles entry by entry: the 1 switches on the one file listed.
    settings.UseIncludeFiles = {1};
    // The rest of the test holds the frame's lock and watches the formula window, which proves
    // something only if both use the same object.
    ASSERT_EQ(&State().GetMainFrameLock(), &Window().GetLock());

    // A second thread holds the lock until told; the New waits for it.
    ManualResetEvent held;
    ManualResetEvent go;
    std::atomic<bool> released = false;
    // The order inside matters: held is set once the lock is taken, and released becomes true
    // before Leave, so whoever enters the lock next finds it true. Until the join below the test
    // uses EXPECT, because returning early would destroy a thread that is still joinable and end
    // the process.
    std::thread holder([&] {
        Window().GetLock().Enter();
        held.Set();
        go.Wait();
        released = true;
        Window().GetLock().Leave();
    });
    held.Wait();
    EXPECT_FALSE(Window().GetLock().TryEnter()) << "held by the other thread";
    // Has to come before OnDocNew: the New waits on this same thread, so a later Set would never
    // be reached.
    go.Set();
    Window().OnDocNew();
    EXPECT_TRUE(released) << "the New read the include file only once the lock was free";
    holder.join();
    // A count of 1 shows that the New really loaded the file; without that, the check on released
    // would say little about the include read.
    EXPECT_EQ(State().GetIncludeCount(), 1);
}

TEST_F(FrameTest, TheTrayIconShowsItsTipAndMenuAndClicksHideAndRestore) {
    Start();
    ASSERT_TRUE(tray_->shown);
    EXPECT_EQ(tray_->tip, "Tarquil") << "string 243";
    ASSERT_EQ(tray_->menu, &Window().GetTray().menu);
    ASSERT_NE(tray_->menu->defaultAction(), nullptr);
    EXPECT_EQ(CommandOf(*tray_->menu->defaultAction()), 33027);
    for (QAction* action : tray_->menu->actions())
        EXPECT_TRUE(action->isSeparator() || action->isEnabled()) << "restore, show, exit";
    Shoot(*tray_->menu, "tray-menu-197");

    // These are the running program's settings, so a changed option counts at the next click
    // without a restart.
    CSettings& settings = *State().GetSettings();
    // MinimizeToTray on: a click hides the visible frame and restores the
    // hidden one.
    settings.MinimizeToTray = 1;
    tray_->Click();
    EXPECT_FALSE(Window().isVisible());
    tray_->Click();
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Window().isMinimized());

    // Off: a click minimises the frame, and restores the minimised one.
    settings.MinimizeToTray = 0;
    tray_->Click();
    EXPECT_TRUE(Window().isMinimized());
    EXPECT_TRUE(Window().isVisible()) << "minimised, not hidden";
    tray_->Click();
    EXPECT_FALSE(Window().isMinimized());
    EXPECT_TRUE(Window().isVisible());

    // Minimising with both options on leaves no visible window.
    settings.MinimizeToTray = 1;
    Window().showMinimized();
    // Polled, because the hiding may come with an event handled after showMinimized has returned.
    QTRY_VERIFY(!Window().isVisible());
    tray_->Click();
    EXPECT_TRUE(Window().isVisible());
    // The frame was minimised when it went into the tray, so showing it is not enough: it has to
    // come back unminimised.
    EXPECT_FALSE(Window().isMinimized());

    // The TrayIcon option off takes the icon away; on brings it back.
    settings.TrayIcon = 0;
    Window().UpdateTrayIcon();
    EXPECT_FALSE(tray_->shown);
    settings.TrayIcon = 1;
    Window().UpdateTrayIcon();
    EXPECT_TRUE(tray_->shown);
}

TEST_F(FrameTest, WithoutATrayMinimisingOnlyMinimisesAndTheOptionKeepsItsValue) {
    // Set before Start, which passes it to the services that make the frame and its tray.
    trayAvailable_ = false;
    Start();
    EXPECT_FALSE(tray_->shown);
    CSettings& settings = *State().GetSettings();
    // Both options must be on, as they are what would hide a minimised frame if there were a tray.
    ASSERT_EQ(settings.TrayIcon, 1);
    ASSERT_EQ(settings.MinimizeToTray, 1);
    Window().showMinimized();
    // Gives a hide that was put off to the event loop its chance to happen before the window is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Window().isMinimized());
    EXPECT_TRUE(Window().isVisible()) << "a window someone can reach";
    Window().showNormal();
    Stop();
    // The missing tray must not be written back as a switched-off option, or the icon would stay
    // away on a desktop that has one. The fallback of 0 makes a missing key fail too.
    EXPECT_EQ(Options()->GetInt(u"System", u"TrayIcon", 0), 1);
    EXPECT_EQ(Options()->GetInt(u"System", u"MinimizeToTray", 0), 1);
}

TEST_F(FrameTest, ClosingAChangedDocumentAsksAndNoEndsTheProgramSavingWhatItKeeps) {
    Start();
    // The single formula window is shown and given some text so that the program's end has
    // something of it to save and a visible state to record.
    app_->GetSingleFormulaFrame()->ShowFrame();
    QTest::keyClicks(&app_->GetSingleFormulaFrame()->GetFormulaWindow(), "4");
    Window().activateWindow();
    Answering();
    QTest::keyClicks(&Formulas(), "x");
    ASSERT_TRUE(State().IsModified());
    const fs::path single = config_.DataFolder() / "Tarquil" / "SingleFormula.tqx";
    // Absent now, so its presence after Stop shows that this run wrote it.
    ASSERT_FALSE(fs::exists(single));

    // Cancel keeps the program running.
    bool quitAsked = false;
    // Replaces the handler that an accepted close calls, so a refused close can be seen by the
    // flag staying false.
    Window().SetClosedHandler([&] { quitAsked = true; });
    EXPECT_FALSE(Window().close());
    EXPECT_EQ(asked_, 1);
    EXPECT_FALSE(quitAsked);
    EXPECT_TRUE(Window().isVisible());

    // No: the program's own close ends its event loop.
    Window().SetClosedHandler([] { QCoreApplication::exit(0); });
    // The installed dialogs read this variable by reference, so the next question is answered No.
    answer_ = SaveAnswer::kNo;
    // Posted rather than called, because the handler's exit(0) has an effect only on an event loop
    // that is already running.
    QTimer::singleShot(0, &Window(), [this] { Window().close(); });
    EXPECT_EQ(QApplication::exec(), 0) << "the event loop returned";
    // Counts both closes: one question for the refused one and one for this.
    EXPECT_EQ(asked_, 2);
    EXPECT_FALSE(Window().isVisible());
    Stop();
    EXPECT_TRUE(fs::exists(single)) << "the single formula";
    EXPECT_TRUE(Options()->HasKey(u"Profile", u"LastFileName"));
    // The fallback of -1 is neither shown nor hidden, so a missing key fails. The value is 1
    // although the frame is invisible by now: what counts is its state when the close came.
    EXPECT_EQ(Options()->GetInt(u"Interface", u"ShowMainWnd", -1), 1);
    EXPECT_EQ(Options()->GetInt(u"Interface", u"ShowSingleFormulaWnd", -1), 1);
    EXPECT_TRUE(fs::exists(config_.ProfileFile())) << "the settings saved";
}

TEST_F(FrameTest, HidingInTheTrayKeepsTheProgramAndAClosedHiddenFrameEndsIt) {
    Start();
    CSettings& settings = *State().GetSettings();
    settings.MinimizeToTray = 1;
    bool quitAsked = false;
    Window().SetClosedHandler([&] {
        quitAsked = true;
        QCoreApplication::exit(0);
    });
    // Hidden by the tray, with no window left shown: the loop goes on.
    QTimer::singleShot(0, &Window(), [this] { tray_->Click(); });
    // Relies on the click posted just before having run, so the two timers must stay in this
    // order.
    QTimer::singleShot(0, &Window(), [&] {
        EXPECT_FALSE(Window().isVisible());
        EXPECT_FALSE(quitAsked) << "hiding is no close";
        Window().close();
    });
    EXPECT_EQ(QApplication::exec(), 0);
    // Needed beside the return value: had hiding ended the loop, exec could have returned 0
    // without the close being reached.
    EXPECT_TRUE(quitAsked) << "the close of the hidden frame";
    Stop();
    EXPECT_EQ(Options()->GetInt(u"Interface", u"ShowMainWnd", -1), 0) << "closed from the tray";
}

// A primary screen of 1920 x 1080 whose task bar takes 40 pixels, and a
// second screen to its right.
ScreenLayout TwoScreens() {
    ScreenLayout screens;
    screens.primary = {0, 0, 1920, 1080};
    screens.available = {0, 0, 1920, 1040};
    const FrameRect second{1920, 0, 3200, 1024};
    // Each entry pairs a whole screen with its available part. Edges are exclusive, so the two
    // screens meet at 1920 without overlapping.
    screens.screens = {{screens.primary, screens.available}, {second, second}};
    return screens;
}
// Measured from the primary screen's available area, not its full height: 1280, 480, 1910, 1030.
constexpr FrameRect kFallback{1920 - 640, 1040 - 560, 1910, 1030};

TEST(FramePlacementTest, WithoutAStoredRectangleTheDefault) {
    const ScreenLayout screens = TwoScreens();
    EXPECT_EQ(DefaultFrameRect(screens), kFallback);
    EXPECT_EQ(ChooseFrameRect(std::nullopt, screens), kFallback);
}

TEST(FramePlacementTest, TheDesktopsFrameAndAScaleFactorAreFittedToo) {
    const ScreenLayout screens = TwoScreens();
    // With the desktop's title bar and borders, the title stays on the
    // screen; a window that cannot shrink as far keeps its top left on it.
    const FrameMargins frame{4, 30, 4, 4};
    // The margins are left, top, right and bottom. The window is 800 tall, so moving its top from
    // -300 to 30 puts its bottom at 830.
    EXPECT_EQ(FitOnScreens({100, -300, 900, 500}, screens, frame), (FrameRect{100, 30, 900, 830}));
    // 2520 x 2200 is too large, so it is cut to the available area less the borders: 4 to 1916
    // across and 30 to 1036 down.
    EXPECT_EQ(FitOnScreens({-100, -100, 2420, 2100}, screens, frame),
              (FrameRect{4, 30, 1916, 1036}));
    // The last argument is the smallest size the window can take, and it wins over the screen: 400
    // x 400 grows to 2000 x 1200 and runs over the right and bottom edges, with the top left still
    // in place.
    EXPECT_EQ(FitOnScreens({500, 500, 900, 900}, screens, frame, {2000, 1200}),
              (FrameRect{4, 30, 2004, 1230}));
    // A scale factor of 2 halves the screen a program sees: 1920 x 1080
    // shows as 960 x 540, and what was stored at 1 spans it.
    ScreenLayout halved;
    halved.primary = {0, 0, 960, 540};
    halved.available = halved.primary;
    halved.screens = {{halved.primary, halved.available}};
    // The default is used and then fitted as well: 560 above the bottom edge would be -20, so the
    // top moves to 0, and the height of 550 is cut to the 540 there are.
    EXPECT_EQ(ChooseFrameRect(FrameRect{100, -100, 1360, 1000}, halved),
              (FrameRect{320, 0, 950, 540}));
}

// The rectangle as the profile holds it and what ChooseFrameRect must make of it on the two
// screens, with no margins for borders.
struct StoredRow {
    const char* what;
    FrameRect stored;
    FrameRect placed;
};
// A rectangle across both screens goes to the one holding more of it: of 800 pixels 120 lie on the
// first and 680 on the second, so it moves to 1920. One that fills a screen's height or width
// gives the default, even a few pixels short of the edges, as 3 to 1078 of 1080 shows. Being too
// wide alone does not: from 100 to 2420 is cut to 1920.
constexpr StoredRow kStoredRows[] = {
    {"normal", {100, 100, 700, 600}, {100, 100, 700, 600}},
    {"on the second screen", {2000, 100, 2600, 600}, {2000, 100, 2600, 600}},
    {"partly off the left edge", {-100, 100, 500, 600}, {0, 100, 600, 600}},
    {"its title above the screen", {100, -300, 900, 500}, {100, 0, 900, 800}},
    {"across two screens, mostly the second", {1800, 100, 2600, 600}, {1920, 100, 2720, 600}},
    {"below the available area", {100, 700, 700, 1200}, {100, 540, 700, 1040}},
    // Stored under a smaller scale factor: shrunk to the screen.
    {"wider than the screen", {100, -100, 2420, 900}, {0, 0, 1920, 1000}},
    {"on a monitor that went away", {-5000, -4000, -4400, -3500}, {0, 0, 600, 500}},
    {"below every screen", {100, 2000, 700, 2500}, {100, 540, 700, 1040}},
    {"huge", {100, 100, 2147483647, 600}, {0, 100, 1920, 600}},
    {"full height", {100, 3, 700, 1078}, kFallback},
    {"full width", {0, 100, 1920, 600}, kFallback},
    {"inverted vertically", {100, 600, 700, 100}, kFallback},
    {"inverted horizontally", {700, 100, 100, 600}, kFallback},
    {"empty", {100, 100, 100, 100}, kFallback},
    {"taller than the screens", {100, -20000, 700, 20000}, kFallback},
};

// The parameter is an index into kStoredRows, so a row added to the table becomes a test of its
// own.
class StoredFrameTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StoredFrameTest, UnusableRectanglesGiveTheDefaultAndEveryOneIsFittedOnAScreen) {
    const StoredRow& row = kStoredRows[GetParam()];
    EXPECT_EQ(ChooseFrameRect(row.stored, TwoScreens()), row.placed) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Rectangles, StoredFrameTest, test::Rows(kStoredRows),
                         test::RowNames(kStoredRows, [](const StoredRow& row) {
                             return std::string(row.what);
                         }));

}  // namespace
}  // namespace tq
