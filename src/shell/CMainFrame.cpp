/*
 * Runs the main window: it builds the bars, menus, keys and tray icon and turns commands into work
 * on the document and the formula window. A command id is looked up in a table of rows; Handles
 * tells whether it may run now, and Run carries it out and refreshes the toolbar. Messages posted
 * to the frame arrive through event and HandleMessage. The document, bars, settings and remembered
 * rectangle live in one FrameParts object that the methods share. After construction, LoadBarState
 * restores the stored place and layout, which closeEvent writes back.
 */
#include "shell/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <map>

#include "bars/BarFolders.h"
#include "bars/SideBarOwner.h"
#include "bars_ui/CMathToolBar.h"
#include "controls/CAboutDialog.h"
#include "controls/CommandWidgets.h"
#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"
#include "engine/EngineMessages.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window_ui/CSingleFormulaFrame.h"
#include "platform/AcceleratorTable.h"
#include "platform/OpenExternal.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "platform/StartupSteps.h"
#include "platform/SystemFolders.h"
#include "settings_dialog/SettingsDialogRun.h"
#include "shell/FrameLinks.h"
#include "shell/FrameParts.h"
#include "shell/FramePlacement.h"
#include "shell/ProgramTitle.h"
#include "shell/QtDocumentDialogs.h"
#include "shell/QtMessageBoxes.h"
#include "shell/QtSettingsDialogLink.h"
#include "shell/QtTrayIcon.h"
#include "units_ui/CUnitConversionDialogBar.h"

namespace tq {

namespace {

constexpr char16_t kPositionSection[] = u"Position";
constexpr char16_t kDockStateSection[] = u"DockState";
constexpr char16_t kDockStateKey[] = u"Layout";
constexpr char16_t kDockSummarySection[] = u"DockState-Summary";
constexpr char16_t kSeedBarSection[] = u"DockState-Bar7";
// Each bar and the option that says whether it shows.
struct BarOption {
    FrameBar bar;
    std::int32_t SettingsOptions::*shown;
};
// ShowBarsAsOptions, SaveBarState and NotePanel all walk this table. A bar added here also needs
// its case in FrameBars::Get, since a bar for which Get returns null is passed over without
// notice.
constexpr BarOption kBarOptions[] = {
    {FrameBar::kMain, &SettingsOptions::BasicPanel},
    {FrameBar::kLetters, &SettingsOptions::LettersPanel},
    {FrameBar::kMath, &SettingsOptions::MathPanel},
    {FrameBar::kTasks, &SettingsOptions::TasksPanel},
    {FrameBar::kSymbols, &SettingsOptions::SymbolsPanel},
    {FrameBar::kUnitConversion, &SettingsOptions::UnitConversionPanel},
};
constexpr int kImageSize = 16;
constexpr std::int32_t kSavePromptText = 225;
constexpr std::int32_t kTrayTipText = 243;
constexpr std::int32_t kMainToolBar = 165;
constexpr std::int32_t kMainToolBarBitmap = 217;
constexpr std::int32_t kLettersToolBar = 302;
constexpr std::int32_t kMainToolBarTitle = 444;
constexpr std::int32_t kMathToolBarTitle = 445;
constexpr std::int32_t kLettersToolBarTitle = 446;
// The side bars' titles: the strings of the commands that show them.
constexpr std::int32_t kTasksBarTitle = 34122;
constexpr std::int32_t kSymbolsBarTitle = 34123;
constexpr std::int32_t kFrameMenu = 141;
constexpr std::int32_t kTrayMenu = 197;
// The recent-files drop-down's item for an empty list.
constexpr std::int32_t kNoRecentFilesText = 294;
// The seeded bar's place: this far left of the formula window's right edge
// and below its top.
constexpr int kSeedFromRight = 200;
constexpr int kSeedFromTop = 5;

// The document as the window on the screen shows it: a new or opened one
// from the top, a saved one where it stands.
class ScreenDocument final : public WindowDocument {
public:
    // This constructor only stores the callbacks. FrameParts builds the object while the frame's
    // own pointer to its parts is still unset, so calling either callback here would reach through
    // a pointer that is not ready.
    ScreenDocument(CFormulaWnd& window, std::function<void()> replaced,
                   std::function<void(bool)> written)
        : WindowDocument(window.GetState()),
          window_(window),
          replaced_(std::move(replaced)),
          written_(std::move(written)) {}
    // The writing thread calls WriteEnded, which reaches this object.
    ~ScreenDocument() override { JoinWrite(); }

protected:
    // For a replaced document both scroll positions go to 0 before the window shows it, so the old
    // document's offset is not applied to the new one. The replaced callback comes last, once the
    // window has been given the new content.
    void ShowDocument(Change change) override {
        if (change == Change::kReplaced) {
            FormulaPlacement& placement = window_.GetPlacement();
            placement.ScrollVertically(ScrollAction::Track, 0);
            placement.ScrollHorizontally(ScrollAction::Track, 0);
        }
        window_.ShowDocument();
        if (change == Change::kReplaced)
            replaced_();
    }

    // Called on the writing thread, so it must not touch the window. It queues FinishWrite to
    // finisher_, whose thread is the window's, and returns at once.
    void WriteEnded() override {
        // Dropped when the document has gone first.
        QMetaObject::invokeMethod(
            &finisher_, [this] { FinishWrite(); }, Qt::QueuedConnection);
    }
    void Written(bool saved) override { written_(saved); }

private:
    CFormulaWnd& window_;
    std::function<void()> replaced_;
    std::function<void(bool)> written_;
    // Lives on the window's thread: where the end of a write is handled.
    QObject finisher_;
};

// A message posted to the frame, delivered on its thread.
class FrameMessageEvent final : public QEvent {
public:
    // registerEventType hands out a new number on each call. The static local calls it once, so
    // the type that a posted event carries equals the one CMainFrame::event compares with.
    static QEvent::Type TypeId() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit FrameMessageEvent(const WindowMessage& message)
        : QEvent(TypeId()), message_(message) {}
    const WindowMessage& Message() const { return message_; }

private:
    WindowMessage message_;
};

// The wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

constexpr char16_t kHelpPage[] = u"help/index.html";

// FrameRect's right and bottom lie one past the last pixel, while QRect::right() is left + width -
// 1. A rectangle at left 100 with width 800 gives right 900 here, where QRect::right() would give
// 899.
FrameRect RectOf(const QRect& rect) {
    return FrameRect{rect.left(), rect.top(), rect.left() + rect.width(),
                     rect.top() + rect.height()};
}

// The entries of a menu's first popup, as it opens at the pointer.
std::vector<CommandLayoutItem> PopupItems(std::int32_t menu) {
    // The popup's entries are moved out of the local list, which is about to go. An empty menu, or
    // one whose first entry is no popup, throws instead of giving an empty list.
    std::vector<CommandLayoutItem> items = CommandLayout::Load(CommandLayout::Kind::kMenu, menu);
    if (items.empty() || items.front().kind != CommandLayoutItem::Kind::kPopup)
        throw ResourceLibraryError("menu " + std::to_string(menu) + " holds no popup");
    return std::move(items.front().items);
}

}  // namespace

// The document is built on the view's formula window, so the view has to be declared ahead of it
// among the members: C++ initialises members in declaration order, not in the order of this list.
// The lambdas keep a reference to the frame, which owns this object.
FrameParts::FrameParts(CMainFrame& frame, std::unique_ptr<TrayIcon> trayIcon)
    : frame_(frame),
      document(std::make_unique<ScreenDocument>(
          view.GetFormulaWindow(), [&frame] { frame.RecalculateSingleFormulaLater(); },
          [&frame](bool saved) { frame.OnDocWritten(saved); })),
      dialogs(std::make_unique<QtDocumentDialogs>(frame)),
      icon(QPixmap::fromImage(LoadResourceImage(CMainFrame::kFrameResource))) {
    tray.icon = trayIcon ? std::move(trayIcon) : std::make_unique<QtTrayIcon>();
}

bool FrameParts::Handles(std::int32_t command) const {
    return frame_.Handles(command);
}

void FrameParts::Run(std::int32_t command) {
    frame_.Run(command);
}

std::optional<bool> FrameParts::Checked(std::int32_t command) const {
    return frame_.Checked(command);
}

void FrameParts::FocusView() {
    frame_.FocusView();
}

void FrameParts::PostBarMessage(WindowMessageId id) {
    frame_.PostBarMessage(id);
}

void FrameParts::Post(const WindowMessage& message) {
    // The application takes the event and deletes it once delivered, or with
    // the frame.
    QCoreApplication::postEvent(&frame_, std::make_unique<FrameMessageEvent>(message).release());
}

// Null for the unit-conversion bar until BuildBars has made it and again once the destructor has
// cleared unitDock, so callers must test the result. The other bars are members and have an
// address throughout.
QWidget* FrameBars::Get(FrameBar bar) {
    switch (bar) {
        case FrameBar::kMain:
            return &main;
        case FrameBar::kLetters:
            return &letters;
        case FrameBar::kMath:
            return &math;
        case FrameBar::kTasks:
            return &tasksDock;
        case FrameBar::kSymbols:
            return &symbolsDock;
        case FrameBar::kUnitConversion:
            return unitDock;
    }
    return nullptr;
}

// The order counts. The message boxes and the frame's lock go into the formula window before the
// bars and menus are built, the bars exist before the listeners that refresh them are set, and the
// event filter comes near the end, so the shows and hides of the build do not reach NotePanel.
CMainFrame::CMainFrame(std::unique_ptr<TrayIcon> tray)
    : parts_(std::make_unique<FrameParts>(*this, std::move(tray))) {
    MarkStartupStep(StartupStep::kEngine);
    setCentralWidget(&parts_->view);
    FormulaWindowState& state = GetFormulaWindow().GetState();
    state.SetMessageBoxes(std::make_unique<QtMessageBoxes>(*this));
    state.SetMainFrameLock(parts_->lock);
    setWindowTitle(QString::fromStdU16String(kProgramName));
    setWindowIcon(parts_->icon);
    // The title's mark follows every change, undo and save.
    state.GetHistory().SetModifiedListener([this](bool) { UpdateTitle(); });
    parts_->settingsDialog = std::make_unique<QtSettingsDialogLink>(
        *this, [this] { return parts_->tray.icon->IsAvailable(); });
    parts_->symbolsLink = std::make_unique<UserSymbolsBarRefresh>([this] {
        if (parts_->bars.symbols)
            parts_->bars.symbols->Refresh();
    });
    parts_->unitLink = std::make_unique<UnitConversionBarTexts>([this] {
        if (parts_->bars.unitConversion)
            parts_->bars.unitConversion->ResetTexts();
    });
    BuildBars();
    BuildMenuBar();
    BuildKeys();
    MarkStartupStep(StartupStep::kBars);
    // Qt has no idle pass: the buttons follow each input, notice and
    // clipboard change of the window.
    GetFormulaWindow().SetStateListener([this] { RefreshCommandStates(); });
    GetFormulaWindow().SetUnitsValuedListener([this] {
        if (parts_->bars.unitConversion)
            parts_->bars.unitConversion->RefreshUnits();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { RefreshCommandStates(); });
    parts_->tray.icon->SetClickHandler([this] { OnTrayClick(); });
    parts_->remembered = DefaultFrameRect(CurrentScreens());
    parts_->screenKeeper = std::make_unique<ScreenKeeper>(*this).release();
    // Watches each object in the application, because the frame needs the show and hide events of
    // its bars and the context-menu events of its children; eventFilter sorts out the rest.
    qApp->installEventFilter(this);
    GetFormulaWindow().setFocus();
}

// The callbacks set in the constructor hold this frame, so they are cleared first: while the bars
// come down, a late state change would otherwise run RefreshCommandStates on parts already taken
// apart.
CMainFrame::~CMainFrame() {
    GetFormulaWindow().SetStateListener({});
    GetFormulaWindow().SetUnitsValuedListener({});
    GetFormulaWindow().GetState().GetHistory().SetModifiedListener({});
    qApp->removeEventFilter(this);
    // The Open button forgets its drop-down, which goes first.
    for (QAction* action : parts_->bars.main.actions())
        if (action->menu() == &parts_->bars.recent)
            action->setMenu(static_cast<QMenu*>(nullptr));
    parts_->tray.icon->Remove();
    parts_->tray.icon.reset();
    // The members leave the window's children before the window would
    // delete them.
    removeToolBar(&parts_->bars.main);
    removeToolBar(&parts_->bars.math);
    removeToolBar(&parts_->bars.letters);
    removeDockWidget(&parts_->bars.tasksDock);
    removeDockWidget(&parts_->bars.symbolsDock);
    removeDockWidget(parts_->bars.unitConversion.get());
    // Cleared before the bar it points at is deleted, so FrameBars::Get answers null instead of a
    // dangling pointer.
    parts_->bars.unitDock = nullptr;
    parts_->bars.unitConversion.reset();
    takeCentralWidget();
}

CChildView& CMainFrame::GetView() {
    return parts_->view;
}

CFormulaWnd& CMainFrame::GetFormulaWindow() {
    return parts_->view.GetFormulaWindow();
}

WindowDocument& CMainFrame::GetDocument() {
    return *parts_->document;
}

FrameCriticalSection& CMainFrame::GetLock() {
    return parts_->lock;
}

FrameBars& CMainFrame::GetBars() {
    return parts_->bars;
}

FrameTray& CMainFrame::GetTray() {
    return parts_->tray;
}

QMenu* CMainFrame::GetFrameMenu() const {
    return parts_->frameMenu.get();
}

WindowHandle CMainFrame::GetMessageHandle() const {
    return parts_->messages.Handle();
}

const FrameRect& CMainFrame::GetRememberedRect() const {
    return parts_->remembered;
}

void CMainFrame::SetSingleFormulaFrame(CSingleFormulaFrame* frame) {
    parts_->singleFormula = frame;
}

void CMainFrame::SetClosedHandler(std::function<void()> closed) {
    parts_->closed = std::move(closed);
}

void CMainFrame::StartUpdates() {
    parts_->updates.Start();
}

void CMainFrame::BuildBars() {
    const auto bad = [](const char* bar) {
        return ResourceLibraryError(std::string("the ") + bar + " toolbar cannot be built");
    };
    // saveState and restoreState identify bars by object name, so the name is part of the stored
    // layout: a changed one no longer matches what the profile holds, and the bar loses its saved
    // place.
    parts_->bars.main.setObjectName(QStringLiteral("StandardBar"));
    parts_->bars.main.setWindowTitle(ResourceText(kMainToolBarTitle));
    if (!parts_->bars.main.CreateFullColor(*parts_, kMainToolBar, kMainToolBarBitmap, kImageSize,
                                           kImageSize))
        throw bad("standard");
    addToolBar(Qt::TopToolBarArea, &parts_->bars.main);
    for (QAction* action : parts_->bars.main.actions())
        if (CommandOf(*action) == static_cast<std::int32_t>(FrameCommand::DocOpen)) {
            action->setMenu(&parts_->bars.recent);
            if (auto* button =
                    qobject_cast<QToolButton*>(parts_->bars.main.widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    connect(&parts_->bars.recent, &QMenu::aboutToShow, this,
            [this] { FillRecentMenu(parts_->bars.recent); });

    parts_->bars.math.setObjectName(QStringLiteral("MathBar"));
    parts_->bars.math.setWindowTitle(ResourceText(kMathToolBarTitle));
    parts_->bars.math.SetOwner(GetMessageHandle());
    if (!parts_->bars.math.Create(kImageSize))
        throw bad("math");
    addToolBar(Qt::TopToolBarArea, &parts_->bars.math);

    parts_->bars.letters.setObjectName(QStringLiteral("LettersBar"));
    parts_->bars.letters.setWindowTitle(ResourceText(kLettersToolBarTitle));
    parts_->bars.letters.setIconSize(QSize(kImageSize, kImageSize));
    parts_->bars.letters.setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    if (!CreateToolBarFromData(parts_->bars.letters, kLettersToolBar, kImageSize, *parts_))
        throw bad("letters");
    // Starts a second row, so the letters stand under the standard and math bars.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, &parts_->bars.letters);

    const std::pair<QDockWidget*, std::pair<const char*, std::int32_t>> docks[] = {
        {&parts_->bars.tasksDock, {"TasksBar", kTasksBarTitle}},
        {&parts_->bars.symbolsDock, {"SymbolsBar", kSymbolsBarTitle}},
    };
    for (const auto& [dock, what] : docks) {
        dock->setObjectName(QString::fromLatin1(what.first));
        dock->setWindowTitle(ResourceText(what.second));
        dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
        addDockWidget(Qt::TopDockWidgetArea, dock);
    }
    // The docks own their content.
    SideBarOwner& owner = *parts_;
    parts_->bars.tasks =
        std::make_unique<CTasksDialogBar>(owner, BarFolders(*parts_->settings, BarFolder::kTasks),
                                          &parts_->bars.tasksDock)
            .release();
    parts_->bars.tasksDock.setWidget(parts_->bars.tasks);
    parts_->bars.symbols =
        std::make_unique<CUserSymbolsDialogBar>(
            owner, BarFolders(*parts_->settings, BarFolder::kValues), &parts_->bars.symbolsDock)
            .release();
    parts_->bars.symbolsDock.setWidget(parts_->bars.symbols);
    try {
        parts_->bars.unitConversion =
            std::make_unique<CUnitConversionDialogBar>(this, GetFormulaWindow(), parts_->view);
    } catch (const DialogTemplateError& e) {
        throw ResourceLibraryError(e.what());
    }
    parts_->bars.unitConversion->SetConversionHandler(
        [this](const UnitConversion& conversion) { OnInsertUnitConversion(conversion); });
    // A row of its own: its five lists need the width.
    addDockWidget(Qt::TopDockWidgetArea, parts_->bars.unitConversion.get(), Qt::Vertical);
    // The toggle command's and the settings' bar.
    parts_->bars.unitDock = parts_->bars.unitConversion.get();

    FillMenu(parts_->tray.menu, PopupItems(kTrayMenu), *parts_);
    for (QAction* action : parts_->tray.menu.actions())
        if (CommandOf(*action) == static_cast<std::int32_t>(FrameCommand::TrayRestore))
            parts_->tray.menu.setDefaultAction(action);
    // Taken last, with each bar in its starting place: LoadBarState returns to it when the stored
    // layout is missing or refused.
    parts_->defaultLayout = saveState(kLayoutVersion);
}

void CMainFrame::OnInsertUnitConversion(const UnitConversion& conversion) {
    GetFormulaWindow().GetState().HideSuggestions();
    if (conversion.from.measure.IsEmpty() || conversion.to.measure.IsEmpty())
        return;
    GetFormulaWindow().GetResultCommands().InsertConversion(
        conversion.from, conversion.fromCategory, conversion.to, conversion.toCategory);
}

// Turns the accelerator table into actions of the frame. These actions are not enabled and
// disabled with the command's state, so the handler asks Handles at the moment of the key press;
// an undo key with nothing to undo does nothing.
void CMainFrame::BuildKeys() {
    const AcceleratorTable keys = AcceleratorTable::Load(KeyTable::kMainFrame);
    for (const auto& [combined, command] : keys.KeyCommands()) {
        // The frame owns the action; its keys act wherever the focus is in it.
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(QKeyCombination::fromCombined(combined)));
        const std::int32_t id = command;
        connect(action, &QAction::triggered, this, [this, id] {
            if (Handles(id))
                Run(id);
        });
        addAction(action);
    }
}

// Works in three passes: build the menus, collect one key text per command, then write the texts
// into the items and hook up the recent-files submenu. The later passes search the finished menu
// bar with findChildren, so they have to follow the first.
void CMainFrame::BuildMenuBar() {
    const std::vector<CommandLayoutItem> items =
        CommandLayout::Load(CommandLayout::Kind::kMenu, kFrameResource);
    for (const CommandLayoutItem& item : items) {
        if (item.kind != CommandLayoutItem::Kind::kPopup)
            throw ResourceLibraryError("menu " + std::to_string(kFrameResource) +
                                       " holds an item outside its popups");
        QMenu* menu = menuBar()->addMenu(QString::fromStdU16String(item.text));
        FillMenu(*menu, item.items, *parts_);
    }
    // Each item with the first key that gives its command: the frame's
    // own, or the formula window's for the commands it runs there.
    std::map<std::int32_t, QString> keys;
    // commandOf translates a table's command into the menu's, with 0 for one to skip. The first
    // key noted for a command stays, so the frame's table, read first, wins over the formula
    // window's.
    const auto note = [&](const AcceleratorTable& table, auto commandOf) {
        for (const AcceleratorTable::Line& line : table.Lines())
            if (const std::int32_t command = commandOf(line.command);
                command && !keys.count(command))
                keys[command] = QKeySequence(QString::fromStdU16String(line.keys))
                                    .toString(QKeySequence::NativeText);
    };
    note(AcceleratorTable::Load(KeyTable::kMainFrame),
         [](std::int32_t command) { return command; });
    // Maps a formula window command back to the menu item that forwards to it. A key of the
    // formula table whose command no menu item forwards gets 0 and is passed over.
    std::map<std::int32_t, std::int32_t> frameCommandOf;
    for (const QAction* action : menuBar()->findChildren<QAction*>())
        if (const FrameCommandRow* row = FindFrameCommand(CommandOf(*action));
            row && row->windowCommand)
            frameCommandOf[row->windowCommand] = CommandOf(*action);
    note(AcceleratorTable::Load(KeyTable::kFormula), [&](std::int32_t command) {
        const auto found = frameCommandOf.find(command);
        return found == frameCommandOf.end() ? 0 : found->second;
    });
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
        // Text after a tab is shown in the shortcut column but registers no shortcut. The frame's
        // keys already act through the actions of BuildKeys, and a second real shortcut for the
        // same key would be ambiguous to Qt.
        if (const auto key = keys.find(CommandOf(*action)); key != keys.end())
            action->setText(action->text() + QLatin1Char('\t') + key->second);
        // The recent documents' submenu, filled as it opens.
        if (QMenu* sub = action->menu();
            sub && !sub->actions().isEmpty() &&
            CommandOf(*sub->actions().front()) ==
                static_cast<std::int32_t>(FrameCommand::RecentFileNone))
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { FillRecentMenu(*sub); });
    }
}

bool CMainFrame::Handles(std::int32_t command) const {
    const FrameCommandRow* row = FindFrameCommand(command);
    if (!row)
        return false;
    // A row can cover a range of ids counted from row->first. For recent files the position must
    // also exist: with three files listed, first + 2 passes, while first + 3 gives 3 >= 3 and is
    // refused.
    if (row->first == FrameCommand::RecentFileFirst &&
        static_cast<std::size_t>(command - static_cast<std::int32_t>(row->first)) >=
            parts_->settings->RecentFiles.size())
        return false;
    return RuleHolds(row->rule, row->bar);
}

// nullopt means the command has no check mark at all, as opposed to false for a bar that is hidden
// now. isHidden asks only about the bar itself, so a frame hidden to the tray does not uncheck its
// bars.
std::optional<bool> CMainFrame::Checked(std::int32_t command) const {
    const FrameCommandRow* row = FindFrameCommand(command);
    if (!row || row->rule != CommandRule::kBarShown)
        return std::nullopt;
    const QWidget* bar = parts_->bars.Get(row->bar);
    return bar && !bar->isHidden();
}

bool CMainFrame::RuleHolds(CommandRule rule, FrameBar bar) const {
    auto& window = const_cast<CMainFrame*>(this)->GetFormulaWindow();
    FormulaWindowState& state = window.GetState();
    switch (rule) {
        case CommandRule::kAlways:
            return true;
        case CommandRule::kCanUndo: {
            CriticalSectionGuard guard(state.GetLock());
            return state.GetHistory().CanUndo();
        }
        case CommandRule::kCanRedo: {
            CriticalSectionGuard guard(state.GetLock());
            return state.GetHistory().CanRedo();
        }
        case CommandRule::kCanCut:
            return window.CanCut();
        case CommandRule::kCanCopy:
            return window.CanCopy();
        case CommandRule::kCanPaste:
            return window.CanPaste();
        case CommandRule::kResultsPending:
            return state.GetEngine().GetPendingCount() > 0;
        case CommandRule::kBarShown:
            return parts_->bars.Get(bar) != nullptr;
    }
    return false;
}

// The command id goes along because one action can serve several commands: a recent file is found
// by its offset, a toggle by its row's bar, and a forwarded command by its row or its own id.
void CMainFrame::RunAction(FrameAction action, std::int32_t command) {
    switch (action) {
        case FrameAction::kNew:
            OnDocNew();
            break;
        case FrameAction::kOpen:
            OnDocOpen();
            break;
        case FrameAction::kSave:
            OnDocSave();
            break;
        case FrameAction::kSaveAs:
            OnDocSaveAs();
            break;
        case FrameAction::kRecentFile:
            CmdRecentFile(command);
            break;
        case FrameAction::kForward:
            CmdForward(command);
            break;
        case FrameAction::kCut:
            GetFormulaWindow().OnEditCut();
            break;
        case FrameAction::kCopy:
            GetFormulaWindow().OnEditCopy();
            break;
        case FrameAction::kPaste:
            GetFormulaWindow().OnEditPaste();
            break;
        case FrameAction::kCalculate:
            CmdCalculate();
            break;
        case FrameAction::kCancelCalculation:
            GetFormulaWindow().GetState().GetEngine().CancelAll();
            break;
        case FrameAction::kSettings:
            CmdSettings();
            break;
        case FrameAction::kHelp:
            CmdHelp();
            break;
        case FrameAction::kAbout:
            CmdAbout();
            break;
        case FrameAction::kToggleBar:
            CmdToggleBar(command);
            break;
        case FrameAction::kTrayRestore:
            CmdTrayRestore();
            break;
        case FrameAction::kTrayExit:
            CmdTrayExit();
            break;
        case FrameAction::kShowSingleFormula:
            if (parts_->singleFormula)
                parts_->singleFormula->ShowFrame();
            break;
    }
}

// Does not ask Handles itself; BuildKeys and RunCommand do so before they call it. The states are
// refreshed afterwards because a command can change what may run next, such as undo after a cut.
void CMainFrame::Run(std::int32_t command) {
    const FrameCommandRow* row = FindFrameCommand(command);
    if (!row)
        return;
    if (row->hidesSuggestions)
        GetFormulaWindow().GetState().HideSuggestions();
    RunAction(row->action, command);
    RefreshCommandStates();
}

bool CMainFrame::RunCommand(std::int32_t command) {
    if (!Handles(command))
        return false;
    Run(command);
    return true;
}

// Covers only the standard toolbar; the recent-files menus update their own items in
// FillRecentMenu.
void CMainFrame::RefreshCommandStates() {
    UpdateCommandStates(parts_->bars.main, *parts_);
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == FrameMessageEvent::TypeId()) {
        HandleMessage(static_cast<FrameMessageEvent*>(event)->Message());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::HandleMessage(const WindowMessage& message) {
    switch (message.id) {
        // The command in wParam is already one of the formula window's own, so it goes there
        // directly and skips the frame's command table.
        case WM_BAR_COMMAND:
            GetFormulaWindow().RunCommand(static_cast<WindowCommand>(KeyOfParam(message.wParam)));
            break;
        default:
            if (!RunBarMessage(message.id))
                return;
    }
    RefreshCommandStates();
}

void CMainFrame::SetSettingsDialog(std::unique_ptr<SettingsDialogService> dialog) {
    parts_->settingsDialog = std::move(dialog);
}

void CMainFrame::SetUserSymbolsBarLink(std::unique_ptr<UserSymbolsBarLink> link) {
    parts_->symbolsLink = std::move(link);
}

void CMainFrame::SetUnitConversionBarLink(std::unique_ptr<UnitConversionBarLink> link) {
    parts_->unitLink = std::move(link);
}

void CMainFrame::CmdRecentFile(std::int32_t command) {
    // An id below the first one would wrap to a huge index here and be refused by the same test as
    // one past the end.
    const auto index = static_cast<std::size_t>(
        command - static_cast<std::int32_t>(FrameCommand::RecentFileFirst));
    if (index >= parts_->settings->RecentFiles.size())
        return;
    // Before the prompt, whose save puts its own path at the front.
    const std::u16string path = parts_->settings->RecentFiles[index];
    if (!SaveChangesFirst(true))
        return;
    if (parts_->document->OpenDocument(path))
        parts_->settings->AddRecentFile(path);
    RefreshSingleFormula();
    UpdateTitle();
}

void CMainFrame::CmdForward(std::int32_t command) {
    // A letter goes as it is; undo and redo as the window's own commands.
    const FrameCommandRow* row = FindFrameCommand(command);
    const std::int32_t forwarded = row && row->windowCommand ? row->windowCommand : command;
    GetFormulaWindow().RunCommand(static_cast<WindowCommand>(forwarded));
}

// Collects a recalculation request for each formula that holds an equation node, then posts them
// once the lock is released. Null trees are skipped. The requests carry tree keys rather than
// pointers, so nothing refers to a tree after the guard is gone.
void CMainFrame::CmdCalculate() {
    FormulaWindowState& state = GetFormulaWindow().GetState();
    std::vector<WindowMessage> requests;
    {
        CriticalSectionGuard guard(state.GetLock());
        for (std::int32_t i = 0; i < state.GetFormulaCount(); ++i) {
            const CFormulaTree* tree = state.GetFormula(i);
            if (tree && tree->FindNodeOfType(NODE_TYPE_EQUATION))
                requests.push_back({WM_FORMULA_RESULT, KeyParam(tree->GetKey()),
                                    EncodeFormulaResult({.recalculate = true})});
        }
    }
    PostWindowMessages(GetFormulaWindow().GetMessageHandle(), requests);
}

// Compares the settings from before and after the dialog to do only the work a change needs. When
// the dialog's Run returns false the method ends there, with nothing restyled or recalculated.
void CMainFrame::CmdSettings() {
    FormulaWindowState& state = GetFormulaWindow().GetState();
    SettingsValues before;
    {
        CriticalSectionGuard guard(state.GetLock());
        before = parts_->settings->GetValues();
    }
    // No lock is held while the dialog runs: results arriving meanwhile are
    // shown by the window as usual.
    if (!parts_->settingsDialog->Run())
        return;
    const SettingsChange change = SettingsChangeBetween(before, parts_->settings->GetValues());
    // The order counts: the engine is reset first, then the include files are loaded into it, then
    // the units are valued, and only then does the conversion bar reset its texts. Resetting later
    // would throw away what the files had defined.
    if (change == SettingsChange::kReloadIncludes) {
        WaitCursor wait;
        state.ResetEngine();
        parts_->document->LoadIncludeFiles(parts_->document->GetPath());
        state.GetEngine().RecomputeBuiltinUnits();
        state.GetEngine().ValueUserUnits();
        parts_->unitLink->ResetTexts();
    }
    // The restyle goes ahead of the result message. A kRelayout change sends recalculate = false;
    // the other kinds send true.
    SendToFormulaWindows(WM_FORMULA_RESTYLE, 0, 0);
    SendToFormulaWindows(WM_FORMULA_RESULT, KeyParam(-1),
                         EncodeFormulaResult({.recalculate = change != SettingsChange::kRelayout}));
    // The bars as the interface page left their boxes.
    ShowBarsAsOptions();
    UpdateTrayIcon();
}

void CMainFrame::CmdHelp() {
    const std::filesystem::path page = InstallFolder() / std::filesystem::path(kHelpPage);
    OpenExternal(page.u16string());
}

void CMainFrame::CmdAbout() {
    CAboutDialog about(this);
    about.exec();
}

void CMainFrame::CmdToggleBar(std::int32_t command) {
    const FrameCommandRow* row = FindFrameCommand(command);
    QWidget* bar = row ? parts_->bars.Get(row->bar) : nullptr;
    if (!bar)
        return;
    // Its panel option follows through the bar's own show or hide.
    bar->setVisible(bar->isHidden());
}

void CMainFrame::CmdTrayRestore() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void CMainFrame::CmdTrayExit() {
    // The question shows over the frame.
    if (parts_->document->IsModified())
        show();
    close();
}

void CMainFrame::SendToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) {
    if (FormulaWindowsMessenger* application = GetFormulaWindow().GetState().GetApplication()) {
        application->SendToFormulaWindows(message, wParam, lParam);
        return;
    }
    GetFormulaWindow().SendWindowMessage({message, wParam, lParam});
    if (parts_->singleFormula)
        parts_->singleFormula->GetFormulaWindow().SendWindowMessage({message, wParam, lParam});
}

// Serves as the document's replaced callback, so it runs inside ShowDocument. The lambda is queued
// on the single-formula window, and Qt drops it if that window is deleted first.
void CMainFrame::RecalculateSingleFormulaLater() {
    // New and open reset the engine it shares. They run under the main
    // window's lock, inside which the single-formula window's is never taken
    // (its own commands take them the other way round).
    if (parts_->singleFormula)
        QMetaObject::invokeMethod(
            parts_->singleFormula, [frame = parts_->singleFormula] { frame->Recalculate(); },
            Qt::QueuedConnection);
}

// Sends at once, where RecalculateSingleFormulaLater queues. It must therefore be called without
// the main window's lock, which OpenTask releases in an inner block before the call.
void CMainFrame::RefreshSingleFormula() {
    if (!parts_->singleFormula)
        return;
    CFormulaWnd& window = parts_->singleFormula->GetFormulaWindow();
    window.SendWindowMessage({WM_FORMULA_RESTYLE, 0, 0});
    window.SendWindowMessage(
        {WM_FORMULA_RESULT, KeyParam(-1), EncodeFormulaResult({.recalculate = true})});
}

// Runs each time the menu is about to show, so the list follows the settings. Command ids are
// given by position: the third path gets RecentFileFirst + 2, and CmdRecentFile subtracts
// RecentFileFirst again to find index 2.
void CMainFrame::FillRecentMenu(QMenu& menu) {
    menu.clear();
    if (parts_->settings->RecentFiles.empty()) {
        AddMenuCommand(menu, static_cast<std::int32_t>(FrameCommand::RecentFileNone),
                       ResourceText(kNoRecentFilesText), *parts_);
    } else {
        std::int32_t command = static_cast<std::int32_t>(FrameCommand::RecentFileFirst);
        for (const std::u16string& path : parts_->settings->RecentFiles) {
            QString name =
                QString::fromStdU16String(std::filesystem::path(path).filename().u16string());
            // Shown as it is, never as a mnemonic.
            name.replace(QLatin1Char('&'), QLatin1String("&&"));
            AddMenuCommand(menu, command++, name, *parts_);
        }
    }
    UpdateCommandStates(menu, *parts_);
}

void CMainFrame::OpenTask(const std::u16string& path) {
    GetFormulaWindow().GetState().HideSuggestions();
    if (!SaveChangesFirst())
        return;
    parts_->document->OpenDocument(path);
    {
        FormulaWindowState& state = GetFormulaWindow().GetState();
        CriticalSectionGuard guard(state.GetLock());
        state.GetHistory().MarkUnsaved();
    }
    RefreshSingleFormula();
    UpdateTitle();
}

void CMainFrame::SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs) {
    parts_->dialogs = std::move(dialogs);
}

void CMainFrame::OpenStartupDocument(const std::u16string& path) {
    parts_->document->OpenInitialDocument(path);
    LoadBarState();
    UpdateTitle();
    MarkStartupStep(StartupStep::kDocument);
}

void CMainFrame::OnDocNew() {
    if (!SaveChangesFirst())
        return;
    parts_->document->NewDocument();
    parts_->symbolsLink->Refresh();
    RefreshSingleFormula();
    UpdateTitle();
}

void CMainFrame::OnDocOpen() {
    GetFormulaWindow().GetState().HideSuggestions();
    if (!SaveChangesFirst())
        return;
    // Also when the dialog was cancelled; not when the chosen file did not open.
    if (OpenDocumentDialog()) {
        parts_->symbolsLink->Refresh();
        RefreshSingleFormula();
    }
    UpdateTitle();
}

// A file in one of the data folders is not simply overwritten in place: inDataFolder becomes
// forceDialog, so the user is asked for a path. The save is only started here, and its outcome
// arrives in OnDocWritten.
void CMainFrame::OnDocSave() {
    GetFormulaWindow().GetState().HideSuggestions();
    const bool inDataFolder = parts_->settings->IsInDataFolders(parts_->document->GetPath());
    SaveDocument(inDataFolder, false);
}

void CMainFrame::OnDocSaveAs() {
    GetFormulaWindow().GetState().HideSuggestions();
    SaveDocument(true, false);
}

void CMainFrame::OnDocWritten(bool saved) {
    if (!saved)
        return;
    parts_->settings->AddRecentFile(parts_->document->GetPath());
    UpdateTitle();
}

void CMainFrame::FinishSave() {
    parts_->document->FinishWrite();
}

// Answers whether the caller may go on to replace or close the document. An unmodified document, a
// successful save or a declined one gives true; a cancelled prompt, a cancelled path dialog or a
// failed save gives false, so the changes are not lost.
bool CMainFrame::SaveChangesFirst(bool rememberSaved) {
    if (!parts_->document->IsModified())
        return true;
    switch (parts_->dialogs->AskSaveChanges(parts_->strings->GetString(kSavePromptText))) {
        case DocumentDialogs::SaveAnswer::kYes:
            if (!SaveDocument(false))
                return false;
            if (rememberSaved)
                parts_->settings->AddRecentFile(parts_->document->GetPath());
            return true;
        case DocumentDialogs::SaveAnswer::kNo:
            return true;
        case DocumentDialogs::SaveAnswer::kCancel:
            break;
    }
    return false;
}

// With wait the result is that of the finished save; without it, that of starting one, whose end
// is reported through OnDocWritten. A cancel at the overwrite question or in the path dialog also
// gives false.
bool CMainFrame::SaveDocument(bool forceDialog, bool wait) {
    // The path and the file's stamp are those the write under way leaves.
    parts_->document->FinishWrite();
    const auto save = [&](std::u16string path) {
        return wait ? parts_->document->SaveDocument(path) : parts_->document->StartSave(path);
    };
    // A known path is saved in place once ConfirmOverwrite allows it. The kSaveAs answer leaves
    // the switch and falls to the dialog below, the same way an untitled document or forceDialog
    // goes.
    if (!parts_->document->GetPath().empty() && !forceDialog) {
        switch (parts_->document->ConfirmOverwrite()) {
            case MessageBoxes::OverwriteAnswer::kSaveAnyway:
                return save(parts_->document->GetPath());
            case MessageBoxes::OverwriteAnswer::kSaveAs:
                break;
            case MessageBoxes::OverwriteAnswer::kCancel:
                return false;
        }
    }
    // Read before the next line clears the flag that InitialFolder looks at; in the other order
    // the documents folder would not be offered.
    const std::u16string folder = InitialFolder();
    parts_->settings->BrowseFromDocumentsFolder = 0;
    std::optional<std::u16string> path = parts_->dialogs->AskSavePath(folder);
    if (!path)
        return false;
    return save(*path);
}

bool CMainFrame::OpenDocumentDialog() {
    const std::optional<std::u16string> path = parts_->dialogs->AskOpenPath(InitialFolder());
    if (!path)
        return true;
    if (!parts_->document->OpenDocument(*path))
        return false;
    parts_->settings->AddRecentFile(*path);
    parts_->settings->BrowseFromDocumentsFolder = 0;
    return true;
}

std::u16string CMainFrame::InitialFolder() const {
    return parts_->settings->BrowseFromDocumentsFolder ? parts_->settings->DocumentsFolder
                                                       : std::u16string();
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(QString::fromStdU16String(
        DocumentTitle(parts_->document->GetPath(), parts_->document->IsModified())));
}

// Where windows cannot be positioned by the program, only the size is applied. Width() turns edges
// into a size: left 100 and right 900 make 800.
void CMainFrame::Place(const FrameRect& place) {
    const QRect rect(place.left, place.top, static_cast<int>(place.Width()),
                     static_cast<int>(place.Height()));
    if (CanPlaceWindows())
        setGeometry(rect);
    else
        resize(rect.size());
}

// Restores what SaveBarState wrote. The steps build on each other: the frame gets its rectangle
// first, then the dock layout inside it, then the bars' visibility from the options, and after
// that the fit to the screens, since the visible bars can make the frame grow.
void CMainFrame::LoadBarState() {
    const std::shared_ptr<Profile> profile = Profile::Application();
    const ScreenLayout screens = CurrentScreens();
    const FrameRect fallback = DefaultFrameRect(screens);
    // Each missing edge is read as the default's, so a first run gets the default rectangle.
    // ChooseFrameRect then weighs the stored one against the screens present now.
    const FrameRect stored{profile->GetInt(kPositionSection, u"left", fallback.left),
                           profile->GetInt(kPositionSection, u"top", fallback.top),
                           profile->GetInt(kPositionSection, u"right", fallback.right),
                           profile->GetInt(kPositionSection, u"bottom", fallback.bottom)};
    const FrameRect place = ChooseFrameRect(stored, screens);
    Place(place);
    parts_->remembered = place;

    // Seeds the bar's position only while both coordinates read 0, which covers a missing entry.
    // With the formula window at (100, 200) and 800 wide, XPos becomes 100 + 800 - 200 = 700 and
    // YPos 200 + 5 = 205.
    if (profile->GetInt(kSeedBarSection, u"XPos", 0) == 0 &&
        profile->GetInt(kSeedBarSection, u"YPos", 0) == 0) {
        if (profile->GetInt(kDockSummarySection, u"ScreenCX", 0) == 0 ||
            profile->GetInt(kDockSummarySection, u"ScreenCY", 0) == 0) {
            profile->WriteInt(kDockSummarySection, u"ScreenCX",
                              static_cast<std::int32_t>(screens.primary.Width()));
            profile->WriteInt(kDockSummarySection, u"ScreenCY",
                              static_cast<std::int32_t>(screens.primary.Height()));
        }
        CFormulaWnd& formulas = GetFormulaWindow();
        const QPoint topLeft = formulas.mapToGlobal(QPoint(0, 0));
        profile->WriteInt(kSeedBarSection, u"XPos",
                          topLeft.x() + formulas.width() - kSeedFromRight);
        profile->WriteInt(kSeedBarSection, u"YPos", topLeft.y() + kSeedFromTop);
    }

    // The layout is binary and stored as base64 text. Text that does not decode becomes an empty
    // layout, and an empty one, or one that restoreState refuses, such as for another
    // kLayoutVersion, leads to the default layout.
    const QByteArray text =
        QString::fromStdU16String(profile->GetString(kDockStateSection, kDockStateKey)).toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray layout = decoded ? decoded.decoded : QByteArray();
    // Restoring the layout shows and hides the bar, which records it.
    const bool showUnits = parts_->settings->UnitConversionPanel != 0;
    if (layout.isEmpty() || !restoreState(layout, kLayoutVersion))
        restoreState(parts_->defaultLayout, kLayoutVersion);

    // The options decide which bars show, whatever the layout says; the layout settles only their
    // places.
    ShowBarsAsOptions();
    parts_->bars.unitDock->setVisible(showUnits);
    // The bars shown may need more room than the rectangle gave; the
    // desktop's frame is known once the window shows, and fitted then.
    parts_->remembered = FitWindowOnScreens(*this);
    parts_->screenKeeper->Restart();
    UpdateTrayIcon();
}

// Each show or hide comes back through eventFilter to NotePanel, which finds the option already
// equal to the bar's state and saves nothing.
void CMainFrame::ShowBarsAsOptions() {
    for (const BarOption& entry : kBarOptions)
        if (QWidget* bar = parts_->bars.Get(entry.bar))
            bar->setVisible(parts_->settings.get()->*entry.shown != 0);
}

// Reads the bars only while the frame is visible. For a hidden frame the options keep what they
// last held, and the position and the layout are written either way.
void CMainFrame::SaveBarState() {
    if (isVisible()) {
        for (const BarOption& entry : kBarOptions)
            if (const QWidget* bar = parts_->bars.Get(entry.bar))
                parts_->settings.get()->*entry.shown = bar->isHidden() ? 0 : 1;
    }
    WritePosition();
    Profile::Application()->WriteString(
        kDockStateSection, kDockStateKey,
        QString::fromLatin1(saveState(kLayoutVersion).toBase64()).toStdU16String());
}

// Writes the remembered rectangle, not the current geometry, so a frame that is minimised,
// maximised or hidden is stored with its normal place.
void CMainFrame::WritePosition() {
    const std::shared_ptr<Profile> profile = Profile::Application();
    profile->WriteInt(kPositionSection, u"top", parts_->remembered.top);
    profile->WriteInt(kPositionSection, u"left", parts_->remembered.left);
    profile->WriteInt(kPositionSection, u"bottom", parts_->remembered.bottom);
    profile->WriteInt(kPositionSection, u"right", parts_->remembered.right);
}

// All three must hold. Hiding the frame without a tray icon would leave the user nothing to click
// to bring it back.
bool CMainFrame::MinimizesToTray() const {
    return parts_->settings->TrayIcon != 0 && parts_->settings->MinimizeToTray != 0 &&
           parts_->tray.icon->IsAvailable();
}

void CMainFrame::UpdateTrayIcon() {
    if (parts_->settings->TrayIcon != 0 && parts_->tray.icon->IsAvailable())
        parts_->tray.icon->Show(parts_->icon, ResourceText(kTrayTipText), &parts_->tray.menu);
    else
        parts_->tray.icon->Remove();
}

void CMainFrame::OnTrayClick() {
    GetFormulaWindow().GetState().HideSuggestions();
    if (MinimizesToTray()) {
        if (isHidden()) {
            show();
            // Clears only the minimised bit, so a frame that was maximised comes back maximised;
            // showNormal would drop that state.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            activateWindow();
            raise();
        } else {
            hide();
        }
        return;
    }
    if (isMinimized()) {
        showNormal();
        activateWindow();
        raise();
    } else {
        showMinimized();
    }
}

// The frame is brought up even if the prompt is then cancelled, in which case the current document
// stays and the path is not listed.
void CMainFrame::OpenHandedOverDocument(const std::u16string& absolutePath) {
    GetFormulaWindow().GetState().HideSuggestions();
    // Before the save prompt, which then shows over it.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    if (!SaveChangesFirst())
        return;
    // Listed even when it does not open, as a file the user asked for.
    parts_->document->OpenDocument(absolutePath);
    parts_->settings->AddRecentFile(absolutePath);
    UpdateTitle();
}

void CMainFrame::CloseWithoutPrompt() {
    parts_->closingWithoutPrompt = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A document being written is never left half done: the write ends (its
    // failure shown) before the question whether to save.
    parts_->document->FinishWrite();
    // An ignored close event leaves the window open and running as before, so saving the bar
    // state, stopping the updates and calling the closed handler come only after this test.
    if (!parts_->closingWithoutPrompt && !SaveChangesFirst()) {
        event->ignore();
        return;
    }
    SaveBarState();
    // Qt hides the window only after the close event is accepted, so isVisible still tells whether
    // the frame was on the screen or hidden in the tray.
    parts_->settings->ShowMainWnd = isVisible() ? 1 : 0;
    event->accept();
    // Before the tear-down: a download still going is dropped, never left
    // half written (each file is replaced whole).
    parts_->updates.Stop();
    if (parts_->closed)
        parts_->closed();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    GetFormulaWindow().GetState().HideSuggestions();
    // Once the minimising has ended, which shows the frame.
    if (MinimizesToTray())
        QTimer::singleShot(0, this, [this] {
            // Asked again because the frame may have been restored, or the option switched off,
            // between the event and the timer.
            if (isMinimized() && MinimizesToTray())
                hide();
        });
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    GetFormulaWindow().GetState().HideSuggestions();
    Remember();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Remember();
}

// A spontaneous hide comes from the window system, such as on minimising; only a hide the program
// asked for, as when going to the tray, stores the position.
void CMainFrame::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        WritePosition();
}

// A maximised or full-screen frame is left out too: its geometry is that of the screen, and
// storing it would lose the normal size to return to.
void CMainFrame::Remember() {
    // A minimised or hidden frame keeps the place it will come back to.
    if (isMinimized() || !isVisible() || isMaximized() || isFullScreen())
        return;
    // geometry() leaves out the desktop's frame, just as setGeometry in Place does, so saving and
    // restoring does not shift the window by the title bar's height.
    parts_->remembered = RectOf(geometry());
}

// Called for each show or hide event in the application; an object that is none of the bars falls
// through the loop without effect.
void CMainFrame::NotePanel(const QObject* watched) {
    for (const BarOption& entry : kBarOptions) {
        const QWidget* bar = parts_->bars.Get(entry.bar);
        if (!bar || bar != watched)
            continue;
        // A frame hidden to the tray or minimised hides its bars too, which
        // changes no option; only the bar's own show or hide does.
        if (!isVisible() || isMinimized())
            return;
        std::int32_t& option = parts_->settings.get()->*entry.shown;
        const std::int32_t shown = bar->isHidden() ? 0 : 1;
        if (option != shown) {
            option = shown;
            parts_->settings->SaveOptions();
        }
        return;
    }
}

// Sees the events of all objects in the application and itself returns true, which ends an event's
// handling, only when it opens the frame's menu. Show and hide events are noted and passed on.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        NotePanel(watched);
    if (event->type() != QEvent::ContextMenu)
        return QMainWindow::eventFilter(watched, event);
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Menus asked for by keyboard are left to the widget itself. isAncestorOf is false for a
    // widget in another window, so dialogs belonging to the frame keep their own context menus.
    if (menuEvent->reason() != QContextMenuEvent::Mouse || !widget ||
        (widget != this && !isAncestorOf(widget)))
        return QMainWindow::eventFilter(watched, event);
    CFormulaWnd& formulas = GetFormulaWindow();
    // The event may have gone to any child widget, so the global point is mapped into the formula
    // window. With that window at (100, 200), a click on a bar at (150, 180) becomes (50, -20),
    // outside its rectangle, and the frame's menu opens.
    const QPoint at = formulas.mapFromGlobal(menuEvent->globalPos());
    bool onFormula = false;
    {
        CriticalSectionGuard guard(formulas.GetState().GetLock());
        onFormula = formulas.rect().contains(at) &&
                    formulas.GetPlacement().FormulaFromPoint({at.x(), at.y()}, true) != nullptr;
    }
    if (onFormula)
        return QMainWindow::eventFilter(watched, event);
    ShowFrameMenu(menuEvent->globalPos());
    return true;
}

// popup() returns while the menu is still open, so the menu lives in parts_ and not on the stack.
// A previous one is closed, then deleted by the assignment.
void CMainFrame::ShowFrameMenu(QPoint globalPoint) {
    if (parts_->frameMenu)
        parts_->frameMenu->close();
    parts_->frameMenu = std::make_unique<QMenu>(this);
    FillMenu(*parts_->frameMenu, PopupItems(kFrameMenu), *parts_);
    parts_->frameMenu->popup(globalPoint);
}

}  // namespace tq
