#pragma once
// The menus and toolbars of the resource library as data: "menus/<id>.tsv"
// and "toolbars/<id>.tsv", read here alike. A line is one entry, fields
// separated by tabs, '#' starting a comment line:
//   menus:    "<command id>\t<text>"  an item, '&' before its mnemonic
//             "popup\t<text>" ... "end"  a submenu around its entries
//   toolbars: "<command id>\t<image index>[\tdropdown]"  a button showing
//             that image of the bar's strip, with a drop-down arrow or not
//   both:     "separator"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

struct CommandLayoutItem {
    enum class Kind : std::uint8_t { kCommand, kSeparator, kPopup };
    Kind kind = Kind::kCommand;
    std::int32_t command = 0;
    // Menus: the item's or the submenu's text.
    std::u16string text;
    // Toolbars: the index of the button's image in the bar's strip.
    std::int32_t image = -1;
    bool dropDown = false;
    // A submenu's entries.
    std::vector<CommandLayoutItem> items;

    bool operator==(const CommandLayoutItem&) const = default;
};

class CommandLayout {
public:
    enum class Kind : std::uint8_t { kMenu, kToolbar };

    // Throws ResourceLibraryError naming the line of a malformed entry, an
    // unclosed popup or an "end" without one.
    static std::vector<CommandLayoutItem> Parse(std::u16string_view text, Kind kind);
    // The layout of that id in the application's resource library. Throws
    // ResourceLibraryError when it is missing (every id asked for ships) or
    // malformed.
    static std::vector<CommandLayoutItem> Load(Kind kind, std::int32_t id);

    // Every command of the layout, submenus included, in order.
    static std::vector<std::int32_t> Commands(const std::vector<CommandLayoutItem>& items);
};

}  // namespace tq
