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

namespace tq {
namespace {

namespace fs = std::filesystem;

std::u16string Name(std::u16string_view document) {
    return std::u16string(kShippedValuesPrefix) + std::u16string(document);
}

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
        SettingsRef settings;
        ASSERT_EQ(settings->IncludeFiles, shipped);
        settings->IncludeFiles.push_back(u"/mine.tqx");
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
        settings->IncludeFiles.clear();
        settings->UseIncludeFiles.clear();
    }
    SettingsRef settings;
    EXPECT_TRUE(settings->IncludeFiles.empty()) << "an existing profile keeps its own list";
}

TEST_F(ShippedValuesTest, ANameIsReadFromTheUsersFolderFirstAndNeverOutsideTheFolder) {
    const fs::path install = user_.Home() / "install" / "values";
    const fs::path users = user_.DataFolder() / "Tarquil" / "values";
    ASSERT_EQ(UserValuesFolder(), users);
    fs::create_directories(users / "Units");
    std::ofstream(users / "Units" / "Mine.tqx") << "x";
    fs::create_directories(users / "Units" / "Folder.tqx");

    struct Case {
        std::u16string_view entry;
        std::optional<fs::path> file;
    } cases[] = {
        {u"values:Units/SI.tqx", install / "Units" / "SI.tqx"},
        {u"values:Units/Mine.tqx", users / "Units" / "Mine.tqx"},
        {u"values:Units/Folder.tqx", install / "Units" / "Folder.tqx"},
        {u"/home/a/b.tqx", fs::path("/home/a/b.tqx")},
        {u"values:../secret", std::nullopt},
        {u"values:Units/../../x", std::nullopt},
        {u"values:/etc/passwd", std::nullopt},
        {u"values:", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncludeFilePath(c.entry, install, users), c.file)
            << fs::path(std::u16string(c.entry));
    EXPECT_EQ(IncludeFilePath(u"values:Units/Mine.tqx", install, std::nullopt),
              install / "Units" / "Mine.tqx")
        << "without a data folder";
}

}  // namespace
}  // namespace tq
