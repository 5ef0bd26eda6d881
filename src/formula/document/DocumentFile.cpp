#include "formula/document/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// The whole file; nothing, with the reason, when it cannot be read. The kind
// is checked on the opened descriptor, so that a path swapped after a check
// cannot bring in a pipe or a device, which would block or never end; a pipe
// opens without waiting for a writer. The size the file claims is only a
// first guess: the read stops one byte past the limit whatever it said.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       DocumentReadFailure& failure) {
    const auto systemError = [&failure](int code) {
        failure.system = std::error_code(code != 0 ? code : EIO, std::generic_category());
        return std::nullopt;
    };
    const auto tooLarge = [&failure] {
        failure.tooLarge = true;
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
    if (static_cast<std::uint64_t>(status.st_size) > kLargestDocumentFile)
        return tooLarge();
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
        if (bytes.size() + static_cast<std::size_t>(got) > kLargestDocumentFile)
            return tooLarge();
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

}  // namespace

std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make, DocumentReadFailure* failure,
    FormulaBuilding building) {
    DocumentReadFailure unused;
    DocumentReadFailure& why = failure ? *failure : unused;
    try {
        const auto bytes = ReadWholeFile(path, why);
        if (!bytes)
            return std::nullopt;
        return ReadDocument(*bytes, make, building);
    } catch (const std::bad_alloc&) {
        why.system = std::make_error_code(std::errc::not_enough_memory);
        return std::nullopt;
    } catch (const std::length_error&) {
        why.system = std::make_error_code(std::errc::not_enough_memory);
        return std::nullopt;
    } catch (const std::exception&) {
        // A malformed archive, or no key left.
        return std::nullopt;
    }
}

}  // namespace tq
