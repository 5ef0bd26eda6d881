#include "shell/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QTimer>

#include "controls/CommandWidgets.h"
#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"
#include "formula/window/CSingleFormulaFrame.h"
#include "platform/AcceleratorTable.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "shell/ProgramTitle.h"
#include "shell/QtDocumentDialogs.h"
#include "shell/QtMessageBoxes.h"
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
    ScreenDocument(CFormulaWnd& window, std::function<void()> replaced)
        : WindowDocument(window.GetState()), window_(window), replaced_(std::move(replaced)) {}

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

private:
    CFormulaWnd& window_;
    std::function<void()> replaced_;
};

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

// Only a window system that lets programs place their windows takes a
// position; the others take the size alone.
bool CanPlaceWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

CMainFrame::CMainFrame(std::unique_ptr<TrayIcon> tray)
    : document_(std::make_unique<ScreenDocument>(GetFormulaWindow(),
                                                 [this] {
                                                     // New and open reset the
                                                     // engine it shares.
                                                     if (singleFormula_)
                                                         singleFormula_->Recalculate();
                                                 })),
      dialogs_(std::make_unique<QtDocumentDialogs>(*this)),
      tray_(tray ? std::move(tray) : std::make_unique<QtTrayIcon>()),
      icon_(QPixmap::fromImage(LoadResourceImage(kFrameResource))) {
    setCentralWidget(&view_);
    FormulaWindowState& state = GetFormulaWindow().GetState();
    state.SetMessageBoxes(std::make_unique<QtMessageBoxes>(*this));
    state.SetMainFrameLock(lock_);
    setWindowTitle(QString::fromStdU16String(kProgramName));
    setWindowIcon(icon_);
    // The title's mark follows every change, undo and save.
    state.GetHistory().SetModifiedListener([this](bool) { UpdateTitle(); });
    BuildBars();
    BuildKeys();
    tray_->SetClickHandler([this] { OnTrayClick(); });
    remembered_ = DefaultFrameRect(Screens());
    qApp->installEventFilter(this);
    GetFormulaWindow().setFocus();
}

CMainFrame::~CMainFrame() {
    GetFormulaWindow().GetState().GetHistory().SetModifiedListener({});
    qApp->removeEventFilter(this);
    tray_->Remove();
    tray_.reset();
    // The members leave the window's children before the window would
    // delete them.
    removeToolBar(&mainBar_);
    removeToolBar(&mathBar_);
    removeToolBar(&lettersBar_);
    removeDockWidget(&tasksBar_);
    removeDockWidget(&symbolsBar_);
    removeDockWidget(unitBar_.get());
    unitBar_.reset();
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

    mathBar_.setObjectName(QStringLiteral("MathBar"));
    mathBar_.setWindowTitle(ResourceText(kMathToolBarTitle));
    mathBar_.setIconSize(QSize(kImageSize, kImageSize));
    if (!CreateToolBarFromData(mathBar_, kMathToolBar, kImageSize, *this))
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
        // Their content comes with the side bars; until then a strip.
        auto* content = new QWidget(dock);  // owned by the bar
        content->setMinimumHeight(24);
        dock->setWidget(content);
        addDockWidget(Qt::TopDockWidgetArea, dock);
    }
    try {
        unitBar_ = std::make_unique<CUnitConversionDialogBar>(this, GetFormulaWindow(), view_);
    } catch (const DialogTemplateError& e) {
        throw ResourceLibraryError(e.what());
    }
    unitBar_->SetConversionHandler(
        [this](const UnitConversion& conversion) { OnInsertUnitConversion(conversion); });
    // A row of its own: its five lists need the width.
    addDockWidget(Qt::TopDockWidgetArea, unitBar_.get(), Qt::Vertical);

    FillMenu(trayMenu_, PopupItems(kTrayMenu), *this);
    for (QAction* action : trayMenu_.actions())
        if (CommandOf(*action) == static_cast<std::int32_t>(FrameCommand::TrayRestore))
            trayMenu_.setDefaultAction(action);
    defaultLayout_ = saveState(kLayoutVersion);
}

void CMainFrame::ToggleUnitConversionBar() {
    GetFormulaWindow().GetState().HideSuggestions();
    unitBar_->setVisible(unitBar_->isHidden());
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

bool CMainFrame::Handles(std::int32_t command) const {
    switch (static_cast<FrameCommand>(command)) {
        case FrameCommand::DocNew:
        case FrameCommand::DocOpen:
        case FrameCommand::DocSave:
        case FrameCommand::DocSaveAs:
            return true;
        case FrameCommand::TrayRestore:
            break;
    }
    return false;
}

void CMainFrame::Run(std::int32_t command) {
    switch (static_cast<FrameCommand>(command)) {
        case FrameCommand::DocNew:
            OnDocNew();
            break;
        case FrameCommand::DocOpen:
            OnDocOpen();
            break;
        case FrameCommand::DocSave:
            OnDocSave();
            break;
        case FrameCommand::DocSaveAs:
            OnDocSaveAs();
            break;
        case FrameCommand::TrayRestore:
            break;
    }
}

void CMainFrame::SetDocumentDialogs(std::unique_ptr<DocumentDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
}

void CMainFrame::OpenStartupDocument(const std::u16string& path) {
    document_->OpenInitialDocument(path);
    LoadBarState();
    UpdateTitle();
}

void CMainFrame::OnDocNew() {
    if (!SaveChangesFirst())
        return;
    document_->NewDocument();
    UpdateTitle();
}

void CMainFrame::OnDocOpen() {
    GetFormulaWindow().GetState().HideSuggestions();
    if (!SaveChangesFirst())
        return;
    OpenDocumentDialog();
    UpdateTitle();
}

void CMainFrame::OnDocSave() {
    GetFormulaWindow().GetState().HideSuggestions();
    const bool inDataFolder = settings_->IsInDataFolders(document_->GetPath());
    if (!SaveDocument(inDataFolder))
        return;
    settings_->AddRecentFile(document_->GetPath());
    UpdateTitle();
}

void CMainFrame::OnDocSaveAs() {
    GetFormulaWindow().GetState().HideSuggestions();
    if (!SaveDocument(true))
        return;
    settings_->AddRecentFile(document_->GetPath());
    UpdateTitle();
}

bool CMainFrame::SaveChangesFirst() {
    if (!document_->IsModified())
        return true;
    switch (dialogs_->AskSaveChanges(strings_->GetString(kSavePromptText))) {
        case DocumentDialogs::SaveAnswer::kYes:
            return SaveDocument(false);
        case DocumentDialogs::SaveAnswer::kNo:
            return true;
        case DocumentDialogs::SaveAnswer::kCancel:
            break;
    }
    return false;
}

bool CMainFrame::SaveDocument(bool forceDialog) {
    if (!document_->GetPath().empty() && !forceDialog)
        return document_->SaveToCurrentFile();
    const std::u16string folder = InitialFolder();
    settings_->BrowseFromDocumentsFolder = 0;
    std::optional<std::u16string> path = dialogs_->AskSavePath(folder);
    if (!path)
        return false;
    return document_->SaveDocument(*path);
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
    ScreenLayout layout;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return layout;
    layout.primary = RectOf(primary->geometry());
    layout.available = RectOf(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        layout.screens.push_back(RectOf(screen->geometry()));
    return layout;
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
    const QRect rect(place.left, place.top, static_cast<int>(place.Width()),
                     static_cast<int>(place.Height()));
    if (CanPlaceWindows())
        setGeometry(rect);
    else
        resize(rect.size());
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

    mainBar_.setVisible(settings_->BasicPanel != 0);
    mathBar_.setVisible(settings_->MathPanel != 0);
    lettersBar_.setVisible(settings_->LettersPanel != 0);
    tasksBar_.setVisible(settings_->TasksPanel != 0);
    symbolsBar_.setVisible(settings_->SymbolsPanel != 0);
    unitBar_->setVisible(showUnits);
    UpdateTrayIcon();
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
    if (SaveChangesFirst() && document_->OpenDocument(absolutePath))
        settings_->AddRecentFile(absolutePath);
    UpdateTitle();
}

void CMainFrame::CloseWithoutPrompt() {
    closingWithoutPrompt_ = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!closingWithoutPrompt_ && !SaveChangesFirst()) {
        event->ignore();
        return;
    }
    SaveBarState();
    settings_->ShowMainWnd = isVisible() ? 1 : 0;
    event->accept();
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

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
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
