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
#include "controls/CAboutDilaog.h"
#include "controls/CommandWidgets.h"
#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/CSingleFormulaFrame.h"
#include "platform/AcceleratorTable.h"
#include "platform/OpenExternal.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "platform/StartupSteps.h"
#include "platform/SystemFolders.h"
#include "settings_dialog/SettingsDialogRun.h"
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
constexpr int kImageSize = 16;
// The seeded bar's place: this far left of the formula window's right edge
// and below its top.
constexpr int kSeedFromRight = 200;
constexpr int kSeedFromTop = 5;

// The document as the window on the screen shows it: a new or opened one
// from the top, a saved one where it stands.
class ScreenDocument final : public WindowDocument {
public:
    ScreenDocument(CFormulaWnd& window, std::function<void()> replaced,
                   std::function<void(bool)> written)
        : WindowDocument(window.GetState()),
          window_(window),
          replaced_(std::move(replaced)),
          written_(std::move(written)) {}
    // The writing thread calls WriteEnded, which reaches this object.
    ~ScreenDocument() override { JoinWrite(); }

protected:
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

FrameRect RectOf(const QRect& rect) {
    return FrameRect{rect.left(), rect.top(), rect.left() + rect.width(),
                     rect.top() + rect.height()};
}

// The entries of a menu's first popup, as it opens at the pointer.
std::vector<CommandLayoutItem> PopupItems(std::int32_t menu) {
    std::vector<CommandLayoutItem> items = CommandLayout::Load(CommandLayout::Kind::kMenu, menu);
    if (items.empty() || items.front().kind != CommandLayoutItem::Kind::kPopup)
        throw ResourceLibraryError("menu " + std::to_string(menu) + " holds no popup");
    return std::move(items.front().items);
}

}  // namespace

CMainFrame::CMainFrame(std::unique_ptr<TrayIcon> tray)
    : document_(std::make_unique<ScreenDocument>(
          GetFormulaWindow(), [this] { RecalculateSingleFormulaLater(); },
          [this](bool saved) { OnDocWritten(saved); })),
      dialogs_(std::make_unique<QtDocumentDialogs>(*this)),
      tray_(tray ? std::move(tray) : std::make_unique<QtTrayIcon>()),
      icon_(QPixmap::fromImage(LoadResourceImage(kFrameResource))) {
    MarkStartupStep(StartupStep::kEngine);
    setCentralWidget(&view_);
    FormulaWindowState& state = GetFormulaWindow().GetState();
    state.SetMessageBoxes(std::make_unique<QtMessageBoxes>(*this));
    state.SetMainFrameLock(lock_);
    setWindowTitle(QString::fromStdU16String(kProgramName));
    setWindowIcon(icon_);
    // The title's mark follows every change, undo and save.
    state.GetHistory().SetModifiedListener([this](bool) { UpdateTitle(); });
    settingsDialog_ =
        std::make_unique<QtSettingsDialogLink>(*this, [this] { return tray_->IsAvailable(); });
    symbolsLink_ = std::make_unique<UserSymbolsBarRefresh>([this] {
        if (symbols_)
            symbols_->Refresh();
    });
    unitLink_ = std::make_unique<UnitConversionBarTexts>([this] {
        if (unitConversionBar_)
            unitConversionBar_->ResetTexts();
    });
    BuildBars();
    BuildMenuBar();
    BuildKeys();
    MarkStartupStep(StartupStep::kBars);
    // Qt has no idle pass: the buttons follow each input, notice and
    // clipboard change of the window.
    GetFormulaWindow().SetStateListener([this] { RefreshCommandStates(); });
    GetFormulaWindow().SetUnitsValuedListener([this] {
        if (unitConversionBar_)
            unitConversionBar_->RefreshUnits();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { RefreshCommandStates(); });
    tray_->SetClickHandler([this] { OnTrayClick(); });
    remembered_ = DefaultFrameRect(Screens());
    screenKeeper_ = std::make_unique<ScreenKeeper>(*this).release();
    qApp->installEventFilter(this);
    GetFormulaWindow().setFocus();
}

CMainFrame::~CMainFrame() {
    GetFormulaWindow().SetStateListener({});
    GetFormulaWindow().SetUnitsValuedListener({});
    GetFormulaWindow().GetState().GetHistory().SetModifiedListener({});
    qApp->removeEventFilter(this);
    // The Open button forgets its drop-down, which goes first.
    for (QAction* action : mainBar_.actions())
        if (action->menu() == &recentMenu_)
            action->setMenu(static_cast<QMenu*>(nullptr));
    tray_->Remove();
    tray_.reset();
    // The members leave the window's children before the window would
    // delete them.
    removeToolBar(&mainBar_);
    removeToolBar(&mathBar_);
    removeToolBar(&lettersBar_);
    removeDockWidget(&tasksBar_);
    removeDockWidget(&symbolsBar_);
    removeDockWidget(unitConversionBar_.get());
    unitBar_ = nullptr;
    unitConversionBar_.reset();
    takeCentralWidget();
}

void CMainFrame::BuildBars() {
    const auto bad = [](const char* bar) {
        return ResourceLibraryError(std::string("the ") + bar + " toolbar cannot be built");
    };
    mainBar_.setObjectName(QStringLiteral("StandardBar"));
    mainBar_.setWindowTitle(ResourceText(kMainToolBarTitle));
    if (!mainBar_.CreateFullColor(*this, kMainToolBar, kMainToolBarBitmap, kImageSize, kImageSize))
        throw bad("standard");
    addToolBar(Qt::TopToolBarArea, &mainBar_);
    for (QAction* action : mainBar_.actions())
        if (CommandOf(*action) == static_cast<std::int32_t>(FrameCommand::DocOpen)) {
            action->setMenu(&recentMenu_);
            if (auto* button = qobject_cast<QToolButton*>(mainBar_.widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    connect(&recentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(recentMenu_); });

    mathBar_.setObjectName(QStringLiteral("MathBar"));
    mathBar_.setWindowTitle(ResourceText(kMathToolBarTitle));
    mathBar_.SetOwner(GetMessageHandle());
    if (!mathBar_.Create(kImageSize))
        throw bad("math");
    addToolBar(Qt::TopToolBarArea, &mathBar_);

    lettersBar_.setObjectName(QStringLiteral("LettersBar"));
    lettersBar_.setWindowTitle(ResourceText(kLettersToolBarTitle));
    lettersBar_.setIconSize(QSize(kImageSize, kImageSize));
    lettersBar_.setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    if (!CreateToolBarFromData(lettersBar_, kLettersToolBar, kImageSize, *this))
        throw bad("letters");
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, &lettersBar_);

    const std::pair<QDockWidget*, std::pair<const char*, std::int32_t>> docks[] = {
        {&tasksBar_, {"TasksBar", kTasksBarTitle}},
        {&symbolsBar_, {"SymbolsBar", kSymbolsBarTitle}},
    };
    for (const auto& [dock, what] : docks) {
        dock->setObjectName(QString::fromLatin1(what.first));
        dock->setWindowTitle(ResourceText(what.second));
        dock->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
        addDockWidget(Qt::TopDockWidgetArea, dock);
    }
    // The docks own their content.
    SideBarOwner& owner = *this;
    tasks_ = std::make_unique<CTasksDialogBar>(owner, BarFolders(*settings_, BarFolder::kTasks),
                                               &tasksBar_)
                 .release();
    tasksBar_.setWidget(tasks_);
    symbols_ = std::make_unique<CUserSymbolsDialogBar>(
                   owner, BarFolders(*settings_, BarFolder::kValues), &symbolsBar_)
                   .release();
    symbolsBar_.setWidget(symbols_);
    try {
        unitConversionBar_ =
            std::make_unique<CUnitConversionDialogBar>(this, GetFormulaWindow(), view_);
    } catch (const DialogTemplateError& e) {
        throw ResourceLibraryError(e.what());
    }
    unitConversionBar_->SetConversionHandler(
        [this](const UnitConversion& conversion) { OnInsertUnitConversion(conversion); });
    // A row of its own: its five lists need the width.
    addDockWidget(Qt::TopDockWidgetArea, unitConversionBar_.get(), Qt::Vertical);
    // The toggle command's and the settings' bar.
    unitBar_ = unitConversionBar_.get();

    FillMenu(trayMenu_, PopupItems(kTrayMenu), *this);
    for (QAction* action : trayMenu_.actions())
        if (CommandOf(*action) == static_cast<std::int32_t>(FrameCommand::TrayRestore))
            trayMenu_.setDefaultAction(action);
    defaultLayout_ = saveState(kLayoutVersion);
}

void CMainFrame::ToggleUnitConversionBar() {
    GetFormulaWindow().GetState().HideSuggestions();
    unitConversionBar_->setVisible(unitConversionBar_->isHidden());
}

void CMainFrame::OnInsertUnitConversion(const UnitConversion& conversion) {
    GetFormulaWindow().GetState().HideSuggestions();
    if (conversion.from.measure.IsEmpty() || conversion.to.measure.IsEmpty())
        return;
    GetFormulaWindow().GetResultCommands().InsertConversion(
        conversion.from, conversion.fromCategory, conversion.to, conversion.toCategory);
}

void CMainFrame::BuildKeys() {
    const AcceleratorTable keys = AcceleratorTable::Load(kFrameResource);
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

void CMainFrame::BuildMenuBar() {
    const std::vector<CommandLayoutItem> items =
        CommandLayout::Load(CommandLayout::Kind::kMenu, kFrameResource);
    for (const CommandLayoutItem& item : items) {
        if (item.kind != CommandLayoutItem::Kind::kPopup)
            throw ResourceLibraryError("menu " + std::to_string(kFrameResource) +
                                       " holds an item outside its popups");
        QMenu* menu = menuBar()->addMenu(QString::fromStdU16String(item.text));
        FillMenu(*menu, item.items, *this);
    }
    // Each item with the first key that gives its command: the frame's
    // own, or the formula window's for the commands it runs there.
    std::map<std::int32_t, QString> keys;
    const auto note = [&](const AcceleratorTable& table, auto commandOf) {
        for (const AcceleratorTable::Line& line : table.Lines())
            if (const std::int32_t command = commandOf(line.command);
                command && !keys.count(command))
                keys[command] = QKeySequence(QString::fromStdU16String(line.keys))
                                    .toString(QKeySequence::NativeText);
    };
    note(AcceleratorTable::Load(kFrameResource), [](std::int32_t command) { return command; });
    std::map<std::int32_t, std::int32_t> frameCommandOf;
    for (const QAction* action : menuBar()->findChildren<QAction*>())
        if (const FrameCommandRow* row = FindFrameCommand(CommandOf(*action));
            row && row->windowCommand)
            frameCommandOf[row->windowCommand] = CommandOf(*action);
    note(AcceleratorTable::Load(kFormulaKeys), [&](std::int32_t command) {
        const auto found = frameCommandOf.find(command);
        return found == frameCommandOf.end() ? 0 : found->second;
    });
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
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
    if (!row || !row->handler)
        return false;
    if (row->first == FrameCommand::RecentFileFirst &&
        static_cast<std::size_t>(command - static_cast<std::int32_t>(row->first)) >=
            settings_->RecentFiles.size())
        return false;
    return RuleHolds(row->rule, row->bar);
}

std::optional<bool> CMainFrame::Checked(std::int32_t command) const {
    const FrameCommandRow* row = FindFrameCommand(command);
    if (!row || row->rule != CommandRule::kBarShown)
        return std::nullopt;
    const QWidget* bar = BarOf(row->bar);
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
            return BarOf(bar) != nullptr;
    }
    return false;
}

const QWidget* CMainFrame::BarOf(FrameBar bar) const {
    return const_cast<CMainFrame*>(this)->GetBar(bar);
}

QWidget* CMainFrame::GetBar(FrameBar bar) {
    switch (bar) {
        case FrameBar::kMain:
            return &mainBar_;
        case FrameBar::kLetters:
            return &lettersBar_;
        case FrameBar::kMath:
            return &mathBar_;
        case FrameBar::kTasks:
            return &tasksBar_;
        case FrameBar::kSymbols:
            return &symbolsBar_;
        case FrameBar::kUnitConversion:
            return unitBar_;
    }
    return nullptr;
}

void CMainFrame::Run(std::int32_t command) {
    const FrameCommandRow* row = FindFrameCommand(command);
    if (!row || !row->handler)
        return;
    if (row->hidesSuggestions)
        GetFormulaWindow().GetState().HideSuggestions();
    (this->*row->handler)(command);
    RefreshCommandStates();
}

bool CMainFrame::RunCommand(std::int32_t command) {
    if (!Handles(command))
        return false;
    Run(command);
    return true;
}

void CMainFrame::RefreshCommandStates() {
    UpdateCommandStates(mainBar_, *this);
}

void CMainFrame::Post(const WindowMessage& message) {
    // The application takes the event and deletes it once delivered, or with
    // the frame.
    QCoreApplication::postEvent(this, std::make_unique<FrameMessageEvent>(message).release());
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
        case WM_BAR_COMMAND:
            GetFormulaWindow().RunCommand(static_cast<WindowCommand>(KeyOfParam(message.wParam)));
            break;
        case WM_OPEN_TASK:
            OnOpenTask();
            break;
        case WM_INSERT_USER_SYMBOL:
            OnInsertUserSymbol();
            break;
        case WM_INSERT_UNIT_CONVERSION: {
            GetFormulaWindow().GetState().HideSuggestions();
            // Nothing while the bar lacks a unit.
            if (const std::optional<UnitConversionChoice> choice = unitLink_->GetConversion())
                GetFormulaWindow().GetResultCommands().InsertConversion(
                    choice->sourceUnit, choice->sourceCategory, choice->targetUnit,
                    choice->targetCategory);
            break;
        }
        default:
            return;
    }
    RefreshCommandStates();
}

void CMainFrame::SetSettingsDialog(std::unique_ptr<SettingsDialogService> dialog) {
    settingsDialog_ = std::move(dialog);
}

void CMainFrame::SetUserSymbolsBarLink(std::unique_ptr<UserSymbolsBarLink> link) {
    symbolsLink_ = std::move(link);
}

void CMainFrame::SetUnitConversionBarLink(std::unique_ptr<UnitConversionBarLink> link) {
    unitLink_ = std::move(link);
}

void CMainFrame::CmdNew(std::int32_t) {
    OnDocNew();
}
void CMainFrame::CmdOpen(std::int32_t) {
    OnDocOpen();
}
void CMainFrame::CmdSave(std::int32_t) {
    OnDocSave();
}
void CMainFrame::CmdSaveAs(std::int32_t) {
    OnDocSaveAs();
}

void CMainFrame::CmdRecentFile(std::int32_t command) {
    const auto index = static_cast<std::size_t>(
        command - static_cast<std::int32_t>(FrameCommand::RecentFileFirst));
    if (index >= settings_->RecentFiles.size())
        return;
    // Before the prompt, whose save puts its own path at the front.
    const std::u16string path = settings_->RecentFiles[index];
    if (!SaveChangesFirst(true))
        return;
    if (document_->OpenDocument(path))
        settings_->AddRecentFile(path);
    RefreshSingleFormula();
    UpdateTitle();
}

void CMainFrame::CmdForward(std::int32_t command) {
    // A letter goes as it is; undo and redo as the window's own commands.
    const FrameCommandRow* row = FindFrameCommand(command);
    const std::int32_t forwarded = row && row->windowCommand ? row->windowCommand : command;
    GetFormulaWindow().RunCommand(static_cast<WindowCommand>(forwarded));
}

void CMainFrame::CmdCut(std::int32_t) {
    GetFormulaWindow().OnEditCut();
}
void CMainFrame::CmdCopy(std::int32_t) {
    GetFormulaWindow().OnEditCopy();
}
void CMainFrame::CmdPaste(std::int32_t) {
    GetFormulaWindow().OnEditPaste();
}

void CMainFrame::CmdCalculate(std::int32_t) {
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

void CMainFrame::CmdCancelCalculation(std::int32_t) {
    GetFormulaWindow().GetState().GetEngine().CancelAll();
}

void CMainFrame::CmdSettings(std::int32_t) {
    FormulaWindowState& state = GetFormulaWindow().GetState();
    SettingsValues before;
    {
        CriticalSectionGuard guard(state.GetLock());
        before = settings_->GetValues();
    }
    // No lock is held while the dialog runs: results arriving meanwhile are
    // shown by the window as usual.
    if (!settingsDialog_->Run())
        return;
    const SettingsChange change = SettingsChangeBetween(before, settings_->GetValues());
    if (change == SettingsChange::kReloadIncludes) {
        WaitCursor wait;
        state.ResetEngine();
        document_->LoadIncludeFiles(document_->GetPath());
        state.GetEngine().RecomputeBuiltinUnits();
        state.GetEngine().ValueUserUnits();
        unitLink_->ResetTexts();
    }
    SendToFormulaWindows(WM_FORMULA_RESTYLE, 0, 0);
    SendToFormulaWindows(WM_FORMULA_RESULT, KeyParam(-1),
                         EncodeFormulaResult({.recalculate = change != SettingsChange::kRelayout}));
    // The bars as the interface page left their boxes.
    ShowBarsAsOptions();
    UpdateTrayIcon();
}

void CMainFrame::CmdHelp(std::int32_t) {
    const std::filesystem::path page = InstallFolder() / std::filesystem::path(kHelpPage);
    OpenExternal(page.u16string());
}

void CMainFrame::CmdAbout(std::int32_t) {
    CAboutDilaog about(this);
    about.exec();
}

void CMainFrame::CmdToggleBar(std::int32_t command) {
    const FrameCommandRow* row = FindFrameCommand(command);
    QWidget* bar = row ? GetBar(row->bar) : nullptr;
    if (!bar)
        return;
    // Its panel option follows through the bar's own show or hide.
    bar->setVisible(bar->isHidden());
}

void CMainFrame::CmdTrayRestore(std::int32_t) {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void CMainFrame::CmdTrayExit(std::int32_t) {
    // The question shows over the frame.
    if (document_->IsModified())
        show();
    close();
}

void CMainFrame::CmdShowSingleFormula(std::int32_t) {
    if (singleFormula_)
        singleFormula_->ShowFrame();
}

LParam CMainFrame::SendToFormulaWindows(WindowMessageId message, WParam wParam, LParam lParam) {
    if (FormulaWindowsMessenger* application = GetFormulaWindow().GetState().GetApplication())
        return application->SendToFormulaWindows(message, wParam, lParam);
    GetFormulaWindow().SendWindowMessage({message, wParam, lParam});
    if (singleFormula_)
        singleFormula_->GetFormulaWindow().SendWindowMessage({message, wParam, lParam});
    return 0;
}

void CMainFrame::RecalculateSingleFormulaLater() {
    // New and open reset the engine it shares. They run under the main
    // window's lock, inside which the single-formula window's is never taken
    // (its own commands take them the other way round).
    if (singleFormula_)
        QMetaObject::invokeMethod(
            singleFormula_, [frame = singleFormula_] { frame->Recalculate(); },
            Qt::QueuedConnection);
}

void CMainFrame::RefreshSingleFormula() {
    if (!singleFormula_)
        return;
    CFormulaWnd& window = singleFormula_->GetFormulaWindow();
    window.SendWindowMessage({WM_FORMULA_RESTYLE, 0, 0});
    window.SendWindowMessage(
        {WM_FORMULA_RESULT, KeyParam(-1), EncodeFormulaResult({.recalculate = true})});
}

void CMainFrame::FillRecentMenu(QMenu& menu) {
    menu.clear();
    if (settings_->RecentFiles.empty()) {
        AddMenuCommand(menu, static_cast<std::int32_t>(FrameCommand::RecentFileNone),
                       ResourceText(kNoRecentFilesText), *this);
    } else {
        std::int32_t command = static_cast<std::int32_t>(FrameCommand::RecentFileFirst);
        for (const std::u16string& path : settings_->RecentFiles) {
            QString name =
                QString::fromStdU16String(std::filesystem::path(path).filename().u16string());
            // Shown as it is, never as a mnemonic.
            name.replace(QLatin1Char('&'), QLatin1String("&&"));
            AddMenuCommand(menu, command++, name, *this);
        }
    }
    UpdateCommandStates(menu, *this);
}

void CMainFrame::OpenTask(const std::u16string& path) {
    GetFormulaWindow().GetState().HideSuggestions();
    if (!SaveChangesFirst())
        return;
    document_->OpenDocument(path);
    {
        FormulaWindowState& state = GetFormulaWindow().GetState();
        CriticalSectionGuard guard(state.GetLock());
        state.GetHistory().MarkUnsaved();
    }
    RefreshSingleFormula();
    UpdateTitle();
}

void CMainFrame::SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
}

void CMainFrame::OpenStartupDocument(const std::u16string& path) {
    document_->OpenInitialDocument(path);
    LoadBarState();
    UpdateTitle();
    MarkStartupStep(StartupStep::kDocument);
}

void CMainFrame::OnDocNew() {
    if (!SaveChangesFirst())
        return;
    document_->NewDocument();
    symbolsLink_->Refresh();
    RefreshSingleFormula();
    UpdateTitle();
}

void CMainFrame::OnDocOpen() {
    GetFormulaWindow().GetState().HideSuggestions();
    if (!SaveChangesFirst())
        return;
    // Also when the dialog was cancelled; not when the chosen file did not open.
    if (OpenDocumentDialog()) {
        symbolsLink_->Refresh();
        RefreshSingleFormula();
    }
    UpdateTitle();
}

void CMainFrame::OnDocSave() {
    GetFormulaWindow().GetState().HideSuggestions();
    const bool inDataFolder = settings_->IsInDataFolders(document_->GetPath());
    SaveDocument(inDataFolder, false);
}

void CMainFrame::OnDocSaveAs() {
    GetFormulaWindow().GetState().HideSuggestions();
    SaveDocument(true, false);
}

void CMainFrame::OnDocWritten(bool saved) {
    if (!saved)
        return;
    settings_->AddRecentFile(document_->GetPath());
    UpdateTitle();
}

void CMainFrame::FinishSave() {
    document_->FinishWrite();
}

bool CMainFrame::SaveChangesFirst(bool rememberSaved) {
    if (!document_->IsModified())
        return true;
    switch (dialogs_->AskSaveChanges(strings_->GetString(kSavePromptText))) {
        case DocumentDialogs::SaveAnswer::kYes:
            if (!SaveDocument(false))
                return false;
            if (rememberSaved)
                settings_->AddRecentFile(document_->GetPath());
            return true;
        case DocumentDialogs::SaveAnswer::kNo:
            return true;
        case DocumentDialogs::SaveAnswer::kCancel:
            break;
    }
    return false;
}

bool CMainFrame::SaveDocument(bool forceDialog, bool wait) {
    // The path and the file's stamp are those the write under way leaves.
    document_->FinishWrite();
    const auto save = [&](std::u16string path) {
        return wait ? document_->SaveDocument(path) : document_->StartSave(path);
    };
    if (!document_->GetPath().empty() && !forceDialog) {
        switch (document_->ConfirmOverwrite()) {
            case MessageBoxes::OverwriteAnswer::kSaveAnyway:
                return save(document_->GetPath());
            case MessageBoxes::OverwriteAnswer::kSaveAs:
                break;
            case MessageBoxes::OverwriteAnswer::kCancel:
                return false;
        }
    }
    const std::u16string folder = InitialFolder();
    settings_->BrowseFromDocumentsFolder = 0;
    std::optional<std::u16string> path = dialogs_->AskSavePath(folder);
    if (!path)
        return false;
    return save(*path);
}

bool CMainFrame::OpenDocumentDialog() {
    const std::optional<std::u16string> path = dialogs_->AskOpenPath(InitialFolder());
    if (!path)
        return true;
    if (!document_->OpenDocument(*path))
        return false;
    settings_->AddRecentFile(*path);
    settings_->BrowseFromDocumentsFolder = 0;
    return true;
}

std::u16string CMainFrame::InitialFolder() const {
    return settings_->BrowseFromDocumentsFolder ? settings_->DocumentsFolder : std::u16string();
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(
        QString::fromStdU16String(DocumentTitle(document_->GetPath(), document_->IsModified())));
}

ScreenLayout CMainFrame::Screens() const {
    return CurrentScreens();
}

void CMainFrame::Place(const FrameRect& place) {
    const QRect rect(place.left, place.top, static_cast<int>(place.Width()),
                     static_cast<int>(place.Height()));
    if (CanPlaceWindows())
        setGeometry(rect);
    else
        resize(rect.size());
}

void CMainFrame::LoadBarState() {
    const std::shared_ptr<Profile> profile = Profile::Application();
    const ScreenLayout screens = Screens();
    const FrameRect fallback = DefaultFrameRect(screens);
    const FrameRect stored{profile->GetInt(kPositionSection, u"left", fallback.left),
                           profile->GetInt(kPositionSection, u"top", fallback.top),
                           profile->GetInt(kPositionSection, u"right", fallback.right),
                           profile->GetInt(kPositionSection, u"bottom", fallback.bottom)};
    const FrameRect place = ChooseFrameRect(stored, screens);
    Place(place);
    remembered_ = place;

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

    const QByteArray text =
        QString::fromStdU16String(profile->GetString(kDockStateSection, kDockStateKey)).toLatin1();
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray layout = decoded ? decoded.decoded : QByteArray();
    // Restoring the layout shows and hides the bar, which records it.
    const bool showUnits = settings_->UnitConversionPanel != 0;
    if (layout.isEmpty() || !restoreState(layout, kLayoutVersion))
        restoreState(defaultLayout_, kLayoutVersion);

    ShowBarsAsOptions();
    unitBar_->setVisible(showUnits);
    // The bars shown may need more room than the rectangle gave; the
    // desktop's frame is known once the window shows, and fitted then.
    remembered_ = FitWindowOnScreens(*this);
    screenKeeper_->Restart();
    UpdateTrayIcon();
}

void CMainFrame::ShowBarsAsOptions() {
    mainBar_.setVisible(settings_->BasicPanel != 0);
    mathBar_.setVisible(settings_->MathPanel != 0);
    lettersBar_.setVisible(settings_->LettersPanel != 0);
    tasksBar_.setVisible(settings_->TasksPanel != 0);
    symbolsBar_.setVisible(settings_->SymbolsPanel != 0);
    if (unitBar_)
        unitBar_->setVisible(settings_->UnitConversionPanel != 0);
}

void CMainFrame::SaveBarState() {
    if (isVisible()) {
        settings_->BasicPanel = mainBar_.isHidden() ? 0 : 1;
        settings_->MathPanel = mathBar_.isHidden() ? 0 : 1;
        settings_->LettersPanel = lettersBar_.isHidden() ? 0 : 1;
        settings_->TasksPanel = tasksBar_.isHidden() ? 0 : 1;
        settings_->SymbolsPanel = symbolsBar_.isHidden() ? 0 : 1;
        settings_->UnitConversionPanel = unitBar_->isHidden() ? 0 : 1;
    }
    WritePosition();
    Profile::Application()->WriteString(
        kDockStateSection, kDockStateKey,
        QString::fromLatin1(saveState(kLayoutVersion).toBase64()).toStdU16String());
}

void CMainFrame::WritePosition() {
    const std::shared_ptr<Profile> profile = Profile::Application();
    profile->WriteInt(kPositionSection, u"top", remembered_.top);
    profile->WriteInt(kPositionSection, u"left", remembered_.left);
    profile->WriteInt(kPositionSection, u"bottom", remembered_.bottom);
    profile->WriteInt(kPositionSection, u"right", remembered_.right);
}

bool CMainFrame::MinimizesToTray() const {
    return settings_->TrayIcon != 0 && settings_->MinimizeToTray != 0 && tray_->IsAvailable();
}

void CMainFrame::UpdateTrayIcon() {
    if (settings_->TrayIcon != 0 && tray_->IsAvailable())
        tray_->Show(icon_, ResourceText(kTrayTipText), &trayMenu_);
    else
        tray_->Remove();
}

void CMainFrame::OnTrayClick() {
    GetFormulaWindow().GetState().HideSuggestions();
    if (MinimizesToTray()) {
        if (isHidden()) {
            show();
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
    document_->OpenDocument(absolutePath);
    settings_->AddRecentFile(absolutePath);
    UpdateTitle();
}

void CMainFrame::CloseWithoutPrompt() {
    closingWithoutPrompt_ = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A document being written is never left half done: the write ends (its
    // failure shown) before the question whether to save.
    document_->FinishWrite();
    if (!closingWithoutPrompt_ && !SaveChangesFirst()) {
        event->ignore();
        return;
    }
    SaveBarState();
    settings_->ShowMainWnd = isVisible() ? 1 : 0;
    event->accept();
    // Before the tear-down: a download still going is dropped, never left
    // half written (each file is replaced whole).
    updates_.Stop();
    if (closed_)
        closed_();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    GetFormulaWindow().GetState().HideSuggestions();
    // Once the minimising has ended, which shows the frame.
    if (MinimizesToTray())
        QTimer::singleShot(0, this, [this] {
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

void CMainFrame::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        WritePosition();
}

void CMainFrame::Remember() {
    // A minimised or hidden frame keeps the place it will come back to.
    if (isMinimized() || !isVisible() || isMaximized() || isFullScreen())
        return;
    remembered_ = RectOf(geometry());
}

void CMainFrame::NotePanel(const QObject* watched) {
    for (const FrameBar which : {FrameBar::kMain, FrameBar::kLetters, FrameBar::kMath,
                                 FrameBar::kTasks, FrameBar::kSymbols, FrameBar::kUnitConversion}) {
        const QWidget* bar = BarOf(which);
        if (!bar || bar != watched)
            continue;
        // A frame hidden to the tray or minimised hides its bars too, which
        // changes no option; only the bar's own show or hide does.
        if (!isVisible() || isMinimized())
            return;
        std::int32_t* option = nullptr;
        switch (which) {
            case FrameBar::kMain:
                option = &settings_->BasicPanel;
                break;
            case FrameBar::kLetters:
                option = &settings_->LettersPanel;
                break;
            case FrameBar::kMath:
                option = &settings_->MathPanel;
                break;
            case FrameBar::kTasks:
                option = &settings_->TasksPanel;
                break;
            case FrameBar::kSymbols:
                option = &settings_->SymbolsPanel;
                break;
            case FrameBar::kUnitConversion:
                option = &settings_->UnitConversionPanel;
                break;
        }
        const std::int32_t shown = bar->isHidden() ? 0 : 1;
        if (*option != shown) {
            *option = shown;
            settings_->SaveOptions();
        }
        return;
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        NotePanel(watched);
    if (event->type() != QEvent::ContextMenu)
        return QMainWindow::eventFilter(watched, event);
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (menuEvent->reason() != QContextMenuEvent::Mouse || !widget ||
        (widget != this && !isAncestorOf(widget)))
        return QMainWindow::eventFilter(watched, event);
    CFormulaWnd& formulas = GetFormulaWindow();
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

void CMainFrame::ShowFrameMenu(QPoint globalPoint) {
    if (frameMenu_)
        frameMenu_->close();
    frameMenu_ = std::make_unique<QMenu>(this);
    FillMenu(*frameMenu_, PopupItems(kFrameMenu), *this);
    frameMenu_->popup(globalPoint);
}

}  // namespace tq
