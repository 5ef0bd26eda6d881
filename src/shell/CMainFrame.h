#pragma once
// The program's main window: the view with the main formula window, the
// standard, math and letters toolbars and the tasks, user-symbols and
// unit-conversion bars, all built from the resource library's data; its
// commands (FrameCommands.h) from its menu bar (menu 128, each item showing
// its key), from menu 141 where no formula lies, from the toolbars and from
// the keys of accelerator table 128; its place and layout kept in the
// profile; the tray icon; the update runner; and the lock the formula window
// takes while it reads include files. Its close asks about a changed
// document (unless told not to) and keeps the window's state; what follows a
// close is the application's (SetClosedHandler). The parts it owns and wires
// are private (shell/FrameParts.h).

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/FrameCommands.h"
#include "shell/ShellFrame.h"
#include "shell/TrayIcon.h"

namespace tq {

class FrameParts;

class CChildView;
class CFormulaWnd;
class CSingleFormulaFrame;
class DocumentDialogs;
class FrameCriticalSection;
class SettingsDialogService;
class UnitConversionBarLink;
class UserSymbolsBarLink;
class WindowDocument;
struct FrameBars;
struct FrameRect;
struct FrameTray;
struct UnitConversion;
struct WindowHandle;
struct WindowMessage;
enum WindowMessageId : std::uint32_t;

class CMainFrame : public QMainWindow, public ShellFrame {
public:
    // The frame's resource id: its menu bar and its icon.
    static constexpr std::int32_t kFrameResource = 128;
    // The layout Qt keeps; a saved layout of another version is not restored.
    static constexpr int kLayoutVersion = 1;

    // `tray` null: the desktop's. Throws ResourceLibraryError when a bar's
    // data is missing or malformed.
    explicit CMainFrame(std::unique_ptr<TrayIcon> tray = nullptr);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    CChildView& GetView();
    CFormulaWnd& GetFormulaWindow();
    WindowDocument& GetDocument();
    FrameCriticalSection& GetLock();
    // The bars and the tray icon with its menu, as built.
    FrameBars& GetBars();
    FrameTray& GetTray();
    // Menu 141 while it is open or was last opened; null before.
    QMenu* GetFrameMenu() const;
    WindowHandle GetMessageHandle() const;
    // The rectangle written to "Position": of the last resize or move.
    const FrameRect& GetRememberedRect() const;

    // The single-formula frame, calculated again after New and Open; null
    // takes it back.
    void SetSingleFormulaFrame(CSingleFormulaFrame* frame);
    // Replaces what answers the commands' questions (tests give a fake).
    void SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs);
    // What the settings command runs; the default shows nothing.
    void SetSettingsDialog(std::unique_ptr<SettingsDialogService> dialog);
    void SetUserSymbolsBarLink(std::unique_ptr<UserSymbolsBarLink> link);
    void SetUnitConversionBarLink(std::unique_ptr<UnitConversionBarLink> link);
    // Called once a close was accepted, the frame's state kept.
    void SetClosedHandler(std::function<void()> closed);

    // The document given, else the last one when the options say so, else a
    // new one (also when the open fails); then the place and layout, the
    // tray icon and the title.
    void OpenStartupDocument(const std::u16string& path);
    // Once the frame shows: the data files brought up to date when the
    // options ask for it (at most once a day), on a worker of their own.
    void StartUpdates();

    // The document commands, each asking what it needs. New and open first
    // offer a changed document for saving; save asks for a path when the
    // document has none or lies in a data folder.
    void OnDocNew();
    void OnDocOpen();
    void OnDocSave();
    // Waits for a save being written and ends it (its message, the title).
    void FinishSave();
    // A task's file opened as the document, which then counts as modified,
    // so that it is saved under a name of its own. The save prompt first.
    void OpenTask(const std::u16string& path);
    void OpenHandedOverDocument(const std::u16string& absolutePath) override;
    void CloseWithoutPrompt() override;

    // A command as menus, toolbars and keys give it: false when the frame
    // has no handler for it or it is disabled now.
    bool RunCommand(std::int32_t command);
    // The toolbars' enabled states from the rules, as they stand now.
    void RefreshCommandStates();
    // The bars' panel options (while the frame shows), "Position" and
    // "DockState", as a close keeps them.
    void SaveBarState();
    // The tray icon shown while "TrayIcon" is on and the desktop has a tray.
    void UpdateTrayIcon();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    // Menu 141 for a click of the right button anywhere in the frame where
    // no formula lies.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FrameParts;

    // The command routing (of FrameParts): the table's rows, their rules and
    // handlers, each given the command's id.
    bool Handles(std::int32_t command) const;
    void Run(std::int32_t command);
    std::optional<bool> Checked(std::int32_t command) const;
    bool RuleHolds(CommandRule rule, FrameBar bar) const;
    void RunAction(FrameAction action, std::int32_t command);
    void CmdRecentFile(std::int32_t command);
    void CmdForward(std::int32_t command);
    void CmdCalculate();
    void CmdSettings();
    void CmdHelp();
    void CmdAbout();
    void CmdToggleBar(std::int32_t command);
    void CmdTrayRestore();
    void CmdTrayExit();
    void OnDocSaveAs();

    // The frame's messages and the side bars' (BarMessages.cpp): the tasks
    // bar's chosen task opened as a modified document, the user-symbols
    // bar's chosen name inserted at the caret.
    void HandleMessage(const WindowMessage& message);
    void FocusView();
    void PostBarMessage(WindowMessageId id);
    // Runs a side bar's message; false for any other.
    bool RunBarMessage(WindowMessageId id);
    void OnOpenTask();
    void OnInsertUserSymbol();
    // A conversion chosen in the unit-conversion bar: inserted into the main
    // formula window when both units are there.
    void OnInsertUnitConversion(const UnitConversion& conversion);

    // The single-formula window restyled and calculated again.
    void RefreshSingleFormula();
    // The same once the event loop turns, for a caller holding the main
    // window's lock.
    void RecalculateSingleFormulaLater();
    void SendToFormulaWindows(WindowMessageId message, std::uintptr_t wParam, std::intptr_t lParam);
    // The recent documents, or one disabled item for none.
    void FillRecentMenu(QMenu& menu);
    void BuildBars();
    void BuildMenuBar();
    void BuildKeys();
    void ShowFrameMenu(QPoint globalPoint);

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

    // The place from "Position" (the default when unusable), the layout from
    // "DockState" (the default when it does not restore), the first run's
    // seed keys, the bars as their panel options say, the tray icon.
    void LoadBarState();
    // Each bar shown or hidden as its panel option says.
    void ShowBarsAsOptions();
    // A bar's panel option follows its own showing and hiding while the
    // frame shows.
    void NotePanel(const QObject* watched);
    void Remember();
    void Place(const FrameRect& place);
    void WritePosition();
    // A click on the tray icon: hides or restores, or minimises or restores.
    void OnTrayClick();
    // Minimising hides the frame: both options on and a tray to come back by.
    bool MinimizesToTray() const;

    std::unique_ptr<FrameParts> parts_;
};

}  // namespace tq
