#pragma once
// Where things are on the desktop system: the running program's own file and
// data, the user's configuration, data and state folders and the user's documents folder.

#include <filesystem>
#include <optional>

namespace tq {

// The full path of the running executable, found once; empty when it cannot
// be found.
std::filesystem::path ProgramFile();

// The folder of the running executable; the working folder when the
// executable cannot be found.
std::filesystem::path ProgramFolder();

// The folder of the program's read-only data, the resource library first:
// the program's own folder when the library is there (the build tree), else
// ../share/tarquil beside it (installed).
std::filesystem::path InstallFolder();

// $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config; nothing
// when neither can be had.
std::optional<std::filesystem::path> UserConfigFolder();

// $XDG_DATA_HOME when set to an absolute path, else $HOME/.local/share;
// nothing when neither can be had.
std::optional<std::filesystem::path> UserDataFolder();

// The program's own folder of the user's data, UserDataFolder()/Tarquil,
// where the user's and downloaded data files take the place of shipped ones;
// nothing without a data folder.
std::optional<std::filesystem::path> UserProgramDataFolder();
// $XDG_STATE_HOME when set to an absolute path, else $HOME/.local/state;
// nothing when neither can be had.
std::optional<std::filesystem::path> UserStateFolder();

// The user's documents folder when it exists as a folder; nothing otherwise.
std::optional<std::filesystem::path> DocumentsFolder();

// The user's home folder: where file dialogs start without a documents folder.
std::filesystem::path HomeFolder();

}  // namespace tq
