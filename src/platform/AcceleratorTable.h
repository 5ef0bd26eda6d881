#pragma once
// A table of keyboard accelerators from the resource library: the command a
// key with its modifiers gives, or the command of a character a key types.
// A table is the data file "accelerators/<id>.tsv": lines "keys<TAB>command
// id", the keys in the portable text of the platform's key sequences
// ("Ctrl+Z", "Shift+Left", "PgUp") or one character in single quotes ('+')
// for whatever key types it; '#' starts a comment line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// The resource library's key tables.
enum class KeyTable : std::int32_t {
    // The main frame's: the document commands, wherever the focus is in it.
    kMainFrame = 128,
    // The formula window's outside free text.
    kFormula = 140,
    // The formula window's inside free text: movement and editing only.
    kFreeText = 297,
};

class AcceleratorTable {
public:
    // Translates nothing.
    AcceleratorTable() = default;

    // Throws ResourceLibraryError on a malformed line.
    static AcceleratorTable Parse(std::u16string_view text);
    // The table of that id in the application's resource library; empty
    // when the library or the table is missing.
    static AcceleratorTable Load(KeyTable id);

    // `keys`: the key code with the modifier bits of the platform's key
    // events (the keypad's bit does not count); `typed`: the character the
    // key types, 0 for none. A character gives its command only without
    // Control and Alt.
    std::optional<std::int32_t> Translate(std::int32_t keys, char16_t typed) const;
    bool IsEmpty() const { return keys_.empty() && characters_.empty(); }
    // Each key with its modifiers (as Translate takes them) and its command.
    const std::map<std::int32_t, std::int32_t>& KeyCommands() const { return keys_; }

    // The table's lines as written, in their order: the keys' text and the
    // command (a key map lists them).
    struct Line {
        std::u16string keys;
        std::int32_t command = 0;
    };
    const std::vector<Line>& Lines() const { return lines_; }

private:
    std::map<std::int32_t, std::int32_t> keys_;
    std::map<char16_t, std::int32_t> characters_;
    std::vector<Line> lines_;
};

}  // namespace tq
