#pragma once
// The program's main window: the view with the main formula window, the
// standard, math and letters toolbars and the tasks and user-symbols bars,
// all built from the resource library's data; its commands (FrameCommands.h)
// from its menu bar (menu 128, each item showing its key), from menu 141
// where no formula lies, from the toolbars and from the keys of accelerator
// table 128; its place and layout
// kept in the profile; the tray icon; and the lock the formula window takes
// while it reads include files. Its close asks about a changed
// document (unless told not to) and keeps the window's state; what follows a close is the
// application's (SetClosedHandler).

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bars/CMathToolBar.h"
#include "bars/CTasksDialogBar.h"
#include "bars/CUserSymbolsDialogBar.h"
#include "bars/SideBarOwner.h"
#include "controls/CFullColorToolBar.h"
#include "controls/CommandRouting.h"
#include "formula/window/WindowCompanions.h"
#include "formula/window/WindowDocument.h"
#include "platform/CriticalSection.h"
#include "platform/WindowMessages.h"
#include "resources/CStringTable.h"
#include "settings/CSettings.h"
#include "shell/CChildView.h"
#include "shell/DocumentDialogs.h"
#include "shell/FrameCommands.h"
#include "shell/FrameLinks.h"
#include "shell/FramePlacement.h"
#include "shell/FrameUpdateRunner.h"
#include "shell/ShellFrame.h"
#include "shell/TrayIcon.h"

namespace tq {

class CSingleFormulaFrame;
class CUnitConversionDialogBar;
struct UnitConversion;

// The frame's lock: re-entrant, taken by the main formula window while it
// reads include files (and by whatever replaces them meanwhile).
class FrameCriticalSection final : public MainFrameLock {
public:
    void Enter() override { section_.Enter(); }
    void Leave() override { section_.Leave(); }
    bool TryEnter() { return section_.TryEnter(); }
    // For the workers that take the lock themselves.
    CriticalSection& Section() { return section_; }

private:
    CriticalSection section_;
};

class CMainFrame : public QMainWindow,
                   public ShellFrame,
                   private CommandRouting,
                   private MessageTarget,
                   private SideBarOwner {
public:
    // The frame's resource id: its accelerator table and its icon.
    static constexpr std::int32_t kFrameResource = 128;
    static constexpr std::int32_t kSavePromptText = 225;
    static constexpr std::int32_t kTrayTipText = 243;
    static constexpr std::int32_t kMainToolBar = 165;
    static constexpr std::int32_t kMainToolBarBitmap = 217;
    static constexpr std::int32_t kMathToolBar = 148;
    static constexpr std::int32_t kLettersToolBar = 302;
    static constexpr std::int32_t kMainToolBarTitle = 444;
    static constexpr std::int32_t kMathToolBarTitle = 445;
    static constexpr std::int32_t kLettersToolBarTitle = 446;
    static constexpr std::int32_t kTasksBar = 314;
    static constexpr std::int32_t kSymbolsBar = 315;
    // Their titles: the strings of the commands that show them.
    static constexpr std::int32_t kTasksBarTitle = 34122;
    static constexpr std::int32_t kSymbolsBarTitle = 34123;
    static constexpr std::int32_t kFrameMenu = 141;
    // The formula window's keys outside free text.
    static constexpr std::int32_t kFormulaKeys = 140;
    static constexpr std::int32_t kTrayMenu = 197;
    // The recent-files drop-down's item for an empty list.
    static constexpr std::int32_t kNoRecentFilesText = 294;
    // The layout Qt keeps; a saved layout of another version is not restored.
    static constexpr int kLayoutVersion = 1;

    // `tray` null: the desktop's. Throws ResourceLibraryError when a bar's
    // data is missing or malformed.
    explicit CMainFrame(std::unique_ptr<TrayIcon> tray = nullptr);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    CChildView& GetView() { return view_; }
    CFormulaWnd& GetFormulaWindow() { return view_.GetFormulaWindow(); }
    WindowDocument& GetDocument() { return *document_; }
    FrameCriticalSection& GetLock() { return lock_; }
    TrayIcon& GetTrayIcon() { return *tray_; }
    CFullColorToolBar& GetMainToolBar() { return mainBar_; }
    CMathToolBar& GetMathToolBar() { return mathBar_; }
    QToolBar& GetLettersToolBar() { return lettersBar_; }
    QDockWidget& GetTasksBar() { return tasksBar_; }
    QDockWidget& GetSymbolsBar() { return symbolsBar_; }
    // The bars' content.
    CTasksDialogBar& GetTasksDialogBar() { return *tasks_; }
    CUserSymbolsDialogBar& GetUserSymbolsDialogBar() { return *symbols_; }
    // Its texts are reset after the settings change.
    CUnitConversionDialogBar& GetUnitConversionBar() { return *unitConversionBar_; }
    // Shows the unit-conversion bar when hidden and hides it when shown (its
    // command's action).
    void ToggleUnitConversionBar();
    QMenu& GetTrayMenu() { return trayMenu_; }
    // Menu 141 while it is open or was last opened; null before.
    QMenu* GetFrameMenu() const { return frameMenu_.get(); }

    // The recent files' drop-down of the Open button, as it opens.
    QMenu& GetRecentMenu() { return recentMenu_; }
    // A bar of the frame; null for one it lacks.
    QWidget* GetBar(FrameBar bar);
    // The unit-conversion bar, which comes with its own subsystem; null
    // takes it back.
    void SetUnitConversionBar(QDockWidget* bar) { unitBar_ = bar; }
    WindowHandle GetMessageHandle() const { return messages_.Handle(); }
    // The rectangle written to "Position": of the last resize or move.
    const FrameRect& GetRememberedRect() const { return remembered_; }

    // The single-formula frame, calculated again after New and Open; null
    // takes it back.
    void SetSingleFormulaFrame(CSingleFormulaFrame* frame) { singleFormula_ = frame; }
    // Replaces what answers the commands' questions (tests give a fake).
    void SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs);
    // What the settings command runs; the default shows nothing.
    void SetSettingsDialog(std::unique_ptr<SettingsDialogService> dialog);
    void SetUserSymbolsBarLink(std::unique_ptr<UserSymbolsBarLink> link);
    void SetUnitConversionBarLink(std::unique_ptr<UnitConversionBarLink> link);
    // Called once a close was accepted, the frame's state kept.
    void SetClosedHandler(std::function<void()> closed) { closed_ = std::move(closed); }

    // The document given, else the last one when the options say so, else a
    // new one (also when the open fails); then the place and layout, the
    // tray icon and the title.
    void OpenStartupDocument(const std::u16string& path);

    // The document commands, each asking what it needs. New and open first
    // offer a changed document for saving; save asks for a path when the
    // document has none or lies in a data folder, save as always.
    void OnDocNew();
    void OnDocOpen();
    void OnDocSave();
    // Waits for a save being written and ends it (its message, the title).
    void FinishSave();
    void OnDocSaveAs();
    // The bars' messages (BarMessages.cpp): the tasks bar's chosen task
    // opened as a modified document, the user-symbols bar's chosen name
    // inserted at the caret.
    void OnOpenTask();
    void OnInsertUserSymbol();

    // A command as menus, toolbars and keys give it: false when the frame
    // has no handler for it or it is disabled now.
    bool RunCommand(std::int32_t command);
    // The toolbars' enabled states from the rules, as they stand now.
    void RefreshCommandStates();

    // A task's file opened as the document, which then counts as modified,
    // so that it is saved under a name of its own. The save prompt first.
    void OpenTask(const std::u16string& path);
    void OpenHandedOverDocument(const std::u16string& absolutePath) override;
    void CloseWithoutPrompt() override;

    // The place from "Position" (the default when unusable), the layout from
    // "DockState" (the default when it does not restore), the first run's
    // seed keys, the bars as their panel options say, the tray icon.
    void LoadBarState();
    // The bars' panel options (while the frame shows), "Position" and
    // "DockState".
    void SaveBarState();
    // Each bar shown or hidden as its panel option says.
    void ShowBarsAsOptions();
    // The tray icon shown while "TrayIcon" is on and the desktop has a tray.
    void UpdateTrayIcon();
    // A click on the tray icon: hides or restores, or minimises or restores.
    void OnTrayClick();
    // Minimising hides the frame: both options on and a tray to come back by.
    bool MinimizesToTray() const;

    // The screens as the frame places itself on them.
    ScreenLayout Screens() const;

    // Once the frame shows: the data files brought up to date when the
    // options ask for it (at most once a day), on a worker of their own.
    void StartUpdates() { updates_.Start(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Menu 141 for a click of the right button anywhere in the frame where
    // no formula lies.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend const FrameCommandRow* FindFrameCommand(std::int32_t command);

    // CommandRouting.
    bool Handles(std::int32_t command) const override;
    void Run(std::int32_t command) override;
    std::optional<bool> Checked(std::int32_t command) const override;
    // MessageTarget: queued as an event of the frame.
    void Post(const WindowMessage& message) override;
    bool event(QEvent* event) override;
    void HandleMessage(const WindowMessage& message);
    bool RuleHolds(CommandRule rule, FrameBar bar) const;
    const QWidget* BarOf(FrameBar bar) const;

    // The handlers of the command table, each given the command's id.
    void CmdNew(std::int32_t);
    void CmdOpen(std::int32_t);
    void CmdSave(std::int32_t);
    void CmdSaveAs(std::int32_t);
    void CmdRecentFile(std::int32_t command);
    void CmdForward(std::int32_t command);
    void CmdCut(std::int32_t);
    void CmdCopy(std::int32_t);
    void CmdPaste(std::int32_t);
    void CmdCalculate(std::int32_t);
    void CmdCancelCalculation(std::int32_t);
    void CmdSettings(std::int32_t);
    void CmdHelp(std::int32_t);
    void CmdAbout(std::int32_t);
    void CmdToggleBar(std::int32_t command);
    void CmdTrayRestore(std::int32_t);
    void CmdTrayExit(std::int32_t);
    void CmdShowSingleFormula(std::int32_t);

    // The single-formula window restyled and calculated again.
    void RefreshSingleFormula();
    // The same once the event loop turns, for a caller holding the main
    // window's lock.
    void RecalculateSingleFormulaLater();
    LParam SendToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam);
    // The recent documents, or one disabled item for none.
    void FillRecentMenu(QMenu& menu);
    void BuildMenuBar();
    // A bar's panel option follows its own showing and hiding while the
    // frame shows.
    void NotePanel(const QObject* watched);

    void BuildBars();
    // SideBarOwner.
    void FocusView() override;
    void PostBarMessage(WindowMessageId id) override;
    WindowDocument& GetBarDocument() override { return *document_; }
    FormulaWindowState& GetBarWindow() override { return GetFormulaWindow().GetState(); }
    // A conversion chosen in the unit-conversion bar: inserted into the main
    // formula window when both units are there.
    void OnInsertUnitConversion(const UnitConversion& conversion);
    void BuildKeys();
    // False when the command that asks must stop. `rememberSaved`: a
    // document saved here goes to the front of the recent files.
    bool SaveChangesFirst(bool rememberSaved = false);
    // `wait`: until the file is written (a question before the document
    // goes); else the write goes on while the person works.
    bool SaveDocument(bool forceDialog, bool wait = true);
    // A save started by Save or Save As was written, or failed.
    void OnDocWritten(bool saved);
    // False only when the chosen file did not open.
    bool OpenDocumentDialog();
    // The documents folder until a dialog has been used, then where the
    // dialogs last were.
    std::u16string InitialFolder() const;
    void UpdateTitle();
    void Remember();
    void Place(const FrameRect& place);
    void WritePosition();
    void ShowFrameMenu(QPoint globalPoint);

    SettingsRef settings_;
    StringTableRef strings_;
    FrameCriticalSection lock_;
    CChildView view_;
    // After the window whose state it edits, and gone before it.
    std::unique_ptr<WindowDocument> document_;
    std::unique_ptr<DocumentDialogs> dialogs_;
    std::unique_ptr<TrayIcon> tray_;
    CFullColorToolBar mainBar_;
    CMathToolBar mathBar_;
    QToolBar lettersBar_;
    QDockWidget tasksBar_;
    QDockWidget symbolsBar_;
    // Owned by their docks.
    CTasksDialogBar* tasks_ = nullptr;
    CUserSymbolsDialogBar* symbols_ = nullptr;
    // After the view, whose formula window it lists and draws with.
    std::unique_ptr<CUnitConversionDialogBar> unitConversionBar_;
    QMenu trayMenu_;
    std::unique_ptr<QMenu> frameMenu_;
    QMenu recentMenu_;
    QDockWidget* unitBar_ = nullptr;
    std::unique_ptr<SettingsDialogService> settingsDialog_;
    std::unique_ptr<UserSymbolsBarLink> symbolsLink_;
    std::unique_ptr<UnitConversionBarLink> unitLink_;
    // Last: gone first, so that no post reaches a frame being destroyed.
    MessageTargetRegistration messages_{*this};
    QIcon icon_;
    // Qt's layout of the bars as built, for a saved one that does not restore.
    QByteArray defaultLayout_;
    FrameRect remembered_;
    // Owned by the frame: keeps it on a screen once its frame is known.
    ScreenKeeper* screenKeeper_ = nullptr;
    CSingleFormulaFrame* singleFormula_ = nullptr;
    std::function<void()> closed_;
    bool closingWithoutPrompt_ = false;
    // Last: its worker, which takes the lock, is joined first.
    FrameUpdateRunner updates_{lock_.Section()};
};

}  // namespace tq
