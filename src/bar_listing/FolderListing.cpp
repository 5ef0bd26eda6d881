#include "bar_listing/FolderListing.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "text/StringHelpers.h"

namespace tq {

namespace {

namespace fs = std::filesystem;

enum class EntryKind : std::uint8_t { kFolder, kRegularFile };

// The name as shown, or nothing for a name the bars leave out.
bool ShownName(const fs::path& entry, std::u16string& shown) {
    const std::string name = entry.filename().string();
    if (name.empty() || name.front() == '.')
        return false;
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    shown = Utf8ToUtf16(name);
    // A name that is not UTF-8 does not come back the same.
    return Utf16ToUtf8(shown) == name;
}

// Calls `take` for each entry of the folder of that kind; an entry or a
// folder that cannot be read is skipped.
template <typename Take>
void ForEachEntry(const fs::path& folder, EntryKind kind, Take take) {
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::u16string name;
        if (!ShownName(it->path(), name))
            continue;
        // Follows links; a link that loops or leads nowhere is neither.
        std::error_code statError;
        const fs::file_status status = fs::status(it->path(), statError);
        if (statError)
            continue;
        const bool wanted =
            kind == EntryKind::kFolder ? fs::is_directory(status) : fs::is_regular_file(status);
        if (wanted)
            take(std::move(name), it->path());
    }
}

}  // namespace

std::map<std::u16string, std::vector<fs::path>> ListSubfolders(
    const std::vector<fs::path>& folders) {
    std::map<std::u16string, std::vector<fs::path>> found;
    for (const fs::path& folder : folders)
        ForEachEntry(folder, EntryKind::kFolder, [&](std::u16string name, const fs::path& path) {
            found[std::move(name)].push_back(path);
        });
    return found;
}

std::map<std::u16string, fs::path> ListRegularFiles(const std::vector<fs::path>& folders) {
    std::map<std::u16string, fs::path> found;
    for (const fs::path& folder : folders)
        ForEachEntry(folder, EntryKind::kRegularFile,
                     [&](std::u16string name, const fs::path& path) {
                         found.try_emplace(std::move(name), path);
                     });
    return found;
}

std::u16string PathText(const fs::path& path) {
    return Utf8ToUtf16(path.string());
}

}  // namespace tq
