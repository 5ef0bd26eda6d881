#pragma once
// The folders a side bar lists, merged in this order: the user's data
// folder of that kind (the settings' tasks or values folder), whose files
// take the place of shipped ones, then the install folder's.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tq {

class CSettings;

enum class BarFolder : std::uint8_t { kTasks, kValues };

std::vector<std::filesystem::path> BarFolders(const CSettings& settings, BarFolder kind);

}  // namespace tq
