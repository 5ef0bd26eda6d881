#include "formula/document/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>

#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// The whole file; nothing, with the reason, when it cannot be read. The kind
// is checked on the opened descriptor, so that a path swapped after a check
// cannot bring in a pipe or a device, which would block or never end; a pipe
// opens without waiting for a writer.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       DocumentReadFailure& failure) {
    const auto systemError = [&failure](int code) {
        failure.system = std::error_code(code != 0 ? code : EIO, std::generic_category());
        return std::nullopt;
    };
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return systemError(errno);
    const std::unique_ptr<const int, void (*)(const int*)> closer(
        &descriptor, [](const int* d) { ::close(*d); });
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return systemError(errno);
    if (!S_ISREG(status.st_mode)) {
        failure.notRegularFile = true;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

}  // namespace

std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make, DocumentReadFailure* failure) {
    DocumentReadFailure unused;
    const auto bytes = ReadWholeFile(path, failure ? *failure : unused);
    if (!bytes)
        return std::nullopt;
    try {
        return ReadDocument(*bytes, make);
    } catch (const std::exception&) {
        // A malformed archive, no key left, no memory for what it claims.
        return std::nullopt;
    }
}

}  // namespace tq
