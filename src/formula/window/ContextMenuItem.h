#pragma once
// One entry of a context menu's description, kept by value: a text item, a
// submenu with its entries, or a separator. The window's menu is built from
// a list of them, so that what a menu offers is decided without a screen.

#include <cstdint>
#include <string>
#include <vector>

namespace tq {

enum class MenuItemKind : std::int32_t {
    Text = 0,
    OwnerDrawn = 4,
    Submenu = 16,
    Separator = 2048,
};

struct ContextMenuItem {
    // The caption is the resource library's text of `captionId`.
    ContextMenuItem(MenuItemKind kind, std::int32_t commandId, std::int32_t captionId,
                    bool enabled = true, bool checked = false);
    ContextMenuItem(MenuItemKind kind, std::int32_t commandId, std::u16string caption,
                    bool enabled = true, bool checked = false);
    static ContextMenuItem MakeSeparator() { return {MenuItemKind::Separator, 0, u""}; }

    // The first item with the id, depth first through the submenus; null
    // when there is none.
    static ContextMenuItem* Find(std::vector<ContextMenuItem>& items, std::int32_t commandId);
    static const ContextMenuItem* Find(const std::vector<ContextMenuItem>& items,
                                       std::int32_t commandId);
    // False when no item has the id.
    static bool SetEnabled(std::vector<ContextMenuItem>& items, std::int32_t commandId,
                           bool enabled);

    bool operator==(const ContextMenuItem&) const = default;

    MenuItemKind kind;
    // Sent when a text item is chosen; a submenu's only names it.
    std::int32_t commandId;
    std::u16string caption;
    bool enabled;
    bool checked;
    std::vector<ContextMenuItem> subItems;
};

}  // namespace tq
