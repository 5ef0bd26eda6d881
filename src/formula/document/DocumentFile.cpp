#include "formula/document/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// The whole file; nothing when it cannot be read or is no regular file (a
// pipe or a device would block or never end).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    const int fd = file.fd;
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

}  // namespace

std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make) {
    const auto bytes = ReadWholeFile(path);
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
