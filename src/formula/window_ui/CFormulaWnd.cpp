/*
 * Shows formulas in a Qt widget and turns Qt's events into calls on the parts that do the work:
 * input, placement, results, clipboard, preview and painting. Messages are posted as events and
 * handled on the widget's thread. Keys, clicks and commands change the shared state_ through those
 * parts, and AfterInput then shows the caret, syncs the scroll bars and asks for a repaint.
 * Painting draws the state into a back buffer and copies that to the screen. Layouts still pending
 * are worked off by a timer between other events, and reads of formula data from the tip and menu
 * code take the state's lock.
 */
#include "formula/window_ui/CFormulaWnd.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "engine/EngineMessages.h"
#include "resources/CStringTable.h"
#include "suggest/SuggestMessages.h"

namespace tq {

namespace {

// A posted message on its way to the window's thread.
class WindowMessageEvent final : public QEvent {
public:
    // The static registers the type once, at the first call; C++ makes that safe when several
    // threads arrive together.
    static QEvent::Type TypeId() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit WindowMessageEvent(const WindowMessage& message)
        : QEvent(TypeId()), message_(message) {}
    const WindowMessage& Message() const { return message_; }

private:
    // Held by value, as the event is delivered after Post has returned.
    WindowMessage message_;
};

gfx::Point PointOf(const QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    return {at.x(), at.y()};
}

// Jumps to either end and slider drags have no step of their own: they become Track, which goes by
// the slider's position.
ScrollAction ActionOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return ScrollAction::LineBack;
        case QAbstractSlider::SliderSingleStepAdd:
            return ScrollAction::LineForward;
        case QAbstractSlider::SliderPageStepSub:
            return ScrollAction::PageBack;
        case QAbstractSlider::SliderPageStepAdd:
            return ScrollAction::PageForward;
        default:
            return ScrollAction::Track;
    }
}

// The plain menu's edit items, from the window's clipboard and suggestions.
class WindowEditCommands final : public MenuEditCommands {
public:
    explicit WindowEditCommands(CFormulaWnd& window) : window_(window) {}
    bool CanCut() override { return window_.CanCut(); }
    bool CanCopy() override { return window_.CanCopy(); }
    bool CanPaste() override { return window_.CanPaste(); }
    void Run(WindowCommand command) override { window_.RunCommand(command); }

private:
    CFormulaWnd& window_;
};

// The range is set before the value because Qt clamps a value to the range in force. The page is
// kept at 1 or more, even for an empty client area.
void ShowRange(QScrollBar& bar, const ScrollRange& range) {
    bar.setRange(0, range.Limit());
    bar.setPageStep(std::max(range.page, 1));
    bar.setSingleStep(FormulaPlacement::kScrollStep);
    bar.setValue(range.position);
}

}  // namespace

CFormulaWnd::CFormulaWnd(QWidget* parent, CalcServiceRef::Worker worker)
    : CFormulaWnd(parent, FormulaWindowKind::kDocument, WindowClipboard::Rules::kDocument, worker) {
}

CFormulaWnd::CFormulaWnd(QWidget* parent, FormulaWindowKind kind, WindowClipboard::Rules rules,
                         CalcServiceRef::Worker worker)
    : QWidget(parent),
      state_(messages_.Handle(), metrics_, worker, kind),
      clipboard_(state_, placement_, input_, rules) {
    const QPalette colours = palette();
    state_.SetHighlightColours(colours.color(QPalette::Highlight).rgba(),
                               colours.color(QPalette::HighlightedText).rgba());
    setFocusPolicy(Qt::StrongFocus);
    // The mouse caret follows the pointer without a button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    // The back buffer covers every pixel: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The bars take no focus, so keys stay with the formulas. actionTriggered comes from a user's
    // action on the bar and not from setValue, so syncing the bars does not come back as a scroll.
    for (QScrollBar* bar : {&vertical_, &horizontal_}) {
        bar->setParent(this);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnBarAction(*bar, action); });
    }
    if (const int period = CaretBlinkPeriod(); period > 0)
        blink_.start(period, this);
    results_.SetEditCommands(std::make_unique<WindowEditCommands>(*this));
}

CFormulaWnd::~CFormulaWnd() = default;

// Qt's flash time covers one shown and one hidden phase, so a time of 1000 ms gives a toggle every
// 500. With 0 or less the callers start no timer and the caret does not blink.
int CFormulaWnd::CaretBlinkPeriod() {
    return QApplication::cursorFlashTime() / 2;
}

// Nothing is posted when the queue turns the message down. Otherwise postEvent carries it over,
// which Qt allows from any thread.
void CFormulaWnd::Post(const WindowMessage& message) {
    if (!queuedNotices_.Queue(message))
        return;
    // The application takes the event and deletes it once delivered, or with
    // the widget.
    QCoreApplication::postEvent(this, std::make_unique<WindowMessageEvent>(message).release());
}

bool CFormulaWnd::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::TypeId()) {
        const WindowMessage& message = static_cast<WindowMessageEvent*>(event)->Message();
        // Taken off before the handling, so that a message posted meanwhile is judged by a queue
        // without this one.
        queuedNotices_.Taken(message);
        HandleMessage(message);
        if (stateListener_)
            stateListener_();
        return true;
    }
    // The tip hears of the input before the widget's own handlers change anything.
    RelayToTip(*event);
    // This call runs the key, mouse and input method handlers below, so the listener after it sees
    // the state they leave.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
        case QEvent::InputMethod:
            if (stateListener_)
                stateListener_();
            break;
        default:
            break;
    }
    return handled;
}

// A move passes on the pointer's screen position; a press, key or wheel turn passes on only its
// kind. Other events are not relayed, and nothing is relayed without settings or with the result
// tip switched off.
void CFormulaWnd::RelayToTip(const QEvent& event) {
    TipInput input;
    switch (event.type()) {
        case QEvent::MouseMove: {
            const QPoint at = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
            input.screenPoint = {at.x(), at.y()};
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            input.kind = TipInput::Kind::kPress;
            break;
        default:
            return;
    }
    if (const CSettings* settings = state_.GetSettings();
        settings && settings->CalcUseResultToolTip)
        state_.GetResultTip().RelayEvent(input);
}

bool CFormulaWnd::HitTestNode(gfx::Point screenPoint) {
    const QPoint global(screenPoint.x, screenPoint.y);
    // False as well where a scroll bar or another window covers the point, since widgetAt returns
    // the topmost widget there.
    if (QApplication::widgetAt(global) != this)
        return false;
    const QPoint client = mapFromGlobal(global);
    return preview_.HitTestNode({client.x(), client.y()});
}

std::optional<gfx::Point> CFormulaWnd::PreviewTargetOnScreen() {
    const std::optional<NodeHit>& target = preview_.GetTarget();
    if (!target)
        return std::nullopt;
    NodeRect rect;
    {
        // The target names its formula by key, and the formula may be gone by now. The rectangle
        // is copied under the lock, so the mapping to the screen needs no formula.
        CriticalSectionGuard guard(state_.GetLock());
        const CFormulaTree* formula = state_.FindDocumentFormula(target->formulaKey);
        if (!formula)
            return std::nullopt;
        rect = formula->GetRect();
    }
    const QPoint at = mapToGlobal(QPoint(rect.left, rect.top));
    return gfx::Point{at.x(), at.y()};
}

// Tried in order, and the first part that takes the message ends it. Only the notices sync the
// scroll bars as well as repainting; a message the preview takes needs just the repaint.
void CFormulaWnd::HandleMessage(const WindowMessage& message) {
    if (message.id == WM_SUGGEST_ACCEPT) {
        input_.GetSuggestions().Accept();
        AfterInput();
        return;
    }
    if (message.id == WM_UNITS_VALUED) {
        if (unitsValuedListener_)
            unitsValuedListener_();
        return;
    }
    if (preview_.Handle(message)) {
        update();
        return;
    }
    if (notices_.Handle(message)) {
        SyncScrollBars();
        update();
    }
}

void CFormulaWnd::timerEvent(QTimerEvent* event) {
    // Two timers end up here. The loading timer runs with no interval, so it must be stopped once
    // nothing is pending, or it would keep firing for nothing.
    if (event->timerId() == loading_.timerId()) {
        // A few at a time, so that keys and results wait at most for these.
        constexpr std::int32_t kLayoutsPerTurn = 16;
        if (placement_.LayOutPending(kLayoutsPerTurn) > 0) {
            SyncScrollBars();
            update();
        }
        if (!state_.HasPendingLayouts())
            loading_.stop();
        return;
    }
    if (event->timerId() != blink_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Without focus the caret is not painted, so there is nothing to toggle or repaint.
    if (!hasFocus())
        return;
    caretShown_ = !caretShown_;
    update();
}

// Starting the timer again begins a new phase, so the caret stays visible for a full period after
// each input instead of vanishing in the middle of typing.
void CFormulaWnd::AfterInput() {
    if (const int period = CaretBlinkPeriod(); period > 0)
        blink_.start(period, this);
    caretShown_ = true;
    SyncScrollBars();
    update();
}

void CFormulaWnd::OnEditCopy() {
    clipboard_.Copy(systemClipboard_);
}

void CFormulaWnd::OnEditCut() {
    // A cut that did nothing leaves the view as it is.
    if (clipboard_.Cut(systemClipboard_))
        AfterInput();
}

void CFormulaWnd::OnEditPaste() {
    if (CanPaste())
        clipboard_.Paste(systemClipboard_);
    AfterInput();
}

// The three clipboard commands report true whether or not they had anything to act on. For the
// others the result tells whether some part knew the command.
bool CFormulaWnd::RunCommand(WindowCommand command) {
    switch (command) {
        case WindowCommand::Copy:
            OnEditCopy();
            return true;
        case WindowCommand::Cut:
            OnEditCut();
            return true;
        case WindowCommand::Paste:
            OnEditPaste();
            return true;
        default:
            break;
    }
    // What the input does not know, the result commands (the context
    // menu's items) may.
    const bool known = input_.RunCommand(command) || results_.Run(command);
    AfterInput();
    if (stateListener_)
        stateListener_();
    return known;
}

void CFormulaWnd::InsertSymbolName(const std::u16string& name) {
    input_.InsertSymbolName(name);
    AfterInput();
}

void CFormulaWnd::ShowDocument() {
    // Forces a resize of the placement even when the client area keeps its size.
    SyncScrollBars(true);
    update();
    // An interval of 0 lets Qt fire the timer whenever its other events are done, so layouts go on
    // between keys and paints.
    if (state_.HasPendingLayouts())
        loading_.start(0, this);
}

// With resized set, the placement is told its size at least once, even if that size is unchanged.
void CFormulaWnd::SyncScrollBars(bool resized) {
    // Showing a bar takes from the client area, which changes the pages; a
    // few rounds settle it, and the last shows the ranges of the last size.
    for (int round = 0;; ++round) {
        {
            // The bars are only following the placement here, so they must not announce the new
            // values as changes.
            const QSignalBlocker blockVertical(vertical_);
            const QSignalBlocker blockHorizontal(horizontal_);
            ShowRange(vertical_, placement_.Vertical());
            ShowRange(horizontal_, placement_.Horizontal());
        }
        // Say the window is 400 by 300, the bars are 16 thick and only the vertical limit is above
        // 0: the client becomes 384 by 300. If that narrower width gives the horizontal bar a
        // limit too, the next round makes it 384 by 284. A further round that finds the same size
        // returns.
        const bool showVertical = placement_.Vertical().Limit() > 0;
        const bool showHorizontal = placement_.Horizontal().Limit() > 0;
        const int barWidth = vertical_.sizeHint().width();
        const int barHeight = horizontal_.sizeHint().height();
        const int clientWidth = width() - (showVertical ? barWidth : 0);
        const int clientHeight = height() - (showHorizontal ? barHeight : 0);
        // A bar about to be hidden is placed just past the window's edge, as the client then takes
        // the full width or height.
        vertical_.setGeometry(clientWidth, 0, barWidth, clientHeight);
        horizontal_.setGeometry(0, clientHeight, clientWidth, barHeight);
        vertical_.setVisible(showVertical);
        horizontal_.setVisible(showHorizontal);
        // The fourth round returns in any case, so two bars that keep changing each other's need
        // cannot loop forever.
        if ((!resized && clientWidth == placement_.GetClientWidth() &&
             clientHeight == placement_.GetClientHeight()) ||
            round == 3)
            return;
        // The forced resize counts once; later rounds end as soon as the size holds.
        resized = false;
        placement_.Resize(clientWidth, clientHeight);
    }
}

// Qt signals the action after moving the slider position but before taking it over as the value.
// Setting the slider position here therefore decides where the bar ends up: at the position the
// placement settled on, not the one Qt worked out.
void CFormulaWnd::OnBarAction(QScrollBar& bar, int action) {
    const ScrollAction step = ActionOf(action);
    if (&bar == &vertical_) {
        placement_.ScrollVertically(step, bar.sliderPosition());
        bar.setSliderPosition(placement_.Vertical().position);
    } else {
        placement_.ScrollHorizontally(step, bar.sliderPosition());
        bar.setSliderPosition(placement_.Horizontal().position);
    }
    update();
}

// Fills the menu, calling itself for submenus; it is popup that shows it. Each item carries its
// command id as data, which the triggered handler reads back.
void CFormulaWnd::ShowContextMenu(QMenu& menu, const std::vector<ContextMenuItem>& items) {
    for (const ContextMenuItem& item : items) {
        const QString caption = QString::fromStdU16String(item.caption);
        switch (item.kind) {
            case MenuItemKind::Separator:
                menu.addSeparator();
                break;
            case MenuItemKind::Submenu: {
                // A child of the menu: it goes with it.
                QMenu* submenu = menu.addMenu(caption);
                submenu->menuAction()->setData(item.commandId);
                submenu->setEnabled(item.enabled);
                ShowContextMenu(*submenu, item.subItems);
                break;
            }
            // Owner-drawn items are added as plain captions too.
            case MenuItemKind::Text:
            case MenuItemKind::OwnerDrawn: {
                QAction* action = menu.addAction(caption);
                action->setData(item.commandId);
                action->setEnabled(item.enabled);
                // Only checked items are made checkable.
                if (item.checked) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                break;
            }
        }
    }
}

// False when there is nothing to show. Otherwise it returns with the menu still open, as popup
// does not wait for a choice.
bool CFormulaWnd::OpenContextMenu(QPoint globalPoint) {
    ContextMenu description = results_.BuildContextMenu();
    if (description.items.empty())
        return false;
    // The old menu is closed while it still exists, so its aboutToHide reports it closed before
    // the new menu is reported open below.
    if (menu_)
        menu_->close();
    menu_ = std::make_unique<QMenu>(this);
    ShowContextMenu(*menu_, description.items);
    // Kept for RunMenuCommand, which runs later, when the description is gone.
    menuTarget_ = description.target;
    connect(menu_.get(), &QMenu::aboutToHide, this, [this] { input_.SetMenuOpen(false); });
    // After the menu has closed, so that a dialog the command opens does
    // not run inside the menu's own handling; by id, as the menu may be
    // gone by then.
    connect(menu_.get(), &QMenu::triggered, this, [this](QAction* action) {
        const int commandId = action->data().toInt();
        QMetaObject::invokeMethod(
            this, [this, commandId] { RunMenuCommand(commandId); }, Qt::QueuedConnection);
    });
    input_.SetMenuOpen(true);
    menu_->popup(globalPoint);
    return true;
}

// The menu opens at the lower left end of the caret line, or at the window's top left corner when
// the caret has no stop. The lock covers only the reading of that line and is released before the
// menu is built.
bool CFormulaWnd::OpenContextMenuAtCaret() {
    QPoint at(0, 0);
    {
        CriticalSectionGuard guard(state_.GetLock());
        if (const CaretStop* stop = state_.GetCaret().GetCurrentStop()) {
            const NodeRect line = stop->GetCaretLine().RoundedPixels();
            at = QPoint(line.left, line.bottom);
        }
    }
    return OpenContextMenu(mapToGlobal(at));
}

void CFormulaWnd::RunMenuCommand(int commandId) {
    results_.Run(static_cast<WindowCommand>(commandId), menuTarget_);
    AfterInput();
}

void CFormulaWnd::contextMenuEvent(QContextMenuEvent* event) {
    // The right button opened its menu when pressed.
    if (event->reason() == QContextMenuEvent::Keyboard)
        OpenContextMenuAtCaret();
    // Accepted for the mouse as well, so that no parent widget opens a menu of its own.
    event->accept();
}

void CFormulaWnd::paintEvent(QPaintEvent*) {
    // Painted at the screen's pixels, measured in logical ones.
    const double ratio = devicePixelRatioF();
    // The buffer counts device pixels: a width of 400 at a ratio of 1.5 needs 600. Without a
    // buffer this paint is skipped.
    if (!buffer_.Ensure(gfx::ImageGraphics::DevicePixels(width(), ratio),
                        gfx::ImageGraphics::DevicePixels(height(), ratio)))
        return;
    // Scrolling or a new layout can move formulas under a pointer that stands still, so the mouse
    // caret is worked out again at each paint.
    if (underMouse()) {
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        mouse_.Update({pointer.x(), pointer.y()});
    }
    double scale = 1.0;
    {
        // The drawing ends with this block, before the pixels are read below; the scale is kept
        // for the copy.
        gfx::ImageGraphics graphics(buffer_.Image(), metrics_, ratio);
        scale = graphics.Scale();
        PaintFormulaWindow(state_, graphics, placement_.GetClientWidth(),
                           placement_.GetClientHeight(), hasFocus() && caretShown_, &mouse_);
    }
    // Every pixel of the buffer is opaque, so that it copies as it is, without
    // the conversion of its alpha that Qt would share out among its threads.
    const ArgbImage& image = buffer_.Image();
    // The QImage is only a view of the buffer's pixels, which must stay in place until drawImage
    // is done. Rows follow each other without padding, 4 bytes a pixel, so 600 pixels make a row
    // of 2400 bytes.
    const QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                      image.height, qsizetype{image.width} * 4, QImage::Format_RGB32);
    QPainter painter(this);
    const QRectF client(0, 0, placement_.GetClientWidth(), placement_.GetClientHeight());
    // The target is in logical pixels and the source in buffer pixels. Only the client part is
    // copied; the strips under the bars are left out.
    painter.drawImage(client, view, QRectF(0, 0, client.width() * scale, client.height() * scale));
    // The corner between two shown bars belongs to neither.
    if (vertical_.isVisible() && horizontal_.isVisible())
        painter.fillRect(QRect(placement_.GetClientWidth(), placement_.GetClientHeight(),
                               vertical_.width(), horizontal_.height()),
                         palette().window());
}

void CFormulaWnd::resizeEvent(QResizeEvent* event) {
    state_.HideSuggestions();
    QWidget::resizeEvent(event);
    // The window's size has changed, so the placement is resized even if the bars make up the
    // difference.
    SyncScrollBars(true);
    update();
}

// The order matters: menu keys first, then the accelerators, then characters. A key bound to a
// command is thus never typed as well.
void CFormulaWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        OpenContextMenuAtCaret();
        return;
    }
    const CaretStop* stop = state_.GetCaret().GetCurrentStop();
    // Free text has its own accelerator table, so a key can be a command in a formula and a plain
    // character in text.
    const bool inText =
        stop && stop->GetNode() && stop->GetNode()->GetType() == NODE_TYPE_TEXT_STRING;
    const QString text = event->text();
    const char16_t typed = text.isEmpty() ? u'\0' : static_cast<char16_t>(text.front().unicode());
    const AcceleratorTable& keys = inText ? textKeys_ : formulaKeys_;
    if (const auto command = keys.Translate(event->keyCombination().toCombined(), typed)) {
        RunCommand(static_cast<WindowCommand>(*command));
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // No Control combination reaches free text; elsewhere it goes on.
        if (!inText)
            QWidget::keyPressEvent(event);
        return;
    }
    // Keys without text give 0 and are caught here, as are control characters, delete and Alt
    // combinations. The base class then leaves them to the parent widget.
    if (typed < 0x20 || typed == 0x7F || (event->modifiers() & Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Qt may merge repeats of a held key into one event, whose count says how many to type.
    input_.TypeCharacter(typed, std::max(event->count(), 1));
    AfterInput();
}

void CFormulaWnd::inputMethodEvent(QInputMethodEvent* event) {
    const QString text = event->commitString();
    // Text still being composed is not typed; an event that commits nothing goes to the base
    // class.
    if (text.isEmpty()) {
        QWidget::inputMethodEvent(event);
        return;
    }
    // Typed one UTF-16 unit at a time, through the same path as the keyboard.
    for (const QChar character : text)
        input_.TypeCharacter(character.unicode());
    event->accept();
    AfterInput();
}

void CFormulaWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && input_.PressLeft(PointOf(*event))) {
        AfterInput();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The mouse caret goes before the menu opens.
        mouse_.Clear();
        if (input_.PressRight(PointOf(*event))) {
            // The press is finished first, so the menu is built from the state it left.
            AfterInput();
            OpenContextMenu(event->globalPosition().toPoint());
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void CFormulaWnd::mouseMoveEvent(QMouseEvent* event) {
    // The old marker is kept for comparison, so that a move repaints only when the mouse caret
    // changes. With kind 0 before and after, a differing marker does not count.
    const std::int32_t kind = mouse_.GetKind();
    const NodeRect marker = mouse_.GetMarker();
    mouse_.Update(PointOf(*event));
    if (mouse_.GetKind() != kind || (kind != 0 && !(mouse_.GetMarker() == marker)))
        update();
    // Asked after the mouse caret has been updated, which therefore follows the pointer even when
    // the input takes the move.
    if (input_.MoveMouse(PointOf(*event))) {
        AfterInput();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CFormulaWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && input_.ReleaseLeft()) {
        AfterInput();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CFormulaWnd::wheelEvent(QWheelEvent* event) {
    if (placement_.Wheel(event->angleDelta().y())) {
        SyncScrollBars();
        update();
    }
    // Accepted even when nothing scrolled, so that a parent does not start scrolling once the end
    // is reached.
    event->accept();
}

void CFormulaWnd::leaveEvent(QEvent* event) {
    // Outside the window there is no pointer for the mouse caret to follow.
    mouse_.Clear();
    update();
    QWidget::leaveEvent(event);
}

// The caret is painted only with focus, so gaining it needs a repaint at once, not at the next
// blink.
void CFormulaWnd::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

// Repainted to take the caret away, as the blink timer does nothing without focus.
void CFormulaWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace tq
