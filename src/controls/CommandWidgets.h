#pragma once
// Menus and toolbars filled from the data of the resource library
// (CommandLayout): each command an action whose data is its id, enabled while
// the routing handles it, its toolbar tip the command's whole string.

#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <cstdint>
#include <vector>

#include "controls/CommandRouting.h"
#include "platform/CommandLayout.h"

namespace tq {

// The command of an action built here; 0 for any other.
std::int32_t CommandOf(const QAction& action);

// Appends the items to `menu`, submenus as child menus of it. Enabled states
// are asked again each time a menu is about to show.
void FillMenu(QMenu& menu, const std::vector<CommandLayoutItem>& items, CommandRouting& routing);

// Appends one command item with that text.
QAction* AddMenuCommand(QMenu& menu, std::int32_t command, const QString& text,
                        CommandRouting& routing);

// Appends the buttons to `bar`: button i shows icons[image] (none when the
// strip is shorter), a drop-down button opens its menu from an arrow.
void FillToolBar(QToolBar& bar, const std::vector<CommandLayoutItem>& items,
                 const std::vector<QIcon>& icons, CommandRouting& routing);

// Enables each command action of the bar or menu (submenus too) as the
// routing says.
void UpdateCommandStates(const QWidget& holder, const CommandRouting& routing);

// Toolbar `id` of the resource library with the images of its own bitmap (of
// the same id), the button face of the strip shown as the desktop's and the
// disabled pictures greyed as the full-colour toolbar greys them. False when
// the toolbar is missing or malformed.
bool CreateToolBarFromData(QToolBar& bar, std::int32_t id, int imageWidth, CommandRouting& routing);

}  // namespace tq
