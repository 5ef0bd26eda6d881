// Writes the key maps README.md shows: the formula window's, from its
// accelerator tables (TarquilENG/accelerators) and the prompts of their
// commands (TarquilENG/strings.tsv), every command a key gives having a row
// in the command table; and the main window's, from its table and the menu
// bar's items that give the same commands (TarquilENG/menus/128.tsv). The README's table lies
// between two marker lines and is never edited by hand:
//   gen_key_map <TarquilENG folder> --print
//   gen_key_map <TarquilENG folder> --write README.md
//   gen_key_map <TarquilENG folder> --check README.md   (exit 1 when it differs)

#include <cstdio>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/CommandTable.h"
#include "platform/AcceleratorTable.h"
#include "platform/AtomicFile.h"
#include "platform/CommandLayout.h"
#include "platform/ResourceLibrary.h"
#include "text/StringHelpers.h"

namespace {

using namespace tq;

constexpr char kBegin[] =
    "<!-- The key map: made by gen_key_map from TarquilENG/accelerators; do not edit. -->";
constexpr char kEnd[] = "<!-- End of the key map. -->";
// The main window's menu bar.
constexpr std::int32_t kFrameMenu = 128;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ResourceLibraryError("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

AcceleratorTable LoadTable(const std::string& folder, KeyTable id) {
    return AcceleratorTable::Parse(Utf8ToUtf16(ReadFile(
        folder + "/accelerators/" + std::to_string(static_cast<std::int32_t>(id)) + ".tsv")));
}

// A table line's quoted character, for whatever key types it.
bool IsCharacter(const std::u16string& keys) {
    return keys.size() == 3 && keys.front() == u'\'' && keys.back() == u'\'';
}

// A key as the table writes it, as a code span of a Markdown table cell.
std::string KeyCell(const std::u16string& keys) {
    std::string text = Utf16ToUtf8(IsCharacter(keys) ? keys.substr(1, 1) : keys);
    std::string cell = "`";
    for (char c : text)
        cell += c == '|' ? std::string("\\|") : std::string(1, c);
    return cell + "`";
}

// Where the menu bar offers each command: "File > New".
void NoteMenuPaths(const std::vector<CommandLayoutItem>& items, const std::string& path,
                   std::map<std::int32_t, std::string>& paths) {
    for (const CommandLayoutItem& item : items) {
        std::string text = Utf16ToUtf8(item.text);
        std::erase(text, '&');
        if (const std::size_t dots = text.find("..."); dots != std::string::npos)
            text.erase(dots);
        const std::string here = path.empty() ? text : path + " > " + text;
        if (item.kind == CommandLayoutItem::Kind::kPopup)
            NoteMenuPaths(item.items, here, paths);
        else if (item.kind == CommandLayoutItem::Kind::kCommand && !paths.count(item.command))
            paths[item.command] = here;
    }
}

// The main window's keys, wherever the focus is, with the menu item of each.
std::string FrameKeyMap(const std::string& folder) {
    const AcceleratorTable frame = LoadTable(folder, KeyTable::kMainFrame);
    std::map<std::int32_t, std::string> paths;
    NoteMenuPaths(CommandLayout::Parse(Utf8ToUtf16(ReadFile(folder + "/menus/" +
                                                            std::to_string(kFrameMenu) + ".tsv")),
                                       CommandLayout::Kind::kMenu),
                  "", paths);
    std::string map = "The main window's keys, wherever the focus is in it:\n\n";
    map += "| Keys | Menu |\n|---|---|\n";
    for (const AcceleratorTable::Line& line : frame.Lines()) {
        const auto path = paths.find(line.command);
        if (path == paths.end())
            throw ResourceLibraryError("the menu bar offers no item for the key's command " +
                                       std::to_string(line.command));
        map += "| " + KeyCell(line.keys) + " | " + path->second + " |\n";
    }
    return map;
}

std::string MakeKeyMap(const std::string& folder) {
    const AcceleratorTable formula = LoadTable(folder, KeyTable::kFormula);
    const AcceleratorTable text = LoadTable(folder, KeyTable::kFreeText);
    const auto strings = ParseStringTable(Utf8ToUtf16(ReadFile(folder + "/strings.tsv")));

    // One row a command, its keys in the order the formula table gives them.
    std::vector<std::int32_t> order;
    std::map<std::int32_t, std::vector<std::u16string>> keysOf;
    for (const AcceleratorTable::Line& line : formula.Lines()) {
        if (!keysOf.count(line.command))
            order.push_back(line.command);
        keysOf[line.command].push_back(line.keys);
    }
    std::map<std::u16string, std::int32_t> inText;
    for (const AcceleratorTable::Line& line : text.Lines()) {
        inText[line.keys] = line.command;
        if (!keysOf.count(line.command))
            throw ResourceLibraryError("the text table's command " + std::to_string(line.command) +
                                       " has no key outside text");
    }

    std::string map = std::string(kBegin) + "\n\n";
    map += "| Keys | What they do | In free text |\n|---|---|---|\n";
    for (const std::int32_t command : order) {
        if (!FindCommand(static_cast<WindowCommand>(command)))
            throw ResourceLibraryError("command " + std::to_string(command) +
                                       " is not in the command table");
        const auto prompt = strings.find(command);
        if (prompt == strings.end() || prompt->second.empty())
            throw ResourceLibraryError("command " + std::to_string(command) + " has no prompt");
        // In free text a key does the same, or its character is typed, or
        // (a Control combination the text table lacks) it does nothing.
        std::string keys;
        bool same = true;
        bool typed = true;
        for (const std::u16string& key : keysOf[command]) {
            keys += (keys.empty() ? "" : ", ") + KeyCell(key);
            const auto inTextToo = inText.find(key);
            same = same && inTextToo != inText.end() && inTextToo->second == command;
            typed = typed && IsCharacter(key);
        }
        map += "| " + keys + " | " + Utf16ToUtf8(prompt->second) + " | " +
               (same    ? "the same"
                : typed ? "typed as text"
                        : "nothing") +
               " |\n";
    }
    return map + "\n" + FrameKeyMap(folder) + "\n" + kEnd + "\n";
}

// The README with its key map replaced; empty when it has no markers.
std::string WithKeyMap(const std::string& readme, const std::string& map) {
    const std::size_t begin = readme.find(kBegin);
    const std::size_t end = readme.find(kEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return {};
    std::size_t after = end + std::string(kEnd).size();
    if (after < readme.size() && readme[after] == '\n')
        ++after;
    return readme.substr(0, begin) + map + readme.substr(after);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: gen_key_map <TarquilENG folder> --print | --write FILE | "
                     "--check FILE\n");
        return 2;
    }
    try {
        const std::string map = MakeKeyMap(argv[1]);
        const std::string mode = argv[2];
        if (mode == "--print") {
            std::fputs(map.c_str(), stdout);
            return 0;
        }
        if (argc < 4)
            throw ResourceLibraryError(mode + " needs the README's path");
        const std::string readme = ReadFile(argv[3]);
        const std::string updated = WithKeyMap(readme, map);
        if (updated.empty())
            throw ResourceLibraryError(std::string(argv[3]) + " has no key map markers");
        if (mode == "--check") {
            if (updated == readme)
                return 0;
            std::fprintf(stderr,
                         "%s: the key map differs from the accelerator tables; run "
                         "`cmake --build build --target key_map_readme`\n",
                         argv[3]);
            return 1;
        }
        if (mode == "--write") {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(updated.data());
            if (const std::error_code failed =
                    WriteFileAtomically(argv[3], std::span(bytes, updated.size())))
                throw ResourceLibraryError(std::string(argv[3]) + ": " + failed.message());
            return 0;
        }
        throw ResourceLibraryError("unknown mode " + mode);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_key_map: %s\n", e.what());
        return 2;
    }
}
