// Replacing a file at once: contents, permissions and links kept as they
// should be, and a failure at any step leaving the old file as it was with
// no temporary file behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::error_code Write(const fs::path& path, std::string_view text,
                      const AtomicWriteFault& fault = {}) {
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), fault);
}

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

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(Write(file, "second, longer"));
    EXPECT_EQ(ReadAll(file), "second, longer");
    EXPECT_EQ(Mode(file), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(Write(file, ""));
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"doc.tqx"});
}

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
        std::ofstream(file, std::ios::binary) << std::string("old\0bytes", 9);
        int steps = 0;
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

}  // namespace
}  // namespace tq
