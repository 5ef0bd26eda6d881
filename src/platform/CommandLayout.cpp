/*
 * Turns the tab-separated text of a menu or toolbar into a tree of items. Load fetches the text
 * from the application's resource library, decodes it from UTF-8 and passes it to Parse, which
 * takes one line at a time and keeps a stack of the submenus still open. A malformed line ends the
 * whole parse with an exception, so a caller gets a complete layout or none. Commands flattens a
 * finished tree into its command ids.
 */
#include "platform/CommandLayout.h"
#include "platform/TableLines.h"

#include <QString>
#include <string>

#include "platform/ResourceLibrary.h"

namespace tq {

namespace {

// Gives at least one field, so fields[0] exists even for an empty line, and a trailing tab gives
// an empty last field. The fields are views into the line and live no longer than its text.
std::vector<std::u16string_view> SplitFields(std::u16string_view line) {
    std::vector<std::u16string_view> fields;
    while (true) {
        const std::size_t tab = line.find(u'\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::u16string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// A whole decimal number from 0 to 0x7FFFFFFF; -1 otherwise.
std::int32_t NumberOf(std::u16string_view field) {
    // The largest value allowed, 2147483647, has ten digits; stopping there also keeps the sum
    // below from overflowing its 64 bits.
    if (field.empty() || field.size() > 10)
        return -1;
    std::int64_t value = 0;
    for (const char16_t c : field) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value > 0x7FFFFFFF ? -1 : static_cast<std::int32_t>(value);
}

void Collect(const std::vector<CommandLayoutItem>& items, std::vector<std::int32_t>& commands) {
    for (const CommandLayoutItem& item : items) {
        if (item.kind == CommandLayoutItem::Kind::kCommand)
            commands.push_back(item.command);
        // Goes into a submenu where it stands, which keeps the order of the lines; the submenu
        // itself adds no id.
        Collect(item.items, commands);
    }
}

}  // namespace

std::vector<CommandLayoutItem> CommandLayout::Parse(std::u16string_view text, Kind kind) {
    using Item = CommandLayoutItem;
    std::vector<Item> top;
    // The open submenus, innermost last.
    std::vector<Item> open;
    // Asked anew for each entry, since opening or ending a submenu changes which list is the
    // innermost.
    const auto current = [&]() -> std::vector<Item>& {
        return open.empty() ? top : open.back().items;
    };
    const auto make = [](Item::Kind itemKind, std::int32_t command, std::u16string_view itemText) {
        Item item;
        item.kind = itemKind;
        item.command = command;
        item.text = itemText;
        return item;
    };
    ForEachTableLine(text, [&](std::u16string_view line, int lineNumber) {
        const auto bad = [&](const char* why) {
            return ResourceLibraryError(std::string(kind == Kind::kMenu ? "menu" : "toolbar") +
                                        " line " + std::to_string(lineNumber) + ": " + why);
        };
        const std::vector<std::u16string_view> fields = SplitFields(line);
        if (fields[0] == u"separator") {
            if (fields.size() != 1)
                throw bad("a separator takes no fields");
            current().push_back(make(Item::Kind::kSeparator, 0, {}));
            return;
        }
        // In a toolbar the words popup and end get past these tests and are refused below as bad
        // command numbers.
        if (kind == Kind::kMenu && fields[0] == u"popup") {
            if (fields.size() != 2 || fields[1].empty())
                throw bad("expected popup, tab, text");
            open.push_back(make(Item::Kind::kPopup, 0, fields[1]));
            return;
        }
        if (kind == Kind::kMenu && fields[0] == u"end") {
            if (fields.size() != 1 || open.empty())
                throw bad("end without a popup");
            // A submenu joins its parent only when it ends. It is taken off the stack first, so
            // that current() then means the parent: with A open and B open inside it, the first
            // end puts B into A and the second puts A into the top list.
            Item done = std::move(open.back());
            open.pop_back();
            current().push_back(std::move(done));
            return;
        }
        const std::int32_t command = NumberOf(fields[0]);
        // Refuses 0 as well as the -1 of a malformed number; separators and submenus carry 0 as
        // their command.
        if (command <= 0)
            throw bad("command is not a positive number");
        if (kind == Kind::kMenu) {
            if (fields.size() != 2 || fields[1].empty())
                throw bad("expected command, tab, text");
            current().push_back(make(Item::Kind::kCommand, command, fields[1]));
            return;
        }
        if (fields.size() < 2 || fields.size() > 3)
            throw bad("expected command, tab, image[, tab, dropdown]");
        const std::int32_t image = NumberOf(fields[1]);
        // Unlike a command, an image may be 0, the first of the strip.
        if (image < 0)
            throw bad("image is not an index");
        if (fields.size() == 3 && fields[2] != u"dropdown")
            throw bad("the only style is dropdown");
        Item button = make(Item::Kind::kCommand, command, {});
        button.image = image;
        button.dropDown = fields.size() == 3;
        current().push_back(std::move(button));
    });
    // Toolbars never open a submenu, so the message can name the menu outright.
    if (!open.empty())
        throw ResourceLibraryError("menu: a popup is not ended");
    return top;
}

std::vector<CommandLayoutItem> CommandLayout::Load(Kind kind, std::int32_t id) {
    const std::string name =
        std::string(kind == Kind::kMenu ? "menus/" : "toolbars/") + std::to_string(id) + ".tsv";
    const auto library = ResourceLibrary::Application();
    const auto data = library ? library->FindData(name) : std::nullopt;
    if (!data)
        throw ResourceLibraryError("the resource library has no " + name);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data->data()),
                                           static_cast<qsizetype>(data->size()));
    try {
        return Parse(text.toStdU16String(), kind);
    } catch (const ResourceLibraryError& error) {
        // Parse knows just the line number; the name of the library entry is added here.
        throw ResourceLibraryError(name + ": " + error.what());
    }
}

std::vector<std::int32_t> CommandLayout::Commands(const std::vector<CommandLayoutItem>& items) {
    std::vector<std::int32_t> commands;
    Collect(items, commands);
    return commands;
}

}  // namespace tq
