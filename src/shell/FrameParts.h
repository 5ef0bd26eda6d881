#pragma once
// The parts the main frame owns and wires: its lock, the view and its
// document, the bars, the tray icon with its menu, the links to the other
// windows' parts, the message target and the update runner. Only the frame's
// own sources and tests that look at a part include this.

#include <QByteArray>
#include <QDockWidget>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <functional>
#include <memory>

#include "bars/SideBarOwner.h"
#include "bars_ui/CMathToolBar.h"
#include "bars_ui/CTasksDialogBar.h"
#include "bars_ui/CUserSymbolsDialogBar.h"
#include "controls/CFullColorToolBar.h"
#include "controls/CommandRouting.h"
#include "controls/ScreenFit.h"
#include "formula/window/WindowCompanions.h"
#include "formula/window/WindowDocument.h"
#include "platform/CriticalSection.h"
#include "platform/WindowMessages.h"
#include "resources/CStringTable.h"
#include "settings/CSettings.h"
#include "shell/CChildView.h"
#include "shell/DocumentDialogs.h"
#include "shell/FrameLinks.h"
#include "shell/FrameUpdateRunner.h"
#include "shell/TrayIcon.h"
#include "units_ui/CUnitConversionDialogBar.h"

namespace tq {

class CMainFrame;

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

// The frame's bars as it builds them.
struct FrameBars {
    CFullColorToolBar main;
    CMathToolBar math;
    QToolBar letters;
    QDockWidget tasksDock;
    QDockWidget symbolsDock;
    // Owned by their docks.
    CTasksDialogBar* tasks = nullptr;
    CUserSymbolsDialogBar* symbols = nullptr;
    // After the view, whose formula window it lists and draws with.
    std::unique_ptr<CUnitConversionDialogBar> unitConversion;
    // The unit-conversion bar while it is the frame's.
    QDockWidget* unitDock = nullptr;
    // The recent files' drop-down of the Open button, as it opens.
    QMenu recent;

    // A bar of the frame; null for one it lacks.
    QWidget* Get(FrameBar bar);
};

// The program's icon in the tray and its menu.
struct FrameTray {
    std::unique_ptr<TrayIcon> icon;
    QMenu menu;
};

class FrameParts final : public CommandRouting, public MessageTarget, public SideBarOwner {
public:
    FrameParts(CMainFrame& frame, std::unique_ptr<TrayIcon> tray);

    // CommandRouting: the frame's.
    bool Handles(std::int32_t command) const override;
    void Run(std::int32_t command) override;
    std::optional<bool> Checked(std::int32_t command) const override;
    // MessageTarget: queued as an event of the frame.
    void Post(const WindowMessage& message) override;
    // SideBarOwner.
    void FocusView() override;
    void PostBarMessage(WindowMessageId id) override;
    WindowDocument& GetBarDocument() override { return *document; }
    FormulaWindowState& GetBarWindow() override { return view.GetFormulaWindow().GetState(); }

private:
    CMainFrame& frame_;

public:
    SettingsRef settings;
    StringTableRef strings;
    FrameCriticalSection lock;
    CChildView view;
    // After the window whose state it edits, and gone before it.
    std::unique_ptr<WindowDocument> document;
    std::unique_ptr<DocumentDialogs> dialogs;
    FrameTray tray;
    FrameBars bars;
    std::unique_ptr<QMenu> frameMenu;
    std::unique_ptr<SettingsDialogService> settingsDialog;
    std::unique_ptr<UserSymbolsBarLink> symbolsLink;
    std::unique_ptr<UnitConversionBarLink> unitLink;
    // Last of the frame's own: gone first, so that no post reaches a frame
    // being destroyed.
    MessageTargetRegistration messages{*this};
    QIcon icon;
    // Qt's layout of the bars as built, for a saved one that does not restore.
    QByteArray defaultLayout;
    FrameRect remembered;
    // Owned by the frame: keeps it on a screen once its frame is known.
    ScreenKeeper* screenKeeper = nullptr;
    CSingleFormulaFrame* singleFormula = nullptr;
    std::function<void()> closed;
    bool closingWithoutPrompt = false;
    // Last: its worker, which takes the lock, is joined first.
    FrameUpdateRunner updates{lock.Section()};
};

}  // namespace tq
