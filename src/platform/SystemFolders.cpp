/*
 * Finds the places the program and its user keep files from the /proc link of the running process,
 * environment variables and Qt. The program's folder is derived from its file, and the install
 * folder from that folder in turn. Nothing here creates a folder, and the environment is read anew
 * on every call.
 */
#include "platform/SystemFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>

#include "platform/ResourceLibrary.h"

namespace tq {

// The lambda runs on the first call only and its result stays for the life of the process, a
// failure included: an unreadable link becomes an empty path, not an exception.
std::filesystem::path ProgramFile() {
    static const std::filesystem::path file = [] {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path() : exe;
    }();
    return file;
}

std::filesystem::path ProgramFolder() {
    const std::filesystem::path file = ProgramFile();
    return file.empty() ? std::filesystem::current_path() : file.parent_path();
}

std::filesystem::path InstallFolder() {
    const std::filesystem::path program = ProgramFolder();
    std::error_code error;
    if (std::filesystem::exists(program / ResourceLibrary::kFileName, error))
        return program;
    // With the program in /usr/bin and no library beside it, this gives /usr/share/tarquil,
    // without checking that the folder exists.
    return (program.parent_path() / "share" / "tarquil").lexically_normal();
}

std::optional<std::filesystem::path> UserConfigFolder() {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    return std::nullopt;
}

std::optional<std::filesystem::path> UserDataFolder() {
    // An unset, empty or relative value, such as data/x, fails this test, and HOME decides
    // instead.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

std::optional<std::filesystem::path> UserProgramDataFolder() {
    auto folder = UserDataFolder();
    if (!folder)
        return std::nullopt;
    return *folder / "Tarquil";
}

std::optional<std::filesystem::path> UserStateFolder() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state";
    return std::nullopt;
}

std::optional<std::filesystem::path> DocumentsFolder() {
    QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (location.isEmpty())
        return std::nullopt;
    std::filesystem::path folder(location.toStdString());
    std::error_code ec;
    // Qt may name a folder that does not exist; with the error code, a failed check counts as no
    // folder instead of throwing.
    if (!std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    return folder;
}

std::filesystem::path HomeFolder() {
    return std::filesystem::path(QDir::homePath().toStdString());
}

}  // namespace tq
