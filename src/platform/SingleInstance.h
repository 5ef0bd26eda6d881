#pragma once
// One running instance per user: the first start listens on a local socket
// in a folder only the user can enter; a later start connects to it, hands
// over the path of the document it was asked to open, and ends. Both ends
// check that the other runs as the same user. Connections that send nothing
// cannot crowd a hand-over out: the oldest unfinished one makes way for a
// new one, and a later start waits for room in a full queue rather than take
// a running instance for none.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// Where the socket lives: the first of these that is private to the user
// and leaves room for the socket's name in a socket address:
// $XDG_RUNTIME_DIR when set to an absolute path; Tarquil-<uid> in the
// temporary folder, which another user may have made first; "instance" in
// the program's folder of the user's state folder. Those two are made when
// missing. Nothing when none will do.
std::optional<std::filesystem::path> InstanceFolder(const UserIds& ids);

class SingleInstance {
public:
    enum class Role : std::uint8_t {
        kFirst,   // listening; paths handed over reach the receiver
        kSecond,  // connected to the first, whose user was checked
        kAlone,   // no private folder or no socket: runs without the service
        // An instance listens but took no connection in time: a start must
        // neither listen beside it nor run alone.
        kUnanswered,
    };
    // A connection's bytes are taken for this long at most.
    static constexpr std::chrono::milliseconds kReadLimit{3000};
    // A start waits this long for a running instance to take its connection.
    static constexpr std::chrono::milliseconds kConnectLimit{10000};
    // Connections being read at once; a new one closes the oldest.
    static constexpr int kMaxConnections = 32;
    static constexpr char kSocketName[] = "Tarquil_Present";
    // The longest path a socket address holds, its NUL aside.
    static constexpr std::size_t kMaxSocketPathBytes = 107;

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
    // time or size limit reached, room made for a newer one.
    int RefusedCount() const { return refused_; }

    // Tests change the time a silent peer is given, and the time a start
    // waits for a running instance.
    void SetReadLimit(std::chrono::milliseconds limit) { readLimit_ = limit; }
    void SetConnectLimit(std::chrono::milliseconds limit) { connectLimit_ = limit; }

    // The second instance's hand-over; returns once the bytes are written.
    // False when the first instance was not the same user or the write
    // failed.
    bool Send(std::u16string_view absolutePath);

    std::filesystem::path SocketPath() const;

private:
    struct Connection;
    // A descriptor closed with its holder.
    class Descriptor {
    public:
        Descriptor() = default;
        explicit Descriptor(int fd) : fd_(fd) {}
        ~Descriptor();
        Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
        Descriptor& operator=(Descriptor&& other) noexcept;
        int Get() const { return fd_; }

    private:
        int fd_ = -1;
    };

    void Accept();
    void Read(Connection& connection);
    void Finish(Connection& connection);
    bool Listen();

    std::optional<std::filesystem::path> folder_;
    std::shared_ptr<const UserIds> ids_;
    Role role_ = Role::kAlone;
    Receiver receiver_;
    std::chrono::milliseconds readLimit_ = kReadLimit;
    std::chrono::milliseconds connectLimit_ = kConnectLimit;
    int refused_ = 0;
    // Connections being read, the oldest first.
    std::list<std::shared_ptr<Connection>> open_;
    std::unique_ptr<QLocalServer> server_;
    // The second instance's connection to the first.
    Descriptor client_;
};

}  // namespace tq
