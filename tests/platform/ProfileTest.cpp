/*
 * Checks that settings survive the way into an INI file and back, with their sections and keys
 * kept apart, and that an oversized file or an unusable number falls back to defaults. Most tests
 * write through one Profile, flush it, and read through a second one on the same path, so that the
 * values come from the file and not from memory. The last test goes through the application-wide
 * profile, which has to be selected before it is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>

#include "platform/Profile.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

class ProfileTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    // The Tarquil folder does not exist at first, so a flush has to create it; tests that write
    // the file by hand make the folder themselves.
    std::filesystem::path File() const { return dir_.Path() / "Tarquil" / "Tarquil.ini"; }
};

TEST_F(ProfileTest, IntegersRoundTripThroughTheFile) {
    // Includes both ends of the 32-bit range, where a conversion would overflow first.
    const std::int32_t values[] = {0, 1, -1, 12, 2000, INT_MAX, INT_MIN, 0x00FF8000};
    {
        Profile profile(File());
        // Keys run ValueA, ValueB and so on, one for each number.
        for (size_t i = 0; i < std::size(values); ++i)
            profile.WriteInt(u"Calc", u"Value" + std::u16string(1, u'A' + i), values[i]);
        ASSERT_TRUE(profile.Flush());
    }
    Profile reread(File());
    // The fallback 42 is not among the values, so a key that was lost cannot pass for one that was
    // read.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(reread.GetInt(u"Calc", u"Value" + std::u16string(1, u'A' + i), 42), values[i]);
    EXPECT_EQ(reread.GetInt(u"Calc", u"Missing", 42), 42);
    // The key exists, but in another section, which must not answer for this one.
    EXPECT_EQ(reread.GetInt(u"Nowhere", u"ValueA", -5), -5);
}

TEST_F(ProfileTest, TextsRoundTripAsUtf16) {
    // Commas, semicolons, quotes, backslashes, outer blanks and line breaks mean something to an
    // INI file and have to be escaped; the character beyond the basic plane takes two UTF-16
    // units.
    const std::u16string texts[] = {
        u"",
        u"Times New Roman",
        u"Кириллица и Ωμέγα",
        u"a, b; c = \"d\" \\ e",
        u"  leading and trailing  ",
        u"line one\nline two",
        u"\U0001D49C outside the basic plane",
        u"/home/user/My Documents/file.tqx",
    };
    {
        Profile profile(File());
        for (size_t i = 0; i < std::size(texts); ++i)
            profile.WriteString(u"RecentFiles", u"File" + std::u16string(1, u'1' + i), texts[i]);
        ASSERT_TRUE(profile.Flush());
    }
    Profile reread(File());
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(reread.GetString(u"RecentFiles", u"File" + std::u16string(1, u'1' + i)), texts[i])
            << i;
    EXPECT_EQ(reread.GetString(u"RecentFiles", u"Nope", u"fallback"), u"fallback");
}

TEST_F(ProfileTest, DeletingASectionRemovesOnlyIt) {
    {
        Profile profile(File());
        profile.WriteString(u"IncludeFiles", u"File0", u"a.tqx");
        profile.WriteString(u"IncludeFiles", u"File1", u"b.tqx");
        // The section's name ends in the deleted one's and its key has the same name, so a
        // deletion that matched loosely would take it too.
        profile.WriteInt(u"UseIncludeFiles", u"File0", 1);
        profile.DeleteSection(u"IncludeFiles");
        profile.Flush();
    }
    Profile reread(File());
    EXPECT_TRUE(reread.Keys(u"IncludeFiles").empty());
    EXPECT_FALSE(reread.HasKey(u"IncludeFiles", u"File0"));
    EXPECT_EQ(reread.GetInt(u"UseIncludeFiles", u"File0", 0), 1);
}

TEST_F(ProfileTest, AnyKeyTextRoundTripsInsideItsSection) {
    // Catalogue forms are keyed by symbol names, which may be empty or hold
    // separators; each must stay a key of its own section.
    const std::u16string keys[] = {u"", u"a/b", u"a\\b", u"%", u"%2F", u"%E", u"x y", u"Ωμ"};
    {
        Profile profile(File());
        for (size_t i = 0; i < std::size(keys); ++i)
            profile.WriteString(u"NodeSymbolInput", keys[i], u"form" + std::u16string(1, u'0' + i));
        profile.Flush();
    }
    Profile reread(File());
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(reread.GetString(u"NodeSymbolInput", keys[i]),
                  u"form" + std::u16string(1, u'0' + i))
            << i;
    auto listed = reread.Keys(u"NodeSymbolInput");
    // Both lists are sorted because the order of the keys is not under test.
    std::sort(listed.begin(), listed.end());
    std::vector<std::u16string> expected(std::begin(keys), std::end(keys));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    reread.DeleteSection(u"NodeSymbolInput");
    EXPECT_TRUE(reread.Keys(u"NodeSymbolInput").empty());
    // The empty key has to go with its section as well.
    EXPECT_FALSE(reread.HasKey(u"NodeSymbolInput", u""));
    EXPECT_TRUE(reread.Keys(u"General").empty());
}

// A file far larger than any profile the program writes is not parsed, which
// would take seconds and hundreds of megabytes: it is kept aside, unread,
// and the options start afresh.
TEST_F(ProfileTest, AFileTooLargeForAProfileIsSetAsideUnread) {
    std::filesystem::create_directories(File().parent_path());
    const auto write = [&](std::uintmax_t size) {
        std::ofstream out(File(), std::ios::trunc);
        out << "[System]\nKept=7\n[Big]\nValue=";
        // Fills up to the exact size: the 28 bytes already written and the final line break are
        // taken off, and the remainder is x's.
        out << std::string(size - static_cast<std::uintmax_t>(out.tellp()) - 1, 'x') << "\n";
    };
    const std::filesystem::path aside = File().string() + Profile::kSetAsideSuffix;

    write(Profile::kLargestFile);
    // The limit itself is still allowed, so the file is parsed and not moved.
    EXPECT_EQ(Profile(File()).GetInt(u"System", u"Kept", 0), 7) << "at the limit";
    EXPECT_FALSE(std::filesystem::exists(aside));

    write(Profile::kLargestFile + 1);
    {
        Profile profile(File());
        // Kept is in the oversized file, so the fallback shows that nothing was read from it.
        EXPECT_EQ(profile.GetInt(u"System", u"Kept", 0), 0);
        profile.WriteInt(u"System", u"New", 1);
        ASSERT_TRUE(profile.Flush());
    }
    // Moved aside whole, not cut down to the limit.
    EXPECT_EQ(std::filesystem::file_size(aside), Profile::kLargestFile + 1);
    EXPECT_LT(std::filesystem::file_size(File()), 100u);
    EXPECT_EQ(Profile(File()).GetInt(u"System", u"New", 0), 1);
}

TEST_F(ProfileTest, NonNumericValueGivesTheFallback) {
    std::filesystem::create_directories(File().parent_path());
    // Huge is a number but too large for 32 bits; it gives the fallback like the word does, and is
    // not clamped.
    std::ofstream(File()) << "[Calc]\nAutoCalcDelay=soon\nPrecision=15\nHuge=99999999999\n";
    Profile profile(File());
    EXPECT_EQ(profile.GetInt(u"Calc", u"AutoCalcDelay", 2000), 2000);
    EXPECT_EQ(profile.GetInt(u"Calc", u"Precision", 0), 15);
    EXPECT_EQ(profile.GetInt(u"Calc", u"Huge", 7), 7);
}

TEST_F(ProfileTest, ApplicationProfileIsTheSelectedOne) {
    Profile::SelectApplicationProfile(File());
    Profile::Application()->WriteInt(u"System", u"Language", 9);
    // The next line reads through a separate Profile, which can see the value only once it is in
    // the file.
    Profile::Application()->Flush();
    EXPECT_EQ(Profile(File()).GetInt(u"System", u"Language", 0), 9);
    Profile::SelectApplicationProfile(dir_.Path() / "other.ini");
    // The newly selected file has no such key, so 9 must not linger from the former profile.
    EXPECT_EQ(Profile::Application()->GetInt(u"System", u"Language", 0), 0);
}

}  // namespace
}  // namespace tq
