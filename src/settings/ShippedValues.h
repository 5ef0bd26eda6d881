#pragma once
// The values documents the program ships in its install folder's "values":
// the order in which a first start registers them as include files, the name
// under which the include list keeps each (so that the entry survives a move
// of the install folder and a later version's files reach existing users),
// and the file such a name is read from: a file of the same name in the
// user's values folder takes the shipped one's place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// An include-list entry with this prefix names a document of the values
// folder by its place there, e.g. "values:Units/SI.tqx".
inline constexpr std::u16string_view kShippedValuesPrefix = u"values:";

// The shipped documents, relative to the values folder, in the order they
// are registered: each may use the names the ones before it define.
std::span<const std::u16string_view> ShippedValuesDocuments();

// True for an entry that names a document of the values folder.
bool IsShippedValuesName(std::u16string_view entry);

// The file an include-list entry is read from. A shipped name: the user's
// values folder's file of that place when it is a regular file, else the
// install folder's `installValues` one; a name that leaves the folder ("..",
// absolute) gives nothing. Any other entry is the path it states.
std::optional<std::filesystem::path> IncludeFilePath(
    std::u16string_view entry, const std::filesystem::path& installValues,
    const std::optional<std::filesystem::path>& userValues);

// The user's values folder: that of UserProgramDataFolder.
std::optional<std::filesystem::path> UserValuesFolder();

// A first start's include list: the shipped documents in order, in use,
// before whatever the lists hold.
void RegisterShippedValues(std::vector<std::u16string>& files, std::vector<std::int32_t>& used);

}  // namespace tq
