// Replacing a file at once: contents, permissions and links kept as they
// should be, and a failure at any step leaving the old file as it was with
// no temporary file behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// Binary mode and iterators take every byte as it is, zero bytes included, so contents can be
// compared exactly.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Passes the text's bytes without a terminator. The default fault is empty and makes no step fail.
// The returned code tests true on failure, so EXPECT_FALSE around a call means the save succeeded.
std::error_code Write(const fs::path& path, std::string_view text,
                      const AtomicWriteFault& fault = {}) {
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), fault);
}

// Sorted because directory iteration has no set order. Dot files are listed too, which is how a
// leftover temporary would show up.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::perms Mode(const fs::path& path) {
    return fs::status(path).permissions();
}

TEST(AtomicFile, CreatesAndReplacesKeepingPermissions) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "doc.tqx";
    ASSERT_FALSE(Write(file, "first"));
    EXPECT_EQ(ReadAll(file), "first");

    // Differs from what a newly created file would normally get, so the check after the save shows
    // that the mode was carried over from the replaced file.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(Write(file, "second, longer"));
    EXPECT_EQ(ReadAll(file), "second, longer");
    EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(Write(file, ""));
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"doc.tqx"});
}

// chain.tqx leads to link.tqx, and that to real/doc.tqx. Renaming the new file onto the name that
// was passed in would replace the link itself, so the save has to find the final target first and
// rename there.
TEST(AtomicFile, SavesThroughASymbolicLinkToTheFileItNames) {
    test::TempDir dir;
    fs::create_directory(dir.Path() / "real");
    const fs::path file = dir.Path() / "real" / "doc.tqx";
    std::ofstream(file) << "old";
    fs::create_symlink(fs::path("real") / "doc.tqx", dir.Path() / "link.tqx");
    fs::create_symlink("link.tqx", dir.Path() / "chain.tqx");

    ASSERT_FALSE(Write(dir.Path() / "chain.tqx", "new"));
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "link.tqx")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "chain.tqx")));
    EXPECT_EQ(Names(dir.Path() / "real"), std::vector<std::string>{"doc.tqx"});
}

TEST(AtomicFile, AFailureBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
    for (AtomicWriteStep failing : {AtomicWriteStep::CreateTemporary, AtomicWriteStep::Write,
                                    AtomicWriteStep::SyncFile, AtomicWriteStep::Rename}) {
        test::TempDir dir;
        const fs::path file = dir.Path() / "doc.tqx";
        // The explicit length of 9 (3 + 1 + 5) keeps the zero byte and what follows it; built from
        // the literal alone, the string would end after "old".
        std::ofstream(file, std::ios::binary) << std::string("old\0bytes", 9);
        int steps = 0;
        // The save asks this callback at each step, and true makes that step fail. The count must
        // equal the enumerator's value plus one, so the enumerators have to be numbered from 0 in
        // the order the steps run, and no step may be asked about after the failing one.
        const std::error_code ec = Write(file, "new contents", [&](AtomicWriteStep step) {
            ++steps;
            return step == failing;
        });
        EXPECT_TRUE(ec) << static_cast<int>(failing);
        EXPECT_EQ(steps, static_cast<int>(failing) + 1) << "the steps come in order";
        EXPECT_EQ(ReadAll(file), std::string("old\0bytes", 9)) << static_cast<int>(failing);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"doc.tqx"});
    }
}

// The folder is synced after the rename, so an error from this step does not mean the old contents
// are still there: the caller gets a failure and the new file together.
TEST(AtomicFile, AFailingFolderSyncIsReportedWithTheNewContentsInPlace) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "doc.tqx";
    std::ofstream(file) << "old";
    EXPECT_TRUE(Write(file, "new",
                      [](AtomicWriteStep step) { return step == AtomicWriteStep::SyncFolder; }));
    EXPECT_EQ(ReadAll(file), "new");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"doc.tqx"});
}

TEST(AtomicFile, ATargetThatIsAFolderOrInNoFolderFails) {
    test::TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    std::ofstream(dir.Path() / "folder" / "inside") << "x";
    EXPECT_TRUE(Write(dir.Path() / "folder", "new"));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"folder"});
    EXPECT_TRUE(Write(dir.Path() / "missing" / "doc.tqx", "new"));
}

// The kernel's rule for links in sticky world-writable folders, which a save
// applies itself since it resolves links on its own.
constexpr std::uint32_t kUser = 1000, kOtherUser = 1001, kRoot = 0;

// folderMode is laid out like st_mode, with the file type bits beside the permissions.
struct LinkCase {
    const char* what;
    std::uint32_t folderMode, folderOwner, linkOwner;
    bool followed;
};

// A link is refused only when the folder is both sticky and world-writable and the link belongs to
// neither the user nor the folder's owner. The second row meets all of this. Mode 0777 lacks the
// sticky bit 01000 and 01775 lacks the write bit for others 0002, so the last two rows are
// followed although the link is another user's.
constexpr LinkCase kLinkCases[] = {
    {"the user's own link in /tmp", S_IFDIR | 01777, kRoot, kUser, true},
    {"another's link in /tmp", S_IFDIR | 01777, kRoot, kOtherUser, false},
    {"the folder owner's link", S_IFDIR | 01777, kOtherUser, kOtherUser, true},
    {"the folder owner is root", S_IFDIR | 01777, kRoot, kRoot, true},
    {"not sticky", S_IFDIR | 0777, kRoot, kOtherUser, true},
    {"sticky, not world-writable", S_IFDIR | 01775, kRoot, kOtherUser, true},
};

class SharedFolderLinkTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SharedFolderLinkTest, ALinkInASharedFolderIsFollowedOnlyWhereTheKernelWould) {
    const LinkCase& c = kLinkCases[GetParam()];
    EXPECT_EQ(LinkMayBeFollowed(c.folderMode, c.folderOwner, c.linkOwner, kUser), c.followed)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Links, SharedFolderLinkTest, test::Rows(kLinkCases),
                         test::RowNames(kLinkCases,
                                        [](const LinkCase& c) { return std::string(c.what); }));

// The same through real links: another user's link in a sticky folder of
// everybody's does not lead a save into the user's files, a dangling one
// there creates nothing, the user's own links still lead where they point.
TEST(AtomicFile, ASaveFollowsNoLinkThatAnotherUserPlantedInASharedFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of another owner need root";
    constexpr uid_t kOther = 54321;
    test::TempDir dir;
    const fs::path home = dir.Path() / "home";
    const fs::path shared = dir.Path() / "shared";
    const fs::path open = dir.Path() / "open";
    for (const fs::path& folder : {home, shared, open})
        fs::create_directory(folder);
    // Set by chmod because the mode a new folder gets is cut by the umask and has no sticky bit.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const fs::path victim = home / ".bashrc";
    std::ofstream(victim) << "mine";
    // lchown changes the owner of the link itself; chown would follow it and change the target.
    const auto plant = [](const fs::path& link, const fs::path& target, uid_t owner) {
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    };
    // Comparing two error_code values compares their categories as well, so the save must report
    // this in the generic category, not just with the same number.
    const std::error_code denied = std::make_error_code(std::errc::permission_denied);

    plant(shared / "report.tqx", victim, kOther);
    EXPECT_EQ(Write(shared / "report.tqx", "theirs"), denied);
    // The first link is the user's own and passes; the second, report.tqx, is the other user's.
    // The owner has to be checked at each link on the way, not just at the first.
    plant(shared / "chain.tqx", shared / "report.tqx", ::geteuid());
    EXPECT_EQ(Write(shared / "chain.tqx", "theirs"), denied) << "a chain through their link";
    plant(shared / "new.tqx", home / "created", kOther);
    EXPECT_EQ(Write(shared / "new.tqx", "theirs"), denied);
    // Even the user's own link is refused here when its target does not exist, so no file is
    // created through it.
    plant(shared / "own-dangling.tqx", home / "created", ::geteuid());
    EXPECT_EQ(Write(shared / "own-dangling.tqx", "theirs"), denied);
    EXPECT_EQ(ReadAll(victim), "mine");
    EXPECT_FALSE(fs::exists(home / "created"));
    EXPECT_EQ(Names(home), std::vector<std::string>{".bashrc"});
    EXPECT_TRUE(fs::is_symlink(shared / "report.tqx"));

    // Followed: the user's own link, one of the folder's owner, one outside
    // a sticky folder.
    plant(shared / "own.tqx", victim, ::geteuid());
    EXPECT_FALSE(Write(shared / "own.tqx", "one"));
    EXPECT_EQ(ReadAll(victim), "one");
    plant(open / "theirs.tqx", victim, kOther);
    EXPECT_FALSE(Write(open / "theirs.tqx", "two"));
    EXPECT_EQ(ReadAll(victim), "two");
    // The link refused at the start is followed now, though nothing about it changed: its owner
    // has become the folder's owner too.
    ASSERT_EQ(::chown(shared.c_str(), kOther, kOther), 0);
    EXPECT_FALSE(Write(shared / "report.tqx", "three")) << "the folder owner's link";
    EXPECT_EQ(ReadAll(victim), "three");
}

// What killed saves of a file left beside it goes with its next save: only
// files of its temporaries' exact names, regular, the user's, and not one a
// save under way holds.
TEST(AtomicFile, ASaveRemovesTheTemporariesKilledSavesOfItsFileLeft) {
    test::TempDir dir;
    const fs::path doc = dir.Path() / "doc.tqx";
    std::ofstream(doc) << "old";
    const auto make = [&](const std::string& name) {
        std::ofstream(dir.Path() / name) << "left";
        return dir.Path() / name;
    };
    make(".doc.tqx.tmp-1234567890");
    make(".doc.tqx.tmp-42");
    const fs::path held = make(".doc.tqx.tmp-77");
    // An flock lock belongs to the open file description, so the save's own open of this file
    // meets the lock even though both are in one process.
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::vector<std::string> kept = {".doc.tqx.tmp-77", "doc.tqx"};
    // Near misses of the temporary's name: no digits, a letter or an extension after them, another
    // document's name, no leading dot, a trailing tilde, and a different middle part.
    for (const std::string name :
         {".doc.tqx.tmp-", ".doc.tqx.tmp-12x", ".doc.tqx.tmp-1.tqx", ".other.tqx.tmp-5",
          "doc.tqx.tmp-5", ".doc.tqx.tmp-5~", ".doc.tqx.bak-5"}) {
        make(name);
        kept.push_back(name);
    }
    // The names fit exactly, but one is a folder and the other a symbolic link, so neither counts
    // as a regular file.
    fs::create_directory(dir.Path() / ".doc.tqx.tmp-8");
    fs::create_symlink(held, dir.Path() / ".doc.tqx.tmp-9");
    kept.insert(kept.end(), {".doc.tqx.tmp-8", ".doc.tqx.tmp-9"});
    // Giving a file to another user needs root, so this case is added only then.
    if (::geteuid() == 0) {
        const fs::path theirs = make(".doc.tqx.tmp-10");
        ASSERT_EQ(::chown(theirs.c_str(), 54321, 54321), 0);
        kept.push_back(".doc.tqx.tmp-10");
    }
    // Names returns a sorted list, so the expected one must be in the same order; erasing an entry
    // later keeps it sorted.
    std::sort(kept.begin(), kept.end());

    EXPECT_FALSE(Write(doc, "new"));
    EXPECT_EQ(ReadAll(doc), "new");
    EXPECT_EQ(Names(dir.Path()), kept);
    ::close(holder);
    // Closing the descriptor released the lock, so this save may remove the file ending in 77; the
    // rest of the list stays.
    EXPECT_FALSE(Write(doc, "newer"));
    kept.erase(std::find(kept.begin(), kept.end(), ".doc.tqx.tmp-77"));
    EXPECT_EQ(Names(dir.Path()), kept) << "once its save has ended";
}

}  // namespace
}  // namespace tq
