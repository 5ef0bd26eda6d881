#pragma once
// One running instance per user: the first start listens on a local socket
// in a folder only the user can enter; a later start connects to it, hands
// over the path of the document it was asked to open, and ends. Both ends
// check that the other runs as the same user.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLocalServer;
class QLocalSocket;

namespace tq {

// Who we are and who is at the other end of a connected local socket; tests
// give other answers.
class UserIds {
public:
    virtual ~UserIds() = default;
    virtual uid_t Own() const;
    // Nothing when the system does not say.
    virtual std::optional<uid_t> PeerOf(int socketDescriptor) const;
};

// A folder that exists, is no symbolic link, belongs to `owner` and is open
// to no one else.
bool IsPrivateFolder(const std::filesystem::path& folder, uid_t owner);

// Where the socket lives: $XDG_RUNTIME_DIR when set to an absolute path, else
// Tarquil-<uid> in the temporary folder, made when missing. Nothing when that
// folder is not private to the user.
std::optional<std::filesystem::path> InstanceFolder(const UserIds& ids);

class SingleInstance {
public:
    enum class Role : std::uint8_t {
        kFirst,   // listening; paths handed over reach the receiver
        kSecond,  // connected to the first, whose user was checked
        kAlone,   // no private folder or no socket: runs without the service
    };
    // A connection's bytes are taken for this long at most.
    static constexpr std::chrono::milliseconds kReadLimit{3000};
    // Connections being read at once; more are closed unread.
    static constexpr int kMaxConnections = 32;
    static constexpr char kSocketName[] = "Tarquil_Present";

    using Receiver = std::function<void(std::u16string absolutePath)>;

    // `folder` as InstanceFolder gives it; nothing makes the instance alone.
    SingleInstance(std::optional<std::filesystem::path> folder,
                   std::shared_ptr<const UserIds> ids = std::make_shared<UserIds>());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Under the lock file beside the socket, so that of two starts at once
    // one listens and the other connects: connects to a running instance,
    // else removes a socket left by one that died and listens.
    Role Claim();
    Role GetRole() const { return role_; }

    // The first instance's valid hand-overs, on the thread of the event loop.
    void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    // Connections closed without a path: a wrong user, a refused message, a
    // time or size limit reached.
    int RefusedCount() const { return refused_; }

    // Tests shorten the time a silent peer is given.
    void SetReadLimit(std::chrono::milliseconds limit) { readLimit_ = limit; }

    // The second instance's hand-over; returns once the bytes are written.
    // False when the first instance was not the same user or the write
    // failed.
    bool Send(std::u16string_view absolutePath);

    std::filesystem::path SocketPath() const;

private:
    struct Connection;
    void Accept();
    void Read(Connection& connection);
    void Finish(Connection& connection);
    bool Listen();

    std::optional<std::filesystem::path> folder_;
    std::shared_ptr<const UserIds> ids_;
    Role role_ = Role::kAlone;
    Receiver receiver_;
    std::chrono::milliseconds readLimit_ = kReadLimit;
    int refused_ = 0;
    int open_ = 0;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QLocalSocket> client_;
};

}  // namespace tq
