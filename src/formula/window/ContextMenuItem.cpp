/*
 * Builds menu entries and finds them by command id through nested submenus. A caption given by id
 * is read from the string table at construction. SetEnabled changes only the first entry Find
 * reaches.
 */
#include "formula/window/ContextMenuItem.h"

#include <utility>

#include "resources/CStringTable.h"

namespace tq {

ContextMenuItem::ContextMenuItem(MenuItemKind kind, std::int32_t commandId, std::int32_t captionId,
                                 bool enabled, bool checked)
    : ContextMenuItem(kind, commandId, StringTableRef()->GetString(captionId), enabled, checked) {}

ContextMenuItem::ContextMenuItem(MenuItemKind kind, std::int32_t commandId, std::u16string caption,
                                 bool enabled, bool checked)
    : kind(kind),
      commandId(commandId),
      caption(std::move(caption)),
      enabled(enabled),
      checked(checked) {}

const ContextMenuItem* ContextMenuItem::Find(const std::vector<ContextMenuItem>& items,
                                             std::int32_t commandId) {
    for (const ContextMenuItem& item : items) {
        // A separator made by MakeSeparator carries id 0, so it is skipped lest a search for 0 end
        // on it.
        if (item.kind != MenuItemKind::Separator && item.commandId == commandId)
            return &item;
        if (const ContextMenuItem* inside = Find(item.subItems, commandId))
            return inside;
    }
    return nullptr;
}

ContextMenuItem* ContextMenuItem::Find(std::vector<ContextMenuItem>& items,
                                       std::int32_t commandId) {
    // The cast to const picks the other overload instead of recursing here; casting the result
    // back is sound because the caller's list is not const.
    return const_cast<ContextMenuItem*>(
        Find(static_cast<const std::vector<ContextMenuItem>&>(items), commandId));
}

bool ContextMenuItem::SetEnabled(std::vector<ContextMenuItem>& items, std::int32_t commandId,
                                 bool enabled) {
    ContextMenuItem* item = Find(items, commandId);
    if (item)
        item->enabled = enabled;
    return item != nullptr;
}

}  // namespace tq
