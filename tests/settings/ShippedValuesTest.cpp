// The shipped values documents in the include list: registered by a first
// start only, kept by name across saves, and the file a name is read from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "settings/CSettings.h"
#include "settings/ScopedUserConfig.h"
#include "settings/ShippedValues.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// The form a shipped document has in the include list: "Units/SI.tqx" becomes
// "values:Units/SI.tqx".
std::u16string Name(std::u16string_view document) {
    return std::u16string(kShippedValuesPrefix) + std::u16string(document);
}

// The temporary profile is made anew for each test, so the first SettingsRef a test creates meets
// a profile without any stored list.
class ShippedValuesTest : public ::testing::Test {
protected:
    test::ScopedUserConfig user_;
};

TEST_F(ShippedValuesTest, AFirstStartRegistersThemAtTheFrontAndAProfileKeepsItsList) {
    std::vector<std::u16string> shipped;
    for (std::u16string_view document : ShippedValuesDocuments())
        shipped.push_back(Name(document));
    ASSERT_EQ(shipped.front(), u"values:Units/SI.tqx") << "the units the others use come first";
    {
        // Each SettingsRef scope plays one start of the program. What is changed inside it has to
        // come back in the next scope, which is why the references must not overlap.
        SettingsRef settings;
        ASSERT_EQ(settings->IncludeFiles, shipped);
        settings->IncludeFiles.push_back(u"/mine.tqx");
        // One flag for each shipped name; /mine.tqx, appended just before, gets none here.
        settings->UseIncludeFiles = std::vector<std::int32_t>(shipped.size(), 1);
        settings->UseIncludeFiles.front() = 0;  // the user switched one off
    }
    {
        SettingsRef settings;
        std::vector<std::u16string> expected = shipped;
        expected.push_back(u"/mine.tqx");
        EXPECT_EQ(settings->IncludeFiles, expected) << "registered once, not at every start";
        EXPECT_EQ(settings->UseIncludeFiles.front(), 0);
        EXPECT_EQ(settings->UseIncludeFiles.back(), 1);
        // Leaves a stored list that is empty, which the next start has to tell apart from having
        // no profile at all.
        settings->IncludeFiles.clear();
        settings->UseIncludeFiles.clear();
    }
    SettingsRef settings;
    EXPECT_TRUE(settings->IncludeFiles.empty()) << "an existing profile keeps its own list";
}

// The folders of a name's lookup, in the fixture's home: the users' holds
// Units/Mine.tqx and a folder named Units/Folder.tqx.
class ValuesFoldersTest : public ShippedValuesTest {
protected:
    // The folder the program would use is compared first, and a mismatch ends the set-up before
    // anything is written, so no file lands outside the temporary home.
    void SetUp() override {
        ASSERT_EQ(UserValuesFolder(), users_);
        fs::create_directories(users_ / "Units");
        std::ofstream(users_ / "Units" / "Mine.tqx") << "x";
        // A folder that carries a document's name must not count as a match in the users' folder;
        // its row in the table expects the install's path instead.
        fs::create_directories(users_ / "Units" / "Folder.tqx");
    }

    // No test here creates this folder. An expected path under it therefore shows that the
    // install's folder is the fallback even when the file does not exist.
    const fs::path install_ = user_.Home() / "install" / "values";
    const fs::path users_ = user_.DataFolder() / "Tarquil" / "values";
};

// Where a row's file lies: under the install's folder or the users', as
// the path given, or nowhere.
enum class Lookup { kInstall, kUsers, kAsGiven, kNone };

struct LookupCase {
    std::u16string_view entry;
    Lookup where;
    const char* file;  // under the folder, or the path itself
};

// The kNone rows are names that would leave the values folder or name nothing in it: a leading
// "..", a path that enters Units and then climbs two levels up, an absolute path after the prefix,
// and the bare prefix. An absolute path without the prefix is taken as it stands.
constexpr LookupCase kLookupCases[] = {
    {u"values:Units/SI.tqx", Lookup::kInstall, "Units/SI.tqx"},
    {u"values:Units/Mine.tqx", Lookup::kUsers, "Units/Mine.tqx"},
    {u"values:Units/Folder.tqx", Lookup::kInstall, "Units/Folder.tqx"},
    {u"/home/a/b.tqx", Lookup::kAsGiven, "/home/a/b.tqx"},
    {u"values:../secret", Lookup::kNone, ""},
    {u"values:Units/../../x", Lookup::kNone, ""},
    {u"values:/etc/passwd", Lookup::kNone, ""},
    {u"values:", Lookup::kNone, ""},
};

// The parameter is an index into kLookupCases.
class ValuesLookupTest : public ValuesFoldersTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ValuesLookupTest, ANameIsReadFromTheUsersFolderFirstAndNeverOutsideTheFolder) {
    const LookupCase& c = kLookupCases[GetParam()];
    // Stays empty for kNone, so the comparison below then demands that the lookup gives no path at
    // all.
    std::optional<fs::path> file;
    switch (c.where) {
        case Lookup::kInstall:
            file = install_ / c.file;
            break;
        case Lookup::kUsers:
            file = users_ / c.file;
            break;
        case Lookup::kAsGiven:
            file = fs::path(c.file);
            break;
        case Lookup::kNone:
            break;
    }
    EXPECT_EQ(IncludeFilePath(c.entry, install_, users_), file)
        << fs::path(std::u16string(c.entry));
}

INSTANTIATE_TEST_SUITE_P(Names, ValuesLookupTest, test::Rows(kLookupCases),
                         test::RowNames(kLookupCases, [](const LookupCase& c) {
                             return std::u16string(c.entry);
                         }));

// Mine.tqx does exist in the users' folder, but without that folder being passed the lookup cannot
// see it and answers with the install's path.
TEST_F(ValuesFoldersTest, WithoutADataFolderANameIsReadFromTheInstallsFolder) {
    EXPECT_EQ(IncludeFilePath(u"values:Units/Mine.tqx", install_, std::nullopt),
              install_ / "Units" / "Mine.tqx")
        << "without a data folder";
}

}  // namespace
}  // namespace tq
