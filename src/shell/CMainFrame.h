#pragma once
// The program's main window: the view with the main formula window, the
// standard, math and letters toolbars and the tasks and user-symbols bars,
// all built from the resource library's data; the document commands on the
// keys of accelerator table 128; its place and layout kept in the profile;
// the tray icon; menu 141 where no formula lies; and the lock the formula
// window takes while it reads include files. Its close asks about a changed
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

#include "controls/CFullColorToolBar.h"
#include "controls/CommandRouting.h"
#include "formula/window/WindowCompanions.h"
#include "formula/window/WindowDocument.h"
#include "platform/CriticalSection.h"
#include "resources/CStringTable.h"
#include "settings/CSettings.h"
#include "shell/CChildView.h"
#include "shell/DocumentDialogs.h"
#include "shell/FramePlacement.h"
#include "shell/ShellFrame.h"
#include "shell/TrayIcon.h"

namespace tq {

class CSingleFormulaFrame;
class CUnitConversionDialogBar;
struct UnitConversion;

// The commands the frame handles itself.
enum class FrameCommand : std::int32_t {
    DocNew = 32968,
    DocOpen = 32970,
    DocSave = 32971,
    DocSaveAs = 33009,
    TrayRestore = 33027,
};

// The frame's lock: re-entrant, taken by the main formula window while it
// reads include files (and by whatever replaces them meanwhile).
class FrameCriticalSection final : public MainFrameLock {
public:
    void Enter() override { section_.Enter(); }
    void Leave() override { section_.Leave(); }
    bool TryEnter() { return section_.TryEnter(); }

private:
    CriticalSection section_;
};

class CMainFrame : public QMainWindow, public ShellFrame, private CommandRouting {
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
    static constexpr std::int32_t kTrayMenu = 197;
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
    QToolBar& GetMathToolBar() { return mathBar_; }
    QToolBar& GetLettersToolBar() { return lettersBar_; }
    QDockWidget& GetTasksBar() { return tasksBar_; }
    QDockWidget& GetSymbolsBar() { return symbolsBar_; }
    // Its texts are reset after the settings change.
    CUnitConversionDialogBar& GetUnitConversionBar() { return *unitBar_; }
    // Shows the unit-conversion bar when hidden and hides it when shown (its
    // command's action).
    void ToggleUnitConversionBar();
    QMenu& GetTrayMenu() { return trayMenu_; }
    // Menu 141 while it is open or was last opened; null before.
    QMenu* GetFrameMenu() const { return frameMenu_.get(); }
    // The rectangle written to "Position": of the last resize or move.
    const FrameRect& GetRememberedRect() const { return remembered_; }

    // The single-formula frame, calculated again after New and Open; null
    // takes it back.
    void SetSingleFormulaFrame(CSingleFormulaFrame* frame) { singleFormula_ = frame; }
    // Replaces what answers the commands' questions (tests give a fake).
    void SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs);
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
    void OnDocSaveAs();

    void OpenHandedOverDocument(const std::u16string& absolutePath) override;
    void CloseWithoutPrompt() override;

    // The place from "Position" (the default when unusable), the layout from
    // "DockState" (the default when it does not restore), the first run's
    // seed keys, the bars as their panel options say, the tray icon.
    void LoadBarState();
    // The bars' panel options (while the frame shows), "Position" and
    // "DockState".
    void SaveBarState();
    // The tray icon shown while "TrayIcon" is on and the desktop has a tray.
    void UpdateTrayIcon();
    // A click on the tray icon: hides or restores, or minimises or restores.
    void OnTrayClick();
    // Minimising hides the frame: both options on and a tray to come back by.
    bool MinimizesToTray() const;

    // The screens as the frame places itself on them.
    ScreenLayout Screens() const;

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
    // CommandRouting.
    bool Handles(std::int32_t command) const override;
    void Run(std::int32_t command) override;

    void BuildBars();
    // A conversion chosen in the unit-conversion bar: inserted into the main
    // formula window when both units are there.
    void OnInsertUnitConversion(const UnitConversion& conversion);
    void BuildKeys();
    // False when the command that asks must stop.
    bool SaveChangesFirst();
    bool SaveDocument(bool forceDialog);
    // False only when the chosen file did not open.
    bool OpenDocumentDialog();
    // The documents folder until a dialog has been used, then where the
    // dialogs last were.
    std::u16string InitialFolder() const;
    void UpdateTitle();
    void Remember();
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
    QToolBar mathBar_;
    QToolBar lettersBar_;
    QDockWidget tasksBar_;
    QDockWidget symbolsBar_;
    // After the view, whose formula window it lists and draws with.
    std::unique_ptr<CUnitConversionDialogBar> unitBar_;
    QMenu trayMenu_;
    std::unique_ptr<QMenu> frameMenu_;
    QIcon icon_;
    // Qt's layout of the bars as built, for a saved one that does not restore.
    QByteArray defaultLayout_;
    FrameRect remembered_;
    CSingleFormulaFrame* singleFormula_ = nullptr;
    std::function<void()> closed_;
    bool closingWithoutPrompt_ = false;
};

}  // namespace tq
