#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace tq {

namespace {

namespace fs = std::filesystem;

// Enough hops for any link chain a user makes; a loop fails as open would.
constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 16;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// A sticky folder that everybody may write: /tmp and its like, where
// another user may have put a link in the user's way.
bool IsSharedFolder(std::uint32_t mode) {
    return (mode & S_ISVTX) != 0 && (mode & S_IWOTH) != 0;
}

// The file a path names, through any chain of symbolic links (a dangling
// link names the file it would point to). A link in a shared folder is
// followed only where the kernel would follow it, and never to a file that
// does not exist yet: the save would create it wherever the link's owner
// chose.
fs::path FollowLinks(fs::path path, std::error_code& ec) {
    const auto refused = [&ec] {
        ec = std::make_error_code(std::errc::permission_denied);
        return fs::path();
    };
    bool shared = false;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0)
            return shared && errno == ENOENT ? refused() : path;
        if (!S_ISLNK(link.st_mode))
            return path;
        const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
        struct stat folder {};
        if (::stat(parent.c_str(), &folder) != 0) {
            ec = LastError();
            return {};
        }
        if (IsSharedFolder(folder.st_mode)) {
            if (!LinkMayBeFollowed(folder.st_mode, folder.st_uid, link.st_uid, ::geteuid()))
                return refused();
            shared = true;
        }
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            return {};
        path = target.is_absolute() ? target : parent / target;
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
    int Release() { return std::exchange(fd_, -1); }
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

// The temporaries of a file are named "." + its name + kTemporaryInfix +
// decimal digits.
constexpr std::string_view kTemporaryInfix = ".tmp-";

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + std::string(kTemporaryInfix);
}

bool IsTemporaryOf(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return false;
    name.remove_prefix(prefix.size());
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes what earlier replacements of the target left when they were
// killed: files of its temporaries' names that are regular, the user's, and
// not locked, which a replacement under way holds its temporary.
void RemoveLeftTemporaries(const fs::path& folder, const fs::path& target) {
    const std::string prefix = TemporaryPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const fs::path& candidate = entry->path();
        if (!IsTemporaryOf(candidate.filename().string(), prefix))
            continue;
        FileDescriptor fd(
            ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file checked, not one put in its place since.
        struct stat now {};
        if (::lstat(candidate.c_str(), &now) == 0 && now.st_dev == status.st_dev &&
            now.st_ino == status.st_ino)
            ::unlink(candidate.c_str());
    }
}

}  // namespace

bool LinkMayBeFollowed(std::uint32_t folderMode, std::uint32_t folderOwner, std::uint32_t linkOwner,
                       std::uint32_t user) {
    return !IsSharedFolder(folderMode) || linkOwner == user || linkOwner == folderOwner;
}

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
    RemoveLeftTemporaries(folder, target);

    // A name of our own in the target's folder, created exclusively; a new
    // file's mode is the one the process's umask gives.
    std::random_device random;
    std::optional<TemporaryFile> temporary;
    FileDescriptor fd;
    if (failing(AtomicWriteStep::CreateTemporary))
        return injected;
    // Locked while it is written, so that another save's clean-up leaves it;
    // one removed between its creation and the lock is given up for another.
    for (int attempt = 0; attempt < kNameAttempts && fd.Get() < 0; ++attempt) {
        fs::path candidate = folder / (TemporaryPrefix(target) + std::to_string(random()) +
                                       std::to_string(random()));
        FileDescriptor opened(
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (opened.Get() < 0) {
            if (errno != EEXIST)
                return LastError();
            continue;
        }
        TemporaryFile made(candidate);
        struct stat mine {};
        struct stat named {};
        if (::flock(opened.Get(), LOCK_EX) != 0)
            return LastError();
        if (::fstat(opened.Get(), &mine) != 0 || ::lstat(candidate.c_str(), &named) != 0 ||
            mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
            made.Keep();  // the name is no longer ours to remove
            continue;
        }
        made.Keep();
        fd.Reset(opened.Release());
        temporary.emplace(std::move(candidate));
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
    if (::fsync(fd.Get()) != 0)
        return LastError();

    // Renamed while still locked: closing first would let a clean-up take it.
    if (failing(AtomicWriteStep::Rename))
        return injected;
    if (::rename(temporary->Path().c_str(), target.c_str()) != 0)
        return LastError();
    temporary->Keep();
    if (fd.Close() != 0)
        return LastError();

    if (failing(AtomicWriteStep::SyncFolder))
        return injected;
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot sync a folder; the rename stands there anyway.
    if (directory.Get() < 0 || (::fsync(directory.Get()) != 0 && errno != EINVAL))
        return LastError();
    return {};
}

}  // namespace tq
