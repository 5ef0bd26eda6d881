#pragma once
// What the side bars see of their data folders: the sub-folders and the
// regular files of one or more folders, merged by name, in the UTF-16
// code-unit order of the names, so that every listing is the same on every
// machine. Hidden names (a leading "."), names that are not UTF-8 or hold
// control characters, and whatever cannot be listed are left out; nothing
// is opened.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tq {

// Per name, the folders of that name below each folder given, in the order
// of the folders given.
std::map<std::u16string, std::vector<std::filesystem::path>> ListSubfolders(
    const std::vector<std::filesystem::path>& folders);

// Per name, the regular file of that name below the first folder given that
// holds one: an earlier folder's file takes a later one's place.
std::map<std::u16string, std::filesystem::path> ListRegularFiles(
    const std::vector<std::filesystem::path>& folders);

// The path as the rest of the program names files.
std::u16string PathText(const std::filesystem::path& path);

}  // namespace tq
