#pragma once
// Replacing a file's contents as one step: the new bytes go to a uniquely
// named temporary file in the target's folder, which is synced, renamed over
// the target and the folder synced. Until the rename the old file is
// untouched, so a failure leaves it byte for byte as it was and removes the
// temporary file. The file keeps its permissions; a symbolic link is
// followed and the file it names is replaced, the link staying a link.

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

// Writes `data` as the whole contents of `path`, creating it (permissions as
// a new file gets them) or replacing it. An empty code on success.
std::error_code WriteFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> data,
                                    const AtomicWriteFault& fault = {});

}  // namespace tq
