/*
 * Lets one process per user listen on a local socket while later ones hand it a path and stop.
 * Claim, under a file lock, tries to connect first and starts listening only when nobody answers;
 * its result decides whether this process receives or calls Send. On the listening side, Accept
 * checks who is calling and sets up a Connection, Read feeds its bytes to a HandoverReader, and
 * Finish closes it and passes a decoded path to the receiver. Both sides compare the peer's user
 * id with their own before they exchange a path.
 */
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "platform/HandoverMessage.h"
#include "platform/HandoverReader.h"
#include "platform/SystemFolders.h"

namespace tq {

namespace {

QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The lock beside the socket, held from the attempt to connect to the end of
// listening.
class FolderLock {
public:
    // O_NOFOLLOW makes the open fail on a symbolic link instead of locking or creating a file
    // elsewhere, and O_CLOEXEC keeps the descriptor, and so the lock, out of programs started
    // later.
    explicit FolderLock(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);  // also releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// Made when missing; then whatever stands there is checked, whoever made it.
std::optional<std::filesystem::path> PrivateFolderMade(const std::filesystem::path& folder,
                                                       uid_t owner) {
    ::mkdir(folder.c_str(), 0700);
    // The result of mkdir is ignored because an existing folder is the usual case; this check
    // alone decides.
    if (!IsPrivateFolder(folder, owner))
        return std::nullopt;
    return folder;
}

bool HoldsSocket(const std::filesystem::path& folder) {
    // Socket addresses have a small fixed size, so a folder whose full socket path is too long is
    // passed over early.
    return (folder / SingleInstance::kSocketName).native().size() <=
           SingleInstance::kMaxSocketPathBytes;
}

enum class Reached : std::uint8_t {
    kListener,     // connected
    kNoListener,   // no socket there
    kLeftBehind,   // a socket no one listens on
    kFullQueue,    // one listens, but its queue stayed full
    kUnreachable,  // anything else
};

// Connects to the socket at `path`, waiting up to `limit` for room in the
// listener's queue.
Reached ConnectWithin(const std::filesystem::path& path, std::chrono::milliseconds limit,
                      int& connected) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too: the copy below takes one byte more than the path's length, for the
    // terminating null.
    if (path.native().size() >= sizeof address.sun_path)
        return Reached::kUnreachable;
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Reached::kUnreachable;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Reached reached = Reached::kUnreachable;
    for (;;) {
        // Worked out anew each round against a fixed deadline, so repeated interruptions cannot
        // stretch the wait beyond the limit.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        // A zero timeout would mean none at all.
        if (left.count() <= 0) {
            reached = Reached::kFullQueue;
            break;
        }
        // A blocking connect to a full queue waits this long for room.
        timeval wait{};
        // Splits microseconds into the two fields: 1500000 becomes 1 second and 500000
        // microseconds.
        wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000);
        wait.tv_usec = static_cast<suseconds_t>(left.count() % 1'000'000);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // The descriptor now belongs to the caller; the other ways out of the loop close it
            // below.
            connected = fd;
            return Reached::kListener;
        }
        // EAGAIN means the send timeout ran out with the queue still full. The next round normally
        // finds no time left and reports kFullQueue.
        if (errno == EINTR || errno == EAGAIN)
            continue;
        // Read before the close below, which could overwrite errno.
        reached = errno == ENOENT         ? Reached::kNoListener
                  : errno == ECONNREFUSED ? Reached::kLeftBehind
                                          : Reached::kUnreachable;
        break;
    }
    ::close(fd);
    return reached;
}

}  // namespace

SingleInstance::Descriptor::~Descriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

SingleInstance::Descriptor& SingleInstance::Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        // Emptying the source leaves one owner, so the descriptor is closed once.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

uid_t UserIds::Own() const {
    return ::geteuid();
}

std::optional<uid_t> UserIds::PeerOf(int socketDescriptor) const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The size check rejects an answer that did not fill the whole structure, whose user id could
    // not be relied on.
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool IsPrivateFolder(const std::filesystem::path& folder, uid_t owner) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return false;
    // lstat does not follow links, so a link to a folder fails S_ISDIR. The mask picks the group
    // and other bits: mode 0700 passes, 0750 leaves 0050 and is refused.
    return S_ISDIR(status.st_mode) && status.st_uid == owner && (status.st_mode & 077) == 0;
}

// Tries the runtime folder, then a per-user name in the temporary folder, then one under the
// user's state folder, and takes the first that is short enough and private. Every process of a
// user must come to the same folder, or they would not find each other's socket, so the order
// matters.
std::optional<std::filesystem::path> InstanceFolder(const UserIds& ids) {
    const uid_t owner = ids.Own();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        const std::filesystem::path folder = runtime;
        if (HoldsSocket(folder) && IsPrivateFolder(folder, owner))
            return folder;
    }
    // Anyone can make this name first: it is taken only when it is the
    // user's own.
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (!error) {
        const std::filesystem::path folder = temporary / ("Tarquil-" + std::to_string(owner));
        if (HoldsSocket(folder))
            if (auto made = PrivateFolderMade(folder, owner))
                return made;
    }
    if (const std::optional<std::filesystem::path> state = UserStateFolder()) {
        const std::filesystem::path program = *state / "Tarquil";
        const std::filesystem::path folder = program / "instance";
        if (HoldsSocket(folder)) {
            std::filesystem::create_directories(program, error);
            if (auto made = PrivateFolderMade(folder, owner))
                return made;
        }
    }
    return std::nullopt;
}

// Shared between open_ and the handlers of its socket, which may still fire after it has left the
// list. `closed` makes those late calls do nothing.
struct SingleInstance::Connection {
    QLocalSocket* socket = nullptr;
    HandoverReader reader;
    bool closed = false;
};

SingleInstance::SingleInstance(std::optional<std::filesystem::path> folder,
                               std::shared_ptr<const UserIds> ids)
    : folder_(std::move(folder)), ids_(std::move(ids)) {}

SingleInstance::~SingleInstance() {
    if (server_) {
        // Sockets closing with the server report nothing more.
        for (QLocalSocket* socket : server_->findChildren<QLocalSocket*>())
            socket->disconnect();
        server_->close();
    }
}

std::filesystem::path SingleInstance::SocketPath() const {
    return folder_ ? *folder_ / kSocketName : std::filesystem::path();
}

SingleInstance::Role SingleInstance::Claim() {
    // The role until something better is known: a missing folder, a failed lock, an unreachable
    // socket or a failed listen leaves it in place.
    role_ = Role::kAlone;
    if (!folder_)
        return role_;
    // Held until the function returns. Without it, two processes starting together could both find
    // no listener, and one could remove the socket the other had just made.
    const FolderLock lock(*folder_ / (std::string(kSocketName) + ".lock"));
    if (!lock.Held())
        return role_;
    int connected = -1;
    switch (ConnectWithin(SocketPath(), connectLimit_, connected)) {
        case Reached::kListener:
            client_ = Descriptor(connected);
            role_ = Role::kSecond;
            return role_;
        case Reached::kFullQueue:
            role_ = Role::kUnanswered;
            return role_;
        case Reached::kLeftBehind:
            // A socket file outlives its process and would make listening on the same path fail.
            QLocalServer::removeServer(ToQString(SocketPath()));  // of an instance that died
            break;
        case Reached::kNoListener:
            break;
        case Reached::kUnreachable:
            return role_;
    }
    if (Listen())
        role_ = Role::kFirst;
    return role_;
}

bool SingleInstance::Listen() {
    server_ = std::make_unique<QLocalServer>();
    server_->setMaxPendingConnections(kMaxConnections);
    if (!server_->listen(ToQString(SocketPath()))) {
        // Dropping the server lets the destructor take a set server_ as one that listens.
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { Accept(); });
    return true;
}

void SingleInstance::Accept() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const std::optional<uid_t> peer =
            ids_->PeerOf(static_cast<int>(socket->socketDescriptor()));
        // An unknown peer is refused like a foreign one, before any of its bytes are read.
        if (!peer || *peer != ids_->Own()) {
            ++refused_;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The oldest has had the longest to speak; a real hand-over speaks
        // at once.
        if (open_.size() >= static_cast<std::size_t>(kMaxConnections)) {
            // Finish takes the oldest out of open_, which keeps the list within kMaxConnections
            // once the new one is added.
            Connection& oldest = *open_.front();
            oldest.reader.Expire();
            Finish(oldest);
        }
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        open_.push_back(connection);
        // What came before the socket was taken is read now, before a newer
        // connection can make it make way.
        socket->waitForReadyRead(0);
        auto* timer = new QTimer(socket);  // the socket owns it
        timer->setSingleShot(true);
        // The handler holds a share of the connection, so the reference given to Finish is valid
        // when the timer fires. Readers that finish earlier take the timer along with their
        // socket.
        QObject::connect(timer, &QTimer::timeout, socket, [this, connection] {
            connection->reader.Expire();
            Finish(*connection);
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, connection] { Read(*connection); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, connection] {
            // Bytes may have arrived together with the hang-up, so they are read before the reader
            // is told that no more will come.
            Read(*connection);
            connection->reader.Close();
            Finish(*connection);
        });
        timer->start(readLimit_);
        // readyRead does not fire again for bytes buffered before the handler was attached, so
        // they are fetched by hand.
        Read(*connection);
        // Likewise, a peer that left before the handlers were attached sends no further signal.
        // Without this its connection would stay open until the timer ran out.
        if (!connection->closed && socket->state() != QLocalSocket::ConnectedState) {
            connection->reader.Close();
            Finish(*connection);
        }
    }
}

void SingleInstance::Read(Connection& connection) {
    if (connection.closed)
        return;
    // Takes no more than the reader has room for, however much the peer sends.
    const QByteArray bytes = connection.socket->read(static_cast<qint64>(connection.reader.Room()));
    connection.reader.Take(Bytes(bytes));
    if (connection.reader.Done())
        Finish(connection);
}

void SingleInstance::Finish(Connection& connection) {
    if (connection.closed)
        return;
    // Set before anything else, so that a timeout, a hang-up and a complete message arriving close
    // together yield one result and not several.
    connection.closed = true;
    // Disconnecting may release the connection itself: take what is needed
    // first.
    std::optional<HandoverResult> result = connection.reader.Result();
    QLocalSocket* socket = connection.socket;
    std::erase_if(open_, [&](const auto& held) { return held.get() == &connection; });
    // Handlers go first: abort may emit disconnected, which would lead back into this connection.
    socket->disconnect();
    socket->abort();
    // Finish can run inside a signal of this very socket, so its deletion waits for the event
    // loop.
    socket->deleteLater();
    auto* path = result ? std::get_if<std::u16string>(&*result) : nullptr;
    if (!path) {
        // Counts both a missing result and one that holds an error instead of a path.
        ++refused_;
        return;
    }
    if (receiver_)
        receiver_(std::move(*path));
}

bool SingleInstance::Send(std::u16string_view absolutePath) {
    const int fd = client_.Get();
    if (fd < 0)
        return false;
    // Owns the descriptor from here on, so each return below closes it.
    const Descriptor closing = std::move(client_);
    const std::optional<uid_t> peer = ids_->PeerOf(fd);
    // Checked before sending, so the path goes only to a process of the same user.
    if (!peer || *peer != ids_->Own())
        return false;
    const std::vector<std::uint8_t> message = EncodeHandoverMessage(absolutePath);
    // The time connecting was given, for room in the socket's buffer.
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(connectLimit_);
    timeval wait{};
    wait.tv_sec = static_cast<time_t>(limit.count() / 1'000'000);
    wait.tv_usec = static_cast<suseconds_t>(limit.count() % 1'000'000);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a vanished listener into an error return; otherwise SIGPIPE could end
        // this process.
        const ssize_t written =
            ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        // A timeout lands here as well, and the caller learns that the message did not go out
        // whole.
        if (written <= 0)
            return false;
        // A send may take only part: after 10 of 30 bytes, the next call starts at offset 10 with
        // 20 left.
        sent += static_cast<std::size_t>(written);
    }
    // The bytes wait in the running instance's socket after this end closes.
    return true;
}

}  // namespace tq
