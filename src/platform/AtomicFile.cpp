#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>

namespace tq {

namespace {

namespace fs = std::filesystem;

// Enough hops for any link chain a user makes; a loop fails as open would.
constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 16;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// The file a path names, through any chain of symbolic links (a dangling
// link names the file it would point to).
fs::path FollowLinks(fs::path path, std::error_code& ec) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return path;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            return {};
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
}

// Closes the descriptor it holds when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now; the close's own failure is the caller's to see.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Removes the temporary file unless it became the target.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!kept_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const fs::path& Path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    fs::path path_;
    bool kept_ = false;
};

}  // namespace

std::error_code WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> data,
                                    const AtomicWriteFault& fault) {
    const auto failing = [&](AtomicWriteStep step) { return fault && fault(step); };
    const std::error_code injected(EIO, std::generic_category());

    std::error_code ec;
    const fs::path target = FollowLinks(path, ec);
    if (ec)
        return ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;

    // A name of our own in the target's folder, created exclusively; a new
    // file's mode is the one the process's umask gives.
    std::random_device random;
    std::optional<TemporaryFile> temporary;
    FileDescriptor fd;
    if (failing(AtomicWriteStep::CreateTemporary))
        return injected;
    for (int attempt = 0; attempt < kNameAttempts && fd.Get() < 0; ++attempt) {
        fs::path candidate = folder / ("." + target.filename().string() + ".tmp-" +
                                       std::to_string(random()) + std::to_string(random()));
        const int opened = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (opened >= 0) {
            fd.Reset(opened);
            temporary.emplace(std::move(candidate));
        } else if (errno != EEXIST) {
            return LastError();
        }
    }
    if (fd.Get() < 0)
        return std::make_error_code(std::errc::file_exists);
    if (replacing && ::fchmod(fd.Get(), old.st_mode & 07777) != 0)
        return LastError();

    if (failing(AtomicWriteStep::Write))
        return injected;
    for (std::size_t written = 0; written < data.size();) {
        const ssize_t n = ::write(fd.Get(), data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        written += static_cast<std::size_t>(n);
    }
    if (failing(AtomicWriteStep::SyncFile))
        return injected;
    if (::fsync(fd.Get()) != 0 || fd.Close() != 0)
        return LastError();

    if (failing(AtomicWriteStep::Rename))
        return injected;
    if (::rename(temporary->Path().c_str(), target.c_str()) != 0)
        return LastError();
    temporary->Keep();

    if (failing(AtomicWriteStep::SyncFolder))
        return injected;
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder; the rename stands there anyway.
    if (directory.Get() < 0 || (::fsync(directory.Get()) != 0 && errno != EINVAL))
        return LastError();
    return {};
}

}  // namespace tq
