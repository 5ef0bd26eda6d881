/*
 * Runs a tool bar whose buttons each drop a symbol palette, and keeps the button's tooltip from
 * covering it. Create must come first, since the palettes, the event filter and the enabled state
 * of the buttons all stem from it. Pointer events pass through eventFilter, which opens a palette
 * by timer or left press and places the tip itself while that palette shows. The chosen symbol
 * leaves as a message to the owner, and the button stays down until OnPaletteClosed.
 */
#include "bars_ui/CMathToolBar.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

#include "bars_ui/CMathToolBarButtonWnd.h"
#include "controls/CommandWidgets.h"

namespace tq {

namespace {

// The tooltip window Qt shows; null when none shows.
QWidget* ShownToolTip() {
    // Qt offers no access to its tip window, so it is picked out among the top-level widgets as a
    // visible label of the tooltip type.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowType() == Qt::ToolTip && widget->isVisible() &&
            widget->inherits("QLabel"))
            return widget;
    return nullptr;
}

// The button's tooltip where it hides nothing of the open palette: Qt puts
// it below the pointer, over the palette's first row. It goes to the other
// side of the button, or beside the palette where the screen has no room.
void ShowTipBesidePalette(QToolButton& button, const QWidget& palette) {
    const QString text = button.toolTip();
    if (text.isEmpty())
        return;
    const QRect buttonRect(button.mapToGlobal(QPoint(0, 0)), button.size());
    // The tip has to be shown before it can be placed, because its size is known only then. The
    // rectangle makes Qt hide it once the pointer leaves the button.
    QToolTip::showText(buttonRect.topLeft(), text, &button, button.rect());
    QWidget* tip = ShownToolTip();
    if (!tip)
        return;
    const QRect placed = palette.frameGeometry();
    const QSize size = tip->frameGeometry().size();
    // A tip that already lies clear of the palette stays where Qt put it.
    if (!tip->frameGeometry().intersects(placed))
        return;
    const QScreen* screen = button.screen();
    // Without a screen the area is an invalid rectangle, and the checks for room below are
    // skipped.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // The palette may lie on either side of the button, so the side is read from where it really
    // is.
    const bool below = placed.top() >= buttonRect.center().y();
    // For a button at y 50, 24 high, and a tip 20 high, the tip goes to y 30 when the palette is
    // below, and to y 74 when it is above.
    QPoint at(buttonRect.left(),
              below ? buttonRect.top() - size.height() : buttonRect.bottom() + 1);
    if (area.isValid() && !area.contains(QRect(at, size))) {
        // Right of the palette first, then left if that passes the screen's edge: with the palette
        // from 1700 to 1900, a tip 60 wide and an edge at 1919, 1901 + 60 is too far, so the tip
        // starts at 1640.
        at = QPoint(placed.right() + 1, placed.top());
        if (area.isValid() && at.x() + size.width() > area.right())
            at.setX(placed.left() - size.width());
    }
    tip->move(at);
}

}  // namespace

const std::array<CMathToolBar::Group, 6>& CMathToolBar::Groups() {
    // The table is static, so the reference handed out stays valid for the whole run.
    static constexpr std::array<Group, 6> kGroups{{
        {32952, 4, 0},
        {32960, 3, 1},
        {32976, 3, 2},
        {32981, 4, 3},
        {32980, 4, 4},
        {32992, 5, 5},
    }};
    return kGroups;
}

CMathToolBar::CMathToolBar() {
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverDelayMs);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnHoverTimer(); });
}

CMathToolBar::~CMathToolBar() = default;

bool CMathToolBar::Create(int imageSize) {
    setIconSize(QSize(imageSize, imageSize));
    // The buttons have to exist before the loop below can look them up by command.
    if (!CreateToolBarFromData(*this, kToolBar, imageSize, *this))
        return false;
    for (const Group& group : Groups()) {
        QToolButton* button = ButtonOf(group.command);
        if (!button)
            return false;
        button->installEventFilter(this);
        button->setAttribute(Qt::WA_Hover);
        // The map owns the palette; each is given this bar and its button's command, the key by
        // which the methods below find it again.
        palettes_[group.command] = std::make_unique<CMathToolBarButtonWnd>(
            *this, group.group, group.command, group.columns);
    }
    // Enabled now that each has its palette.
    UpdateCommandStates(*this, *this);
    return true;
}

QToolButton* CMathToolBar::ButtonOf(std::int32_t command) const {
    // The first action with the command decides; if its widget is not a tool button the result is
    // null, and the search does not go on.
    for (QAction* action : actions())
        if (CommandOf(*action) == command)
            return qobject_cast<QToolButton*>(widgetForAction(action));
    return nullptr;
}

CMathToolBarButtonWnd* CMathToolBar::PaletteOf(std::int32_t command) const {
    const auto found = palettes_.find(command);
    return found == palettes_.end() ? nullptr : found->second.get();
}

// Also null before Create, when there are no palettes yet.
CMathToolBarButtonWnd* CMathToolBar::OpenPalette() const {
    for (const auto& [command, palette] : palettes_)
        if (palette->isVisible())
            return palette.get();
    return nullptr;
}

void CMathToolBar::ShowPalette(std::int32_t command) {
    CMathToolBarButtonWnd* palette = PaletteOf(command);
    QToolButton* button = ButtonOf(command);
    // A palette already showing is left alone, so the hover timer may fire again over its button
    // without effect.
    if (!palette || !button || palette->isVisible())
        return;
    if (CMathToolBarButtonWnd* open = OpenPalette())
        open->ClosePalette();
    // Shows the button as pressed for as long as the palette is open; OnPaletteClosed undoes it.
    button->setDown(true);
    // A tip shown already would lie over the palette.
    QToolTip::hideText();
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    palette->Show(corner.x(), corner.y(), button->height());
}

void CMathToolBar::OnSymbolChosen(std::int32_t buttonCommand, std::int32_t symbolCommand) {
    if (CMathToolBarButtonWnd* palette = PaletteOf(buttonCommand))
        palette->ClosePalette();
    // The bar does not carry out the symbol's command itself; it passes the command on in the
    // message's first parameter.
    PostWindowMessage(owner_, WM_BAR_COMMAND, static_cast<WParam>(symbolCommand), 0);
}

void CMathToolBar::OnPaletteClose(std::int32_t buttonCommand, QPoint cursor) {
    QToolButton* button = ButtonOf(buttonCommand);
    CMathToolBarButtonWnd* palette = PaletteOf(buttonCommand);
    if (!button || !palette)
        return;
    // Towards its own button, it stays.
    if (button->rect().contains(button->mapFromGlobal(cursor)))
        return;
    palette->ClosePalette();
}

void CMathToolBar::OnPaletteClosed(std::int32_t buttonCommand) {
    if (QToolButton* button = ButtonOf(buttonCommand))
        button->setDown(false);
}

void CMathToolBar::OnHoverTimer() {
    hoverTimer_.stop();
    // The command is the one last hovered, and a Leave event sets it back to zero, so a pointer
    // that has gone opens nothing.
    if (hoverCommand_ != 0)
        ShowPalette(hoverCommand_);
}

bool CMathToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    // The command is read from the button's action, so one filter serves all the buttons.
    const std::int32_t command =
        button && button->defaultAction() ? CommandOf(*button->defaultAction()) : 0;
    if (command == 0)
        return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverMove:
        case QEvent::MouseMove:
            hoverCommand_ = command;
            // Each movement restarts the delay, so a pointer merely crossing the bar opens no
            // palette.
            hoverTimer_.start();
            break;
        case QEvent::Leave:
            // Stopping the timer as well as clearing the command keeps a late opening from
            // following the pointer out.
            hoverTimer_.stop();
            hoverCommand_ = 0;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The press opens the palette at once, so the pending hover has nothing left to
                // do.
                hoverTimer_.stop();
                ShowPalette(command);
                // The palette opens in place of the button's own command.
                return true;
            }
            break;
        case QEvent::ToolTip:
            // Only a button whose palette is open gets the special placing; otherwise the event
            // goes on and Qt shows the tip as usual.
            if (const CMathToolBarButtonWnd* palette = PaletteOf(command);
                palette && palette->isVisible()) {
                ShowTipBesidePalette(*button, *palette);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // The button stays down while its palette shows.
            if (const CMathToolBarButtonWnd* palette = PaletteOf(command);
                palette && palette->isVisible())
                return true;
            break;
        default:
            break;
    }
    return QToolBar::eventFilter(watched, event);
}

bool CMathToolBar::Handles(std::int32_t command) const {
    return PaletteOf(command) != nullptr;
}

// Running a button's command opens its palette, just as pressing the button does.
void CMathToolBar::Run(std::int32_t command) {
    ShowPalette(command);
}

}  // namespace tq
