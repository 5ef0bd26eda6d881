/*
 * Checks how the program settles into a user's desktop: the autostart entry and its quoted command
 * line, the folders found through the environment, the path of the running program, and the form
 * of fresh GUID texts. The tables feed parameterized tests, which receive a row's index and look
 * the row up themselves. Tests that write files do so under a temporary folder, and those that
 * depend on HOME or XDG_CONFIG_HOME replace both through ScopedEnv. The environment belongs to the
 * whole process, so such a test must not share it with another thread.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/AutostartEntry.h"
#include "platform/Guid.h"
#include "platform/SystemFolders.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Sets or clears an environment variable for the object's lifetime.
class ScopedEnv {
public:
    // The old value is copied before the variable is changed, as the pointer from getenv need not
    // survive setenv. A null value unsets the variable, whereas an empty one sets it to nothing;
    // the code under test meets both.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects in one scope are destroyed in reverse order, so nested changes of the same variable
    // unwind correctly.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would put the old value back a second time, at a moment of its own.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Not owned: the name has to outlive the object, as a string literal does.
    const char* name_;
    // Empty when the variable was not set at all, which differs from being set to an empty string.
    std::optional<std::string> old_;
};

// The 38-character braced form with upper-case hexadecimal digits.
bool IsGuidText(std::u16string_view text) {
    // The length is tested first, so front and back are not called on an empty view and the loop's
    // indices stay within the text.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return false;
    for (std::size_t i = 1; i < 37; ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits start after the brace at 0, so the first dash is at 1
        // + 8 = 9 and the others follow five apart.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const char16_t c = text[i];
        if (dash ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A file that cannot be opened reads as an empty text.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ExecCase {
    const char* program;
    const char* expected;
};

// Two rules apply in turn: one backslash in a path becomes two by quoting and four by the string
// rule. A percent sign is doubled because it would otherwise start a field code, and a line break
// becomes a backslash and the letter n, which keeps the entry on one line.
constexpr ExecCase kExecCases[] = {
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

class DesktopExecValueTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DesktopExecValueTest, QuotesTheProgramAndEscapesForTheEntryFile) {
    const ExecCase& c = kExecCases[GetParam()];
    EXPECT_EQ(DesktopExecValue(c.program, "/autorun"), c.expected) << c.program;
}

INSTANTIATE_TEST_SUITE_P(Programs, DesktopExecValueTest, test::Rows(kExecCases),
                         test::RowNames(kExecCases,
                                        [](const ExecCase& c) { return std::string(c.program); }));

TEST(AutostartEntry, WriteMakesTheFolderAndRemoveTakesTheEntryAway) {
    test::TempDir dir;
    // Neither "config" nor "autostart" exists yet, so Write has to make both levels.
    AutostartEntry entry(dir.Path() / "config" / "autostart");
    EXPECT_EQ(entry.File(), dir.Path() / "config" / "autostart" / "Tarquil.desktop");
    EXPECT_FALSE(entry.Exists());

    ASSERT_TRUE(entry.Write("/opt/My Apps/tarquil", "/autorun"));
    EXPECT_TRUE(entry.Exists());
    std::string text = ReadAll(entry.File());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    // The line breaks on both sides tie the match to one whole line.
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/tarquil\" /autorun\n"), std::string::npos) << text;

    // The second program's path is shorter, so remains of the first entry would show if the file
    // were not cut.
    ASSERT_TRUE(entry.Write("/opt/other", "/autorun"));
    EXPECT_EQ(ReadAll(entry.File()).find("My Apps"), std::string::npos) << "replaced whole";

    EXPECT_TRUE(entry.Remove());
    EXPECT_FALSE(entry.Exists());
    EXPECT_TRUE(entry.Remove()) << "removing a missing entry is no failure";
}

TEST(AutostartEntry, WriteFailsWhereNoFolderCanBe) {
    test::TempDir dir;
    // A plain file stands where a folder is needed. This fails for every user, whereas a folder
    // made read-only would not stop root.
    std::ofstream(dir.Path() / "file") << "x";
    AutostartEntry entry(dir.Path() / "file" / "autostart");
    EXPECT_FALSE(entry.Write("/opt/tarquil", "/autorun"));
    EXPECT_FALSE(entry.Exists());
}

// A null variable means unset, and an empty expected path means that no entry can be placed.
struct UserEntryCase {
    const char* xdg;
    const char* home;
    std::optional<std::filesystem::path> expected;
};

// An empty or relative XDG_CONFIG_HOME counts as unset and gives way to .config under HOME; with
// neither variable there is no entry.
const UserEntryCase kUserEntryCases[] = {
    {"/cfg", "/home/me", "/cfg/autostart/Tarquil.desktop"},
    {nullptr, "/home/me", "/home/me/.config/autostart/Tarquil.desktop"},
    {"", "/home/me", "/home/me/.config/autostart/Tarquil.desktop"},
    {"relative/cfg", "/home/me", "/home/me/.config/autostart/Tarquil.desktop"},
    {nullptr, nullptr, std::nullopt},
};

class AutostartUserEntryTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(AutostartUserEntryTest, UserEntryLivesUnderTheConfigFolder) {
    const UserEntryCase& c = kUserEntryCases[GetParam()];
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    auto entry = AutostartEntry::ForUser();
    // Once both sides agree, an entry in hand means that the expected path may be dereferenced
    // too.
    ASSERT_EQ(entry.has_value(), c.expected.has_value()) << (c.xdg ? c.xdg : "(unset)");
    if (entry) {
        EXPECT_EQ(entry->File(), *c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, AutostartUserEntryTest, test::Rows(kUserEntryCases),
                         test::RowNames(kUserEntryCases, [](const UserEntryCase& c) {
                             // A null pointer must not reach std::string, so an unset variable is
                             // spelled out.
                             return std::string("xdg ") + (c.xdg ? c.xdg : "unset") + " home " +
                                    (c.home ? c.home : "unset");
                         }));

TEST(SystemFolders, DocumentsFolderMustExist) {
    test::TempDir dir;
    ScopedEnv home("HOME", dir.Path().c_str());
    // The configuration folder is moved as well, so the settings of whoever runs the test cannot
    // decide the answer.
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir.Path() / "config").c_str());
    EXPECT_FALSE(DocumentsFolder().has_value());
    std::filesystem::create_directory(dir.Path() / "Documents");
    // The same call now succeeds, so the earlier miss was not remembered.
    EXPECT_EQ(DocumentsFolder(), dir.Path() / "Documents");
}

TEST(SystemFolders, ProgramFileIsThisExecutable) {
    // Tied to the name of the test binary; renaming that target means changing this line.
    EXPECT_EQ(ProgramFile().filename(), "test_platform");
    EXPECT_TRUE(ProgramFile().is_absolute());
}

TEST(Guid, TextHas38UpperCaseCharactersInBraces) {
    std::set<std::u16string> seen;
    // The checker is tried first on texts it has to refuse: this one is 42 characters long, and
    // the next has the right length but lower-case letters.
    EXPECT_FALSE(IsGuidText(u"{0123456789AB-CDEF-0123-4567-89ABCDEF0123}"));
    EXPECT_FALSE(IsGuidText(u"{01234567-89ab-CDEF-0123-456789ABCDEF}"));
    for (int i = 0; i < 20; ++i) {
        std::u16string id = NewGuidText();
        EXPECT_TRUE(IsGuidText(id)) << std::string(id.begin(), id.end());
        seen.insert(id);
    }
    // The set drops duplicates, so a full 20 means that no text came twice.
    EXPECT_EQ(seen.size(), 20u);
}

}  // namespace
}  // namespace tq
