/*
 * Runs a tool bar whose buttons open symbol palettes, either after the pointer rests on one or on
 * a left press. Create has to run first: it makes the buttons, watches their events and stores one
 * palette per button under the button's command. From then on eventFilter feeds the hover timer
 * and ShowPalette, OnSymbolChosen closes the palette and posts the choice to the owner, and
 * OnPaletteClosed lets the button up again.
 */
#include "bars/CMathToolBar.h"

#include <QEvent>
#include <QMouseEvent>

#include "controls/CommandWidgets.h"

namespace tq {

const std::array<CMathToolBar::Group, 6>& CMathToolBar::Groups() {
    // Each row becomes one palette in Create, and its command must belong to a button of the tool
    // bar, or Create fails.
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
    if (!CreateToolBarFromData(*this, kToolBar, imageSize, *this))
        return false;
    for (const Group& group : Groups()) {
        QToolButton* button = ButtonOf(group.command);
        // Failing here leaves the groups before this one already set up, so a false result does
        // not mean an untouched bar.
        if (!button)
            return false;
        button->installEventFilter(this);
        // With this attribute Qt sends hover events to the button, which eventFilter uses to start
        // the timer.
        button->setAttribute(Qt::WA_Hover);
        palettes_[group.command] = std::make_unique<CMathToolBarButtonWnd>(
            *this, group.group, group.command, group.columns);
    }
    // Enabled now that each has its palette.
    UpdateCommandStates(*this, *this);
    return true;
}

// Null when no action has the command, or when the action's widget is not a tool button.
QToolButton* CMathToolBar::ButtonOf(std::int32_t command) const {
    for (QAction* action : actions())
        if (CommandOf(*action) == command)
            return qobject_cast<QToolButton*>(widgetForAction(action));
    return nullptr;
}

CMathToolBarButtonWnd* CMathToolBar::PaletteOf(std::int32_t command) const {
    const auto found = palettes_.find(command);
    return found == palettes_.end() ? nullptr : found->second.get();
}

CMathToolBarButtonWnd* CMathToolBar::OpenPalette() const {
    for (const auto& [command, palette] : palettes_)
        if (palette->isVisible())
            return palette.get();
    return nullptr;
}

void CMathToolBar::ShowPalette(std::int32_t command) {
    CMathToolBarButtonWnd* palette = PaletteOf(command);
    QToolButton* button = ButtonOf(command);
    if (!palette || !button || palette->isVisible())
        return;
    // The palette already open is closed first, so that two do not show at once.
    if (CMathToolBarButtonWnd* open = OpenPalette())
        open->ClosePalette();
    button->setDown(true);
    // The point just under the button's left edge, in screen coordinates: a button 24 high at
    // (100, 50) gives (100, 74).
    const QPoint corner = button->mapToGlobal(QPoint(0, button->height()));
    palette->Show(corner.x(), corner.y(), button->height());
}

void CMathToolBar::OnSymbolChosen(std::int32_t buttonCommand, std::int32_t symbolCommand) {
    if (CMathToolBarButtonWnd* palette = PaletteOf(buttonCommand))
        palette->ClosePalette();
    PostWindowMessage(owner_, WM_BAR_COMMAND, static_cast<WParam>(symbolCommand), 0);
}

// The cursor comes in screen coordinates and is mapped into the button before the test. A pointer
// over the button keeps the palette open.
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
    // Zero means the pointer has left the buttons since, so there is nothing to open.
    if (hoverCommand_ != 0)
        ShowPalette(hoverCommand_);
}

bool CMathToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    // Zero also stands for an object that is no tool button or has no action; its events go on to
    // the base class untouched.
    const std::int32_t command =
        button && button->defaultAction() ? CommandOf(*button->defaultAction()) : 0;
    if (command == 0)
        return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverMove:
        case QEvent::MouseMove:
            hoverCommand_ = command;
            // Starting a running timer begins its delay again, so the palette opens only once the
            // pointer has stopped moving for that long.
            hoverTimer_.start();
            break;
        case QEvent::Leave:
            hoverTimer_.stop();
            hoverCommand_ = 0;
            break;
        case QEvent::MouseButtonPress:
        // Qt delivers the second press of a quick pair as a double click, so without this case
        // that press would reach the button itself.
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                hoverTimer_.stop();
                ShowPalette(command);
                // The palette opens in place of the button's own command.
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

// False for every command until Create has made the palettes, which is why Create updates the
// command states last.
bool CMathToolBar::Handles(std::int32_t command) const {
    return PaletteOf(command) != nullptr;
}

void CMathToolBar::Run(std::int32_t command) {
    ShowPalette(command);
}

}  // namespace tq
