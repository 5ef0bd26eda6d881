// One instance per user, in this process: the first start listens, a second
// connects and hands its path over; both ends check the other's user; a
// socket left by a dead instance is replaced; the folder must be the user's
// alone; and what a peer sends, however malformed, slow or many, opens
// nothing and blocks nothing.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalSocket>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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

    test::ScopedEnvironment runtime("XDG_RUNTIME_DIR", open.c_str());
    EXPECT_EQ(InstanceFolder(UserIds()), std::nullopt);
    runtime.Set(dir_.Path().c_str());
    EXPECT_EQ(InstanceFolder(UserIds()), dir_.Path());
    EXPECT_EQ(InstanceFolder(FakeIds(me + 1, me)), std::nullopt);

    // Without a runtime folder: one of the user's own in the temporary area.
    runtime.Unset();
    const test::ScopedEnvironment temporary("TMPDIR", dir_.Path().c_str());
    const fs::path made = dir_.Path() / ("Tarquil-" + std::to_string(me));
    EXPECT_EQ(InstanceFolder(UserIds()), made);
    EXPECT_TRUE(IsPrivateFolder(made, me));
    fs::permissions(made, fs::perms::all);
    EXPECT_EQ(InstanceFolder(UserIds()), std::nullopt) << "made open by someone";
    EXPECT_EQ(SingleInstance(std::nullopt).Claim(), Role::kAlone);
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
