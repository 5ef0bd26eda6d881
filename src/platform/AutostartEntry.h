#pragma once
// The file that makes the desktop session start the program when the user
// logs in: an XDG autostart entry, autostart/Tarquil.desktop under the user's
// configuration folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

class AutostartEntry {
public:
    static constexpr const char* kFileName = "Tarquil.desktop";

    // The entry kept in `folder` (the autostart folder itself).
    explicit AutostartEntry(std::filesystem::path folder);

    // The user's entry; nothing when the user has no configuration folder.
    static std::optional<AutostartEntry> ForUser();

    const std::filesystem::path& File() const { return file_; }

    // True when the entry is there and can be read.
    bool Exists() const;
    // Writes an entry that runs `program` with `arguments` (already in the
    // desktop entry's command-line form), creating the folder when needed.
    // The file is replaced whole and at once (WriteFileAtomically). Returns
    // false when it cannot be written.
    bool Write(const std::filesystem::path& program, std::string_view arguments) const;
    // Removes the entry; true when it is gone afterwards.
    bool Remove() const;

private:
    std::filesystem::path file_;
};

// The Exec value of an entry that runs `program` with `arguments`: the program
// path in double quotes with the quoting rule's escapes, '%' doubled, and the
// whole escaped as a desktop entry string value.
std::string DesktopExecValue(std::string_view program, std::string_view arguments);

}  // namespace tq
