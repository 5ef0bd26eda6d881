#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/HandoverMessage.h"
#include "platform/HandoverReader.h"

namespace tq {

namespace {

// A start waits this long for the running instance to take its connection.
constexpr int kConnectLimitMs = 3000;

QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The lock beside the socket, held from the attempt to connect to the end of
// listening.
class FolderLock {
public:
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

}  // namespace

uid_t UserIds::Own() const {
    return ::geteuid();
}

std::optional<uid_t> UserIds::PeerOf(int socketDescriptor) const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool IsPrivateFolder(const std::filesystem::path& folder, uid_t owner) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == owner && (status.st_mode & 077) == 0;
}

std::optional<std::filesystem::path> InstanceFolder(const UserIds& ids) {
    std::filesystem::path folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        folder = runtime;
    } else {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error)
            return std::nullopt;
        folder = temporary / ("Tarquil-" + std::to_string(ids.Own()));
        // An existing one is checked below, whoever made it.
        ::mkdir(folder.c_str(), 0700);
    }
    if (!IsPrivateFolder(folder, ids.Own()))
        return std::nullopt;
    return folder;
}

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
    role_ = Role::kAlone;
    if (!folder_)
        return role_;
    const FolderLock lock(*folder_ / (std::string(kSocketName) + ".lock"));
    if (!lock.Held())
        return role_;
    const QString path = ToQString(SocketPath());

    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(path);
    if (client->waitForConnected(kConnectLimitMs)) {
        client_ = std::move(client);
        role_ = Role::kSecond;
        return role_;
    }
    const QLocalSocket::LocalSocketError error = client->error();
    if (error == QLocalSocket::ConnectionRefusedError)
        QLocalServer::removeServer(path);  // left by an instance that died
    else if (error != QLocalSocket::ServerNotFoundError)
        return role_;  // someone holds it but does not answer
    if (Listen())
        role_ = Role::kFirst;
    return role_;
}

bool SingleInstance::Listen() {
    server_ = std::make_unique<QLocalServer>();
    server_->setMaxPendingConnections(kMaxConnections);
    if (!server_->listen(ToQString(SocketPath()))) {
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                     [this] { Accept(); });
    return true;
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const std::optional<uid_t> peer =
            ids_->PeerOf(static_cast<int>(socket->socketDescriptor()));
        if (!peer || *peer != ids_->Own() || open_ >= kMaxConnections) {
            ++refused_;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++open_;
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        auto* timer = new QTimer(socket);  // the socket owns it
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, socket, [this, connection] {
            connection->reader.Expire();
            Finish(*connection);
        });
        QObject::connect(socket, &QLocalSocket::readyRead, socket,
                         [this, connection] { Read(*connection); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, connection] {
            Read(*connection);
            connection->reader.Close();
            Finish(*connection);
        });
        timer->start(readLimit_);
        // Bytes that came before the socket was taken.
        QTimer::singleShot(0, socket, [this, connection] { Read(*connection); });
    }
}

void SingleInstance::Read(Connection& connection) {
    if (connection.closed)
        return;
    const QByteArray bytes = connection.socket->read(static_cast<qint64>(connection.reader.Room()));
    connection.reader.Take(Bytes(bytes));
    if (connection.reader.Done())
        Finish(connection);
}

void SingleInstance::Finish(Connection& connection) {
    if (connection.closed)
        return;
    connection.closed = true;
    --open_;
    // Disconnecting may release the connection itself: take what is needed
    // first.
    std::optional<HandoverResult> result = connection.reader.Result();
    QLocalSocket* socket = connection.socket;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    auto* path = result ? std::get_if<std::u16string>(&*result) : nullptr;
    if (!path) {
        ++refused_;
        return;
    }
    if (receiver_)
        receiver_(std::move(*path));
}

bool SingleInstance::Send(std::u16string_view absolutePath) {
    if (!client_)
        return false;
    const std::optional<uid_t> peer = ids_->PeerOf(static_cast<int>(client_->socketDescriptor()));
    if (!peer || *peer != ids_->Own()) {
        client_->abort();
        return false;
    }
    const std::vector<std::uint8_t> message = EncodeHandoverMessage(absolutePath);
    const QByteArray bytes(reinterpret_cast<const char*>(message.data()),
                           static_cast<qsizetype>(message.size()));
    if (client_->write(bytes) != bytes.size())
        return false;
    while (client_->bytesToWrite() > 0)
        if (!client_->waitForBytesWritten(kConnectLimitMs))
            return false;
    client_->disconnectFromServer();
    if (client_->state() != QLocalSocket::UnconnectedState)
        client_->waitForDisconnected(kConnectLimitMs);
    return true;
}

}  // namespace tq
