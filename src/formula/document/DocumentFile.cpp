#include "formula/document/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

constexpr std::size_t kReadBytes = 65536;

// A file's bytes, read in place: the room past them is never cleared.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;

    void Grow(std::size_t larger) {
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(larger);
        std::copy_n(data.get(), size, grown.get());
        data = std::move(grown);
        capacity = larger;
    }
};

// The whole file; nothing, with the reason, when it cannot be read. The kind
// is checked on the opened descriptor, so that a path swapped after a check
// cannot bring in a pipe or a device, which would block or never end; a pipe
// opens without waiting for a writer. The size the file claims is only a
// first guess: the read stops one byte past the limit whatever it said.
std::optional<FileBytes> ReadWholeFile(const std::filesystem::path& path,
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
    // Room for a read past what the file claims, so that its end is met
    // without growing it; every read asks for at least kReadBytes, as files
    // of the system (which read in fixed units) need.
    FileBytes bytes;
    bytes.Grow(static_cast<std::size_t>(status.st_size) + kReadBytes);
    for (;;) {
        if (bytes.capacity - bytes.size < kReadBytes)
            bytes.Grow(std::min<std::size_t>(std::max(2 * bytes.capacity, bytes.size + kReadBytes),
                                             kLargestDocumentFile + kReadBytes));
        const ssize_t got =
            ::read(descriptor, bytes.data.get() + bytes.size, bytes.capacity - bytes.size);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        bytes.size += static_cast<std::size_t>(got);
        if (bytes.size > kLargestDocumentFile)
            return tooLarge();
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
        return ReadDocument({bytes->data.get(), bytes->size}, make, building);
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
