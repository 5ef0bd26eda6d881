#pragma once
// Replacing a file's contents as one step: the new bytes go to a uniquely
// named temporary file in the target's folder, which is synced, renamed over
// the target and the folder synced. Until the rename the old file is
// untouched, so a failure leaves it byte for byte as it was and removes the
// temporary file. The file keeps its permissions; a symbolic link is
// followed and the file it names is replaced, the link staying a link, as
// far as the kernel's rule for sticky world-writable folders lets a link
// there be followed (LinkMayBeFollowed); through a dangling link in such a
// folder no file is made. Each replacement first removes the temporaries
// that earlier replacements of the same file left when they were killed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

namespace tq {

// The steps of a replacement, in order.
enum class AtomicWriteStep : std::uint8_t {
    CreateTemporary,
    Write,
    SyncFile,
    Rename,
    // After the rename: a failure is reported, the new contents in place.
    SyncFolder,
};

// For tests: true makes the step fail as the system would (EIO).
using AtomicWriteFault = std::function<bool(AtomicWriteStep)>;

// Whether a symbolic link owned by `linkOwner` in a folder of `folderMode`
// owned by `folderOwner` may be followed by `user`: outside a sticky
// world-writable folder always, inside one only when the link is the user's
// or the folder owner's, as the kernel's protected_symlinks has it.
bool LinkMayBeFollowed(std::uint32_t folderMode, std::uint32_t folderOwner, std::uint32_t linkOwner,
                       std::uint32_t user);

// Writes `data` as the whole contents of `path`, creating it (permissions as
// a new file gets them) or replacing it. An empty code on success; a link
// that may not be followed gives "permission denied" and changes nothing.
std::error_code WriteFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> data,
                                    const AtomicWriteFault& fault = {});

}  // namespace tq
