#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/AutostartEntry.h"
#include "platform/Guid.h"
#include "platform/SystemFolders.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Sets or clears an environment variable for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopExecValue, QuotesTheProgramAndEscapesForTheEntryFile) {
    struct Case {
        const char* program;
        const char* expected;
    } cases[] = {
        {"/opt/tarquil/tarquil", R"("/opt/tarquil/tarquil" /autorun)"},
        {"/home/me/My Apps/tarquil", R"("/home/me/My Apps/tarquil" /autorun)"},
        // The quoting rule escapes " ` $ \ with a backslash; the string rule
        // then doubles every backslash.
        {"/x/a\"b", R"("/x/a\\"b" /autorun)"},
        {"/x/a`b$c", R"("/x/a\\`b\\$c" /autorun)"},
        {"/x/a\\b", R"("/x/a\\\\b" /autorun)"},
        {"/x/100%/t", R"("/x/100%%/t" /autorun)"},
        {"/x/a\nb", R"("/x/a\nb" /autorun)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopExecValue(c.program, "/autorun"), c.expected) << c.program;
}

TEST(AutostartEntry, WriteMakesTheFolderAndRemoveTakesTheEntryAway) {
    test::TempDir dir;
    AutostartEntry entry(dir.Path() / "config" / "autostart");
    EXPECT_EQ(entry.File(), dir.Path() / "config" / "autostart" / "Tarquil.desktop");
    EXPECT_FALSE(entry.Exists());

    ASSERT_TRUE(entry.Write("/opt/My Apps/tarquil", "/autorun"));
    EXPECT_TRUE(entry.Exists());
    std::string text = ReadAll(entry.File());
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/tarquil\" /autorun\n"), std::string::npos) << text;

    ASSERT_TRUE(entry.Write("/opt/other", "/autorun"));
    EXPECT_EQ(ReadAll(entry.File()).find("My Apps"), std::string::npos) << "replaced whole";

    EXPECT_TRUE(entry.Remove());
    EXPECT_FALSE(entry.Exists());
    EXPECT_TRUE(entry.Remove()) << "removing a missing entry is no failure";
}

TEST(AutostartEntry, WriteFailsWhereNoFolderCanBe) {
    test::TempDir dir;
    std::ofstream(dir.Path() / "file") << "x";
    AutostartEntry entry(dir.Path() / "file" / "autostart");
    EXPECT_FALSE(entry.Write("/opt/tarquil", "/autorun"));
    EXPECT_FALSE(entry.Exists());
}

TEST(AutostartEntry, UserEntryLivesUnderTheConfigFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/cfg", "/home/me", "/cfg/autostart/Tarquil.desktop"},
        {nullptr, "/home/me", "/home/me/.config/autostart/Tarquil.desktop"},
        {"", "/home/me", "/home/me/.config/autostart/Tarquil.desktop"},
        {"relative/cfg", "/home/me", "/home/me/.config/autostart/Tarquil.desktop"},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        auto entry = AutostartEntry::ForUser();
        ASSERT_EQ(entry.has_value(), c.expected.has_value()) << (c.xdg ? c.xdg : "(unset)");
        if (entry) {
            EXPECT_EQ(entry->File(), *c.expected);
        }
    }
}

TEST(SystemFolders, DocumentsFolderMustExist) {
    test::TempDir dir;
    ScopedEnv home("HOME", dir.Path().c_str());
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir.Path() / "config").c_str());
    EXPECT_FALSE(DocumentsFolder().has_value());
    std::filesystem::create_directory(dir.Path() / "Documents");
    EXPECT_EQ(DocumentsFolder(), dir.Path() / "Documents");
}

TEST(SystemFolders, ProgramFileIsThisExecutable) {
    EXPECT_EQ(ProgramFile().filename(), "test_platform");
    EXPECT_TRUE(ProgramFile().is_absolute());
}

TEST(Guid, TextHas38UpperCaseCharactersInBraces) {
    const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    std::set<std::u16string> seen;
    for (int i = 0; i < 20; ++i) {
        std::u16string id = NewGuidText();
        std::string narrow(id.begin(), id.end());
        EXPECT_TRUE(std::regex_match(narrow, form)) << narrow;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
}  // namespace tq
