#pragma once
// The start-up steps that come before anything asks for a text or an option:
// the resource library is loaded once and kept for the life of the process,
// and the options profile is selected.

#include <filesystem>

namespace tq {

// The text start-up shows when the resource library cannot be loaded; the
// program holds it itself since the library is what failed.
inline constexpr char16_t kResourceFileError[] = u"Resource file error!";

// Loads `programFolder`/TarquilENG.rcc as the application's library and selects
// `profileFile` as the application's profile. Returns false, and changes
// nothing, when the library is missing or damaged: the caller then shows
// kResourceFileError and stops.
bool StartApplicationServices(const std::filesystem::path& programFolder,
                              const std::filesystem::path& profileFile);

}  // namespace tq
