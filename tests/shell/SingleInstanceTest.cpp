// One instance per user, in this process: the first start listens, a second
// connects and hands its path over; both ends check the other's user; a
// socket left by a dead instance is replaced; the folder must be the user's
// alone, and one that another user planted or that leaves no room for the
// socket gives way to another; what a peer sends, however malformed, slow or
// many, opens nothing and blocks nothing; connections held open or a full
// queue neither keep a hand-over out nor make a start run beside the first.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <QByteArray>
#include <QLocalSocket>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScopedEnvironment.h"
#include "platform/HandoverMessage.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using Role = SingleInstance::Role;

constexpr int kPatience = 20000;

// Answers for both questions as the test wants them.
class FakeIds final : public UserIds {
public:
    FakeIds(uid_t own, std::optional<uid_t> peer) : own_(own), peer_(peer) {}
    uid_t Own() const override { return own_; }
    std::optional<uid_t> PeerOf(int) const override { return peer_; }

private:
    uid_t own_;
    std::optional<uid_t> peer_;
};

std::shared_ptr<const UserIds> Stranger() {
    return std::make_shared<FakeIds>(geteuid(), geteuid() + 1);
}

// A connection of the test's own, closed with it.
class HeldSocket {
public:
    explicit HeldSocket(int fd) : fd_(fd) {}
    HeldSocket(HeldSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HeldSocket& operator=(HeldSocket&&) = delete;
    ~HeldSocket() {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_;
};

sockaddr_un AddressOf(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Connects without waiting until the listener's queue is full; the
// connections stay open, saying nothing.
std::vector<HeldSocket> FillQueue(const fs::path& socket) {
    const sockaddr_un address = AddressOf(socket);
    std::vector<HeldSocket> held;
    for (int i = 0; i < 4096; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const bool full = errno == EAGAIN;
            ::close(fd);
            if (full)
                break;
            continue;
        }
        held.emplace_back(fd);
    }
    return held;
}

// A folder below `base` whose socket path is too long for a socket address.
fs::path TooDeepForASocket(const fs::path& base) {
    fs::path deep = base;
    while ((deep / SingleInstance::kSocketName).native().size() <=
           SingleInstance::kMaxSocketPathBytes)
        deep /= "a-folder-of-a-long-name";
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms::owner_all);
    return deep;
}

QByteArray Raw(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() { fs::permissions(dir_.Path(), fs::perms::owner_all); }

    // The first instance, listening in the test's folder.
    std::unique_ptr<SingleInstance> First(
        std::shared_ptr<const UserIds> ids = std::make_shared<UserIds>()) {
        auto first = std::make_unique<SingleInstance>(dir_.Path(), std::move(ids));
        EXPECT_EQ(first->Claim(), Role::kFirst);
        first->SetReceiver([this](std::u16string path) { received_.push_back(std::move(path)); });
        return first;
    }
    // A peer that is no instance: connects and writes what it is given.
    std::unique_ptr<QLocalSocket> Peer(const QByteArray& bytes) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(QString::fromStdString((dir_.Path() / "Tarquil_Present").string()));
        EXPECT_TRUE(socket->waitForConnected(kPatience));
        if (!bytes.isEmpty()) {
            socket->write(bytes);
            EXPECT_TRUE(socket->waitForBytesWritten(kPatience));
        }
        return socket;
    }
    // Waits until the first instance has closed `count` connections unread.
    static ::testing::AssertionResult Refused(const SingleInstance& first, int count) {
        if (QTest::qWaitFor([&] { return first.RefusedCount() >= count; }, kPatience))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refused " << first.RefusedCount();
    }

    // A first and a second start at `folder`: the path gets through.
    void HandsOverAt(const std::optional<fs::path>& folder) {
        ASSERT_TRUE(folder);
        SingleInstance first(folder);
        ASSERT_EQ(first.Claim(), Role::kFirst);
        first.SetReceiver([this](std::u16string path) { received_.push_back(std::move(path)); });
        SingleInstance second(folder);
        ASSERT_EQ(second.Claim(), Role::kSecond);
        EXPECT_TRUE(second.Send(u"/handed.tqx"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received_.empty(); }, kPatience));
        EXPECT_EQ(received_, std::vector<std::u16string>{u"/handed.tqx"});
        received_.clear();
    }

    test::TempDir dir_;
    std::vector<std::u16string> received_;
};

TEST_F(SingleInstanceTest, TheSecondHandsItsPathToTheFirst) {
    auto first = First();
    SingleInstance second(dir_.Path());
    ASSERT_EQ(second.Claim(), Role::kSecond);
    const std::u16string path = u"/tmp/\U0001F600 doc.tqx";
    EXPECT_TRUE(second.Send(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received_.empty(); }, kPatience));
    EXPECT_EQ(received_, std::vector<std::u16string>{path});
    EXPECT_EQ(first->RefusedCount(), 0);
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadInstanceIsReplaced) {
    // Bound and closed: the file stays, and connecting to it is refused.
    const fs::path socketPath = dir_.Path() / "Tarquil_Present";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(socketPath));

    auto first = First();
    SingleInstance second(dir_.Path());
    ASSERT_EQ(second.Claim(), Role::kSecond);
    EXPECT_TRUE(second.Send(u"/a.tqx"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received_.size() == 1; }, kPatience));
}

TEST_F(SingleInstanceTest, EachEndRefusesAnotherUser) {
    {
        auto first = First(Stranger());
        Peer(Raw(EncodeHandoverMessage(u"/a.tqx")));
        EXPECT_TRUE(Refused(*first, 1));
        SingleInstance second(dir_.Path());
        ASSERT_EQ(second.Claim(), Role::kSecond);
        second.Send(u"/b.tqx");
        EXPECT_TRUE(Refused(*first, 2));
    }
    auto first = First();
    SingleInstance second(dir_.Path(), Stranger());
    ASSERT_EQ(second.Claim(), Role::kSecond);
    EXPECT_FALSE(second.Send(u"/a.tqx")) << "the receiver is not the user";
    EXPECT_TRUE(Refused(*first, 0));
    QTest::qWait(0);
    EXPECT_TRUE(received_.empty());
}

TEST_F(SingleInstanceTest, OnlyAFolderOfTheUsersOwnHoldsTheSocket) {
    const uid_t me = geteuid();
    const fs::path open = dir_.Path() / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const fs::path link = dir_.Path() / "link";
    fs::create_directory_symlink(dir_.Path(), link);
    EXPECT_TRUE(IsPrivateFolder(dir_.Path(), me));
    EXPECT_FALSE(IsPrivateFolder(dir_.Path(), me + 1)) << "another user's";
    EXPECT_FALSE(IsPrivateFolder(open, me)) << "open to the group";
    EXPECT_FALSE(IsPrivateFolder(link, me)) << "a link";
    EXPECT_FALSE(IsPrivateFolder(dir_.Path() / "missing", me));

    const fs::path temporary = dir_.Path() / "tmp";
    fs::create_directory(temporary);
    const test::ScopedEnvironment tmpdir("TMPDIR", temporary.c_str());
    const test::ScopedEnvironment state("XDG_STATE_HOME", (dir_.Path() / "state").c_str());
    const fs::path made = temporary / ("Tarquil-" + std::to_string(me));
    const fs::path home = dir_.Path() / "state" / "Tarquil" / "instance";
    test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", open.c_str());
    EXPECT_EQ(InstanceFolder(UserIds()), made) << "the runtime folder is open";
    runtime.Set(dir_.Path().c_str());
    EXPECT_EQ(InstanceFolder(UserIds()), dir_.Path());
    EXPECT_EQ(InstanceFolder(FakeIds(me + 1, me)), std::nullopt) << "nothing is that user's";

    // Without a runtime folder: one of the user's own in the temporary area.
    runtime.Unset();
    EXPECT_EQ(InstanceFolder(UserIds()), made);
    EXPECT_TRUE(IsPrivateFolder(made, me));
    fs::permissions(made, fs::perms::all);
    EXPECT_EQ(InstanceFolder(UserIds()), home) << "made open by someone";
    EXPECT_TRUE(IsPrivateFolder(home, me));
    EXPECT_EQ(SingleInstance(std::nullopt).Claim(), Role::kAlone);
}

// Another user may make the temporary folder's name first, as a folder or a
// link: the start takes a folder in the user's home instead, and a second
// start finds the first there.
TEST_F(SingleInstanceTest, AFolderAnotherUserPlantedGivesWayToOneInTheHome) {
    const uid_t me = geteuid();
    const fs::path temporary = dir_.Path() / "tmp";
    fs::create_directory(temporary);
    // Like /tmp: anyone may make names there.
    fs::permissions(temporary, fs::perms::all | fs::perms::sticky_bit);
    test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
    runtime.Unset();
    const test::ScopedEnvironment tmpdir("TMPDIR", temporary.c_str());
    const test::ScopedEnvironment state("XDG_STATE_HOME", (dir_.Path() / "state").c_str());
    const fs::path planted = temporary / ("Tarquil-" + std::to_string(me));
    const fs::path home = dir_.Path() / "state" / "Tarquil" / "instance";
    const fs::path mine = dir_.Path() / "mine";
    fs::create_directory(mine);
    fs::permissions(mine, fs::perms::owner_all);

    const bool root = me == 0;  // only root can give a folder to another user
    const auto othersFolder = [&](fs::perms perms) {
        fs::create_directory(planted);
        fs::permissions(planted, perms);
        EXPECT_EQ(::chown(planted.c_str(), me + 1, me + 1), 0);
    };
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
    } cases[] = {
        {"another user's private folder", true, [&] { othersFolder(fs::perms::owner_all); }},
        {"another user's open folder", true, [&] { othersFolder(fs::perms::all); }},
        {"a link to a folder of the user's", false,
         [&] { fs::create_directory_symlink(mine, planted); }},
        {"a link to nowhere", false,
         [&] { fs::create_directory_symlink(dir_.Path() / "nowhere", planted); }},
        {"a file", false, [&] { std::ofstream(planted) << "x"; }},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root)
            continue;
        fs::remove_all(planted);
        c.plant();
        EXPECT_EQ(InstanceFolder(UserIds()), home) << c.what;
        EXPECT_TRUE(IsPrivateFolder(home, me)) << c.what;
        EXPECT_FALSE(fs::exists(dir_.Path() / "nowhere")) << c.what;
        HandsOverAt(InstanceFolder(UserIds()));
    }
    EXPECT_TRUE(fs::is_empty(mine)) << "nothing made through the link";
}

// A socket address holds 107 bytes of path: a runtime folder deeper than
// that gives way to a short folder; with no room anywhere the start is alone.
TEST_F(SingleInstanceTest, ARuntimeFolderWithoutRoomForTheSocketGivesWayToAShortOne) {
    const uid_t me = geteuid();
    const fs::path deep = TooDeepForASocket(dir_.Path() / "runtime");
    test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", deep.c_str());
    test::ScopedEnvironment tmpdir("TMPDIR", dir_.Path().c_str());
    test::ScopedEnvironment state("XDG_STATE_HOME", (dir_.Path() / "state").c_str());
    const fs::path shortOne = dir_.Path() / ("Tarquil-" + std::to_string(me));
    EXPECT_EQ(InstanceFolder(UserIds()), shortOne);
    HandsOverAt(InstanceFolder(UserIds()));

    fs::remove(shortOne / "Tarquil_Present");
    fs::remove(shortOne / "Tarquil_Present.lock");
    fs::remove(shortOne);
    tmpdir.Set(deep.c_str());
    EXPECT_EQ(InstanceFolder(UserIds()), dir_.Path() / "state" / "Tarquil" / "instance");
    state.Set(deep.c_str());
    EXPECT_EQ(InstanceFolder(UserIds()), std::nullopt);
    EXPECT_EQ(SingleInstance(deep).Claim(), Role::kAlone) << "no socket there";
}

TEST_F(SingleInstanceTest, BadHandoversOpenNothingAndBlockNothing) {
    auto first = First();
    first->SetReadLimit(std::chrono::milliseconds(200));
    std::vector<std::uint8_t> valid = EncodeHandoverMessage(u"/a.tqx");
    const auto withKind = [&](std::uint8_t kind) {
        QByteArray bytes = Raw(valid);
        bytes[0] = static_cast<char>(kind);
        return bytes;
    };
    const auto withLength = [&](std::uint32_t units) {
        QByteArray bytes = Raw(valid);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<char>(units >> (8 * i));
        return bytes;
    };
    QByteArray odd = Raw(valid);
    odd.chop(1);
    QByteArray nul = Raw(EncodeHandoverMessage(std::u16string(u"/a\0b", 4)));
    QByteArray lone = Raw(EncodeHandoverMessage(u"/a\xD800"));
    const QByteArray cases[] = {
        withKind(2), withKind(0), withLength(7), withLength(0x7FFFFFFF),
        odd,         nul,         lone,          QByteArray(1 << 20, 'x'),
    };
    int refused = 0;
    for (const QByteArray& bytes : cases) {
        auto peer = Peer(bytes);
        peer->disconnectFromServer();
        EXPECT_TRUE(Refused(*first, ++refused)) << bytes.left(16).toHex().toStdString();
    }
    // A peer that connects and sends nothing is closed after the limit.
    auto silent = Peer({});
    EXPECT_TRUE(Refused(*first, ++refused));
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent->state() == QLocalSocket::UnconnectedState; }));

    // A hundred at once, silent: the event loop keeps running and the next
    // valid message still arrives.
    std::vector<std::unique_ptr<QLocalSocket>> crowd;
    for (int i = 0; i < 100; ++i) {
        crowd.push_back(std::make_unique<QLocalSocket>());
        crowd.back()->connectToServer(QString::fromStdString(first->SocketPath().string()));
    }
    EXPECT_TRUE(Refused(*first, refused + 100));
    crowd.clear();
    EXPECT_TRUE(received_.empty());
    SingleInstance second(dir_.Path());
    ASSERT_EQ(second.Claim(), Role::kSecond);
    EXPECT_TRUE(second.Send(u"/after.tqx"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received_.empty(); }, kPatience));
    EXPECT_EQ(received_, std::vector<std::u16string>{u"/after.tqx"});
}

}  // namespace
}  // namespace tq

namespace tq {
namespace {

// Connections of the same user that say nothing and stay open, more than the
// first reads at once and more than its queue holds, while a second start
// hands its path over.
TEST_F(SingleInstanceTest, AHandOverGetsThroughConnectionsHeldOpen) {
    auto first = First();
    first->SetReadLimit(std::chrono::minutes(10));  // none is closed for silence
    std::vector<std::unique_ptr<QLocalSocket>> crowd;
    for (int i = 0; i < 3 * SingleInstance::kMaxConnections; ++i) {
        crowd.push_back(std::make_unique<QLocalSocket>());
        crowd.back()->connectToServer(QString::fromStdString(first->SocketPath().string()));
    }
    ASSERT_TRUE(Refused(*first, 2 * SingleInstance::kMaxConnections)) << "the oldest made way";

    // More come meanwhile, from a thread that waits for room in the queue.
    std::atomic<bool> flooded{false};
    std::atomic<bool> looked{false};
    std::thread flood([&, socket = first->SocketPath()] {
        const sockaddr_un address = AddressOf(socket);
        std::vector<HeldSocket> held;
        for (int i = 0; i < 300; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const timeval patience{20, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                held.emplace_back(fd);
            else
                ::close(fd);
        }
        flooded = true;
        looked.wait(false);  // held until the test has looked
    });
    std::atomic<bool> sent{false};
    std::atomic<bool> ended{false};
    std::thread start([&] {
        SingleInstance second(dir_.Path());
        sent = second.Claim() == Role::kSecond && second.Send(u"/through.tqx");
        ended = true;
    });
    const bool through =
        QTest::qWaitFor([&] { return ended && flooded && !received_.empty(); }, kPatience);
    looked = true;
    looked.notify_one();
    start.join();
    flood.join();
    ASSERT_TRUE(through);
    EXPECT_TRUE(sent);
    EXPECT_EQ(received_, std::vector<std::u16string>{u"/through.tqx"});
}

// A first instance that takes no connection while its queue is full is still
// running: a start neither listens beside it nor runs alone, and once the
// first takes connections again a waiting start gets through.
TEST_F(SingleInstanceTest, AFullQueueIsARunningInstanceThatAStartWaitsFor) {
    auto first = First();
    // The event loop does not run: nothing is taken from the queue.
    const std::vector<HeldSocket> held = FillQueue(first->SocketPath());
    ASSERT_FALSE(held.empty());
    {
        SingleInstance second(dir_.Path());
        second.SetConnectLimit(std::chrono::milliseconds(300));
        EXPECT_EQ(second.Claim(), Role::kUnanswered);
    }
    std::atomic<bool> sent{false};
    std::atomic<bool> ended{false};
    std::thread start([&] {
        SingleInstance second(dir_.Path());
        sent = second.Claim() == Role::kSecond && second.Send(u"/queued.tqx");
        ended = true;
    });
    const bool through = QTest::qWaitFor([&] { return ended && !received_.empty(); }, kPatience);
    start.join();
    ASSERT_TRUE(through);
    EXPECT_TRUE(sent);
    EXPECT_EQ(received_, std::vector<std::u16string>{u"/queued.tqx"});
}

}  // namespace
}  // namespace tq
