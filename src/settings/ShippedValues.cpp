/*
 * Resolves include-file entries to paths and puts the shipped documents at the front of an include
 * list. An entry with the shipped prefix is looked up in the user's values folder, then the
 * install folder; any other entry is itself the path. Registration stores names, so the folder is
 * chosen at each lookup.
 */
#include "settings/ShippedValues.h"

#include <array>

#include "platform/SystemFolders.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

// SI first: the prefixed, customary and temperature units and the constants
// are defined from its units.
constexpr std::array<std::u16string_view, 7> kDocuments = {
    u"Units/SI.tqx",
    u"Units/Prefixed.tqx",
    u"Units/Data.tqx",
    u"Units/Customary.tqx",
    u"Units/Temperature.tqx",
    u"Constants/Physical.tqx",
    u"Mathematics/Functions.tqx",
};

// The place below the values folder that a shipped name states, when it
// stays inside the folder.
std::optional<std::filesystem::path> PlaceInFolder(std::u16string_view entry) {
    // The caller has checked the prefix; substr would throw on an entry shorter than it.
    const std::filesystem::path place(Utf16ToUtf8(entry.substr(kShippedValuesPrefix.size())));
    // Joining an absolute path with operator/ would discard the values folder.
    if (place.empty() || place.has_root_path())
        return std::nullopt;
    for (const auto& element : place)
        if (element == ".." || element == ".")
            return std::nullopt;
    return place;
}

bool IsRegularFile(const std::filesystem::path& file) {
    // The error_code overload makes a failed query count as no file instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

}  // namespace

std::span<const std::u16string_view> ShippedValuesDocuments() {
    return kDocuments;
}

bool IsShippedValuesName(std::u16string_view entry) {
    return entry.starts_with(kShippedValuesPrefix);
}

std::optional<std::filesystem::path> IncludeFilePath(
    std::u16string_view entry, const std::filesystem::path& installValues,
    const std::optional<std::filesystem::path>& userValues) {
    if (!IsShippedValuesName(entry))
        return std::filesystem::path(Utf16ToUtf8(entry));
    const auto place = PlaceInFolder(entry);
    if (!place)
        return std::nullopt;
    if (userValues) {
        std::filesystem::path own = *userValues / *place;
        if (IsRegularFile(own))
            return own;
    }
    // Returned without a check that the file exists.
    return installValues / *place;
}

std::optional<std::filesystem::path> UserValuesFolder() {
    auto folder = UserProgramDataFolder();
    if (!folder)
        return std::nullopt;
    return *folder / "values";
}

void RegisterShippedValues(std::vector<std::u16string>& files, std::vector<std::int32_t>& used) {
    // Pads missing flags with 1 and drops extra ones before the insertion, so old flags keep their
    // files: 3 files with flags {0} give {0, 1, 1}, then seven 1s go in front.
    used.resize(files.size(), 1);
    std::vector<std::u16string> names;
    for (std::u16string_view document : kDocuments)
        names.push_back(std::u16string(kShippedValuesPrefix) + std::u16string(document));
    files.insert(files.begin(), names.begin(), names.end());
    used.insert(used.begin(), names.size(), 1);
}

}  // namespace tq
