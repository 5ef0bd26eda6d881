/*
 * Checks that a library file yields its texts by id, and that a missing or damaged file makes the
 * constructor throw. The lookup tests open a real library and a small fixture. The damage test
 * writes broken files into a temporary folder through ReadAll and WriteAll. ParseStringTable is
 * tested directly on in-memory text, without a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/ResourceLibrary.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

TEST(ResourceLibrary, RealLibraryHasTheErrorTexts) {
    ResourceLibrary library(test::RealLibraryFile());
    for (int id : {131, 157, 161, 292, 388, 389}) {
        auto text = library.FindString(id);
        ASSERT_TRUE(text.has_value()) << id;
        EXPECT_FALSE(text->empty()) << id;
    }
    EXPECT_FALSE(library.FindString(999999).has_value());
}

TEST(ResourceLibrary, FixtureTextsKeepEscapesAndWholeLength) {
    ResourceLibrary library(test::FixtureLibraryFile());
    EXPECT_EQ(library.FindString(2), u"Two\tcolumns\nand two lines");
    EXPECT_EQ(library.FindString(3), u"Греческая Ωμέγα");
    EXPECT_EQ(library.FindString(300)->size(), 300u);
}

TEST(ResourceLibrary, TwoLibrariesCanBeOpenAtOnce) {
    ResourceLibrary fixture(test::FixtureLibraryFile());
    ResourceLibrary real(test::RealLibraryFile());
    EXPECT_EQ(fixture.FindString(157), u"Math failure");
    // Both files define id 157 with different texts, so a table shared between the two objects
    // would show here.
    EXPECT_NE(real.FindString(157), u"Math failure");
}

std::vector<char> ReadAll(const std::filesystem::path& file) {
    // Binary mode keeps the bytes unchanged, so the half-length copy made later is an exact prefix
    // of the real file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), bytes.size());
}

TEST(ResourceLibrary, MissingOrDamagedFilesAreReportedAsErrors) {
    test::TempDir dir;
    auto real = ReadAll(test::RealLibraryFile());
    // An unreadable file gives an empty vector, which would make the truncated case below a second
    // empty file.
    ASSERT_GT(real.size(), 64u);

    EXPECT_THROW(ResourceLibrary(dir.Path() / "TarquilENG.rcc"), ResourceLibraryError);

    WriteAll(dir.Path() / "garbage.rcc", std::vector<char>(400, 'x'));
    EXPECT_THROW(ResourceLibrary(dir.Path() / "garbage.rcc"), ResourceLibraryError);

    WriteAll(dir.Path() / "empty.rcc", {});
    EXPECT_THROW(ResourceLibrary(dir.Path() / "empty.rcc"), ResourceLibraryError);

    std::vector<char> truncated(real.begin(), real.begin() + real.size() / 2);
    WriteAll(dir.Path() / "truncated.rcc", truncated);
    EXPECT_THROW(ResourceLibrary(dir.Path() / "truncated.rcc"), ResourceLibraryError);

    EXPECT_THROW(ResourceLibrary(dir.Path()), ResourceLibraryError);  // a folder
}

TEST(ParseStringTable, ReadsLinesAndRejectsMalformedOnes) {
    // In the data, two backslashes stand for one and backslash-n for a line feed, so id 7 becomes
    // a, backslash, b, line feed, c.
    auto table = ParseStringTable(u"# comment\n\n12\tTwelve\r\n7\ta\\\\b\\nc\n");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table[12], u"Twelve");
    EXPECT_EQ(table[7], u"a\\b\nc");

    // In order: no tab, an id that is no number, an empty id, an unknown escape, a lone backslash
    // at the end, a repeated id, and an id beyond 32 bits.
    for (std::u16string bad : {u"12 Twelve\n", u"x\tText\n", u"\tText\n", u"1\ta\\q\n",
                               u"1\tend\\\n", u"1\ta\n1\tb\n", u"99999999999\tbig\n"})
        EXPECT_THROW(ParseStringTable(bad), ResourceLibraryError);
}

}  // namespace
}  // namespace tq
