/*
 * Turns command layouts into menu and toolbar actions and connects them to a CommandRouting.
 * CommandAction stores the command id on the action, and CommandOf reads it back when
 * UpdateActions refreshes the states. Menus refresh themselves before they show, while a toolbar
 * changes only when UpdateCommandStates is called on it. The connections keep a reference to the
 * routing, so it must outlive the menus and bars.
 */
#include "controls/CommandWidgets.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QToolButton>

#include "controls/CFullColorToolBar.h"
#include "controls/ResourceImages.h"
#include "platform/ResourceLibrary.h"

namespace tq {

namespace {

constexpr char kCommandProperty[] = "tqCommand";

QAction* CommandAction(QObject* parent, std::int32_t command, CommandRouting& routing) {
    auto* action = new QAction(parent);  // owned by its menu or bar
    action->setProperty(kCommandProperty, command);
    action->setEnabled(routing.Handles(command));
    // The routing is asked again on the trigger, since its answer may have changed after the
    // action was last enabled. With the action as context object, the connection ends when the
    // action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [&routing, command] {
        if (routing.Handles(command))
            routing.Run(command);
    });
    return action;
}

// Check marks only in menus: a toolbar button is never shown pressed.
void UpdateActions(const QList<QAction*>& actions, const CommandRouting& routing, bool checks) {
    for (QAction* action : actions) {
        // Separators and submenu titles carry no id and give 0, so their own state is left alone.
        if (const std::int32_t command = CommandOf(*action)) {
            action->setEnabled(routing.Handles(command));
            if (checks) {
                const std::optional<bool> checked = routing.Checked(command);
                // Checkable comes first, because a check mark needs it. Qt flips a checkable
                // action when it is triggered, and the next refresh puts back what the routing
                // says.
                action->setCheckable(checked.has_value());
                action->setChecked(checked.value_or(false));
            }
        }
        if (QMenu* sub = action->menu())
            UpdateActions(sub->actions(), routing, checks);
    }
}

}  // namespace

std::int32_t CommandOf(const QAction& action) {
    // A missing property converts to 0, so 0 cannot serve as a real command id.
    return action.property(kCommandProperty).toInt();
}

QAction* AddMenuCommand(QMenu& menu, std::int32_t command, const QString& text,
                        CommandRouting& routing) {
    QAction* action = CommandAction(&menu, command, routing);
    action->setText(text);
    menu.addAction(action);
    return action;
}

void FillMenu(QMenu& menu, const std::vector<CommandLayoutItem>& items, CommandRouting& routing) {
    using Kind = CommandLayoutItem::Kind;
    for (const CommandLayoutItem& item : items) {
        switch (item.kind) {
            case Kind::kSeparator:
                menu.addSeparator();
                break;
            case Kind::kPopup:
                FillMenu(*menu.addMenu(QString::fromStdU16String(item.text)), item.items, routing);
                break;
            case Kind::kCommand:
                AddMenuCommand(menu, item.command, QString::fromStdU16String(item.text), routing);
                break;
        }
    }
    // The recursive calls give each submenu a connection of its own. Filling the same menu twice
    // would connect it twice.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu,
                     [&menu, &routing] { UpdateActions(menu.actions(), routing, true); });
}

void FillToolBar(QToolBar& bar, const std::vector<CommandLayoutItem>& items,
                 const std::vector<QIcon>& icons, CommandRouting& routing) {
    for (const CommandLayoutItem& item : items) {
        if (item.kind == CommandLayoutItem::Kind::kSeparator) {
            bar.addSeparator();
            continue;
        }
        // A bar has no place for submenus, so popup items are skipped.
        if (item.kind != CommandLayoutItem::Kind::kCommand)
            continue;
        QAction* action = CommandAction(&bar, item.command, routing);
        // The whole text, never cut at a line break.
        const QString tip = ResourceText(item.command);
        action->setText(tip);
        action->setToolTip(tip);
        // The sign is tested before the cast, which would turn a negative index into a huge one.
        if (item.image >= 0 && static_cast<std::size_t>(item.image) < icons.size())
            action->setIcon(icons[static_cast<std::size_t>(item.image)]);
        bar.addAction(action);
        // The bar creates the button in addAction, so widgetForAction finds it only from here on.
        if (item.dropDown)
            if (auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void UpdateCommandStates(const QWidget& holder, const CommandRouting& routing) {
    UpdateActions(holder.actions(), routing, qobject_cast<const QMenu*>(&holder) != nullptr);
}

bool CreateToolBarFromData(QToolBar& bar, std::int32_t id, int imageWidth,
                           CommandRouting& routing) {
    std::vector<CommandLayoutItem> items;
    try {
        // The layout is loaded before anything is added, so a failure leaves the bar as it was.
        items = CommandLayout::Load(CommandLayout::Kind::kToolbar, id);
    } catch (const ResourceLibraryError&) {
        return false;
    }
    const QImage strip = LoadResourceImage(id);
    const QPalette palette = QApplication::palette();
    const QRgb face = palette.color(QPalette::Button).rgb();
    std::vector<QIcon> icons;
    // Without a strip the icon list stays empty and the buttons are still made, just without
    // pictures.
    if (!strip.isNull()) {
        // The face colour is replaced first, because the greyed copy is made from this image and
        // is given the same face. The palette is read once, so a later change of it does not
        // recolour these icons.
        const QImage normal = ReplaceColour(strip, kStripButtonFace, face);
        icons =
            CutIcons(normal, GreyedForDisabled(normal, face, palette.color(QPalette::Dark).rgb()),
                     imageWidth);
    }
    FillToolBar(bar, items, icons, routing);
    return true;
}

}  // namespace tq
