/*
 * Checks how a manifest's text becomes a list of paths with CRCs, and which input is passed over
 * or refused. The tests build small XML texts, mostly through WithVersion, and hand them to Parse,
 * which calls ParseManifest with default or widened limits. Two kinds of refusal are kept apart: a
 * bad name or place drops only that entry, while broken, oversized or too deeply nested text fails
 * the whole document and lists nothing. Names, CRC texts and bad documents are tables of rows,
 * each run as its own test by index.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/CaseRows.h"
#include "update/UpdateManifest.h"

namespace tq {
namespace {

// Passes the length along with the bytes, so a zero byte inside `text` reaches the parser instead
// of ending the input.
ManifestResult Parse(const std::string& text, const ManifestLimits& limits = {}) {
    return ParseManifest({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, limits);
}

std::string WithVersion(const std::string& body) {
    return "<tqx_version>1.0</tqx_version>" + body;
}

// Tag names match in either case, and the second file's number is taken although its attribute is
// called x. The folder inside `other` is neither listed nor counted as skipped.
TEST(UpdateManifest, WalksFoldersInDocumentOrderWithNamesInAnyCase) {
    const auto result = Parse(WithVersion(
        R"(<dir name="values"><Dir name="Units"><file crc="7">u.tqx</file></Dir></dir>)"
        R"(<DIR name="tasks"><dir name="A"><FILE x="4294967295">t.tqx</FILE></dir></DIR>)"
        R"(<other><dir name="include"><file crc="1">hidden.tqx</file></dir></other>)"));
    ASSERT_EQ(result.error, ManifestError::None);
    EXPECT_EQ(result.manifest.version, "1.0");
    EXPECT_EQ(
        result.manifest.entries,
        (std::vector<ManifestEntry>{{"values/Units/u.tqx", 7}, {"tasks/A/t.tqx", 0xFFFFFFFFu}}));
    EXPECT_EQ(result.manifest.skipped, 0u);
}

// As written in the manifest: references stay as they are.
struct NameCase {
    std::string name;
    bool file;    // taken as a document's name
    bool folder;  // taken as a folder's name
};

// The length rows sit on the limit: 251 letters and ".tqx" make 255 characters and pass, 256 do
// not. The ending counts only for files and only in lower case, so "a.TQX" may still name a
// folder. Escapes such as "%2e" and "&#46;" are refused as written.
const NameCase kNameCases[] = {
    {"a.tqx", true, true},
    {"Motion.fast.tqx", true, true},
    {"Area 2 b.tqx", true, true},
    {"_x-1.tqx", true, true},
    {"Units", false, true},
    {std::string(251, 'a') + ".tqx", true, true},
    {std::string(252, 'a') + ".tqx", false, false},
    {"a.txt", false, true},
    {"a.TQX", false, true},
    {".tqx", false, false},
    {"", false, false},
    {".", false, false},
    {"..", false, false},
    {"~", false, false},
    {"~.tqx", false, false},
    {"%2e%2e", false, false},
    {"%2e%2e.tqx", false, false},
    {" ..", false, false},
    {".. ", false, false},
    {" a.tqx", false, false},
    {"a.tqx ", false, false},
    {".hidden.tqx", false, false},
    {"-a.tqx", false, false},
    {"a.tqx&#0;evil", false, false},
    {"a&#x100000000;.tqx", false, false},
    {"&#46;&#46;", false, false},
    {"a/b.tqx", false, false},
    {"a\\b.tqx", false, false},
    {"/etc/passwd", false, false},
    {"tab\there.tqx", false, false},
    {"a;b.tqx", false, false},
    {"\xC3\xA9.tqx", false, false},
    {"bad\xC3.tqx", false, false},
    {"\xC0\xAF.tqx", false, false},
};

class ManifestNameTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ManifestNameTest, TakesOnlyPlainPortableNamesAndDocumentsOfTheFolders) {
    const NameCase& c = kNameCases[GetParam()];
    const auto asFile =
        Parse(WithVersion(R"(<dir name="values"><file crc="1">)" + c.name + "</file></dir>"));
    // A refused name must not fail the document; it only leaves the list of entries empty.
    ASSERT_EQ(asFile.error, ManifestError::None) << c.name;
    const std::vector<ManifestEntry> asFileWanted =
        c.file ? std::vector<ManifestEntry>{{"values/" + c.name, 1}} : std::vector<ManifestEntry>{};
    EXPECT_EQ(asFile.manifest.entries, asFileWanted) << c.name;
    // The folder half would test another name: "tab here.tqx" with a space, and spaces inside a
    // name are allowed.
    if (c.name.find('\t') != std::string::npos)
        return;  // an attribute's tab reads as a space
    const auto asFolder = Parse(WithVersion(R"(<dir name="values"><dir name=")" + c.name +
                                            R"("><file crc="1">a.tqx</file></dir></dir>)"));
    const std::vector<ManifestEntry> asFolderWanted =
        c.folder ? std::vector<ManifestEntry>{{"values/" + c.name + "/a.tqx", 1}}
                 : std::vector<ManifestEntry>{};
    EXPECT_EQ(asFolder.manifest.entries, asFolderWanted) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Names, ManifestNameTest, test::Rows(kNameCases),
                         test::RowNames(kNameCases, [](const NameCase& c) { return c.name; }));

// Each body holds a single file, so exactly one skip is expected, also where a valid "values"
// folder sits below "..".
TEST(UpdateManifest, SkipsEntriesOutsideTheDataFolders) {
    const std::string outside[] = {
        R"(<file crc="1">top.tqx</file>)",
        R"(<dir name="bin"><file crc="1">tarquil.tqx</file></dir>)",
        R"(<dir name=".."><dir name="values"><file crc="1">a.tqx</file></dir></dir>)",
        R"(<dir name="values/.."><file crc="1">a.tqx</file></dir>)",
    };
    for (const std::string& body : outside) {
        const auto result = Parse(WithVersion(body));
        EXPECT_TRUE(result.manifest.entries.empty()) << body;
        EXPECT_EQ(result.manifest.skipped, 1u) << body;
    }
}

struct CrcCase {
    const char* text;
    bool ok;
    // Compared only when `ok` is true; the refused rows hold 0 as filler.
    std::uint32_t value;
};

// 4294967295 is the largest 32-bit value and 4294967296 the first that no longer fits. Leading
// zeros do not mean octal: "007" is 7.
constexpr CrcCase kCrcCases[] = {{"0", true, 0},           {"4294967295", true, 0xFFFFFFFFu},
                                 {"007", true, 7},         {"0x1F", false, 0},
                                 {"-1", false, 0},         {"4294967296", false, 0},
                                 {"", false, 0},           {" 1", false, 0},
                                 {"99999999999", false, 0}};

class ManifestCrcTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ManifestCrcTest, ReadsOnlyUnsignedDecimal32BitCrcs) {
    const CrcCase& c = kCrcCases[GetParam()];
    // No row expects 12345, so a parser that reports success without storing a value is caught.
    std::uint32_t crc = 12345;
    EXPECT_EQ(ParseCrcText(c.text, crc), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(crc, c.value) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ManifestCrcTest, test::Rows(kCrcCases),
                         test::RowNames(kCrcCases,
                                        [](const CrcCase& c) { return std::string(c.text); }));

// 100,000 nested folders at 25 bytes each, about 2.5 MB: well formed, so only the depth can be
// refused once the size limit is raised.
std::string Deep() {
    std::string deep = "<tqx_version>1</tqx_version>";
    for (int i = 0; i < 100'000; ++i)
        deep += "<dir name=\"values\">";
    for (int i = 0; i < 100'000; ++i)
        deep += "</dir>";
    return deep;
}

// About 28 MB of well-formed entries. Their names lack ".tqx" and would not be listed, so the
// limit has to count files met and not just files accepted.
std::string Many() {
    std::string many = WithVersion("<dir name=\"values\">");
    for (int i = 0; i < 1'000'000; ++i)
        many += "<file crc=\"1\">f" + std::to_string(i) + "</file>";
    many += "</dir>";
    return many;
}

// The last 6 characters are "</dir>", so the zero byte lands between the closing file tag and the
// closing folder tag.
std::string Zero() {
    std::string zero = WithVersion(R"(<dir name="values"><file crc="1">a.tqx</file></dir>)");
    zero.insert(zero.size() - 6, 1, '\0');
    return zero;
}

// A row's document is made when its test runs, not before main: two of
// them are megabytes long.
struct DocumentCase {
    const char* what;
    // A plain function pointer, which lambdas without captures convert to, so the table can stay
    // constexpr.
    std::string (*text)();
    ManifestError error;
};

constexpr DocumentCase kDocumentCases[] = {
    {"not xml", [] { return std::string("not xml at all <"); }, ManifestError::NotXml},
    {"unbalanced", [] { return std::string("<a><b></a>"); }, ManifestError::NotXml},
    {"deep", Deep, ManifestError::TooDeep},
    {"many", Many, ManifestError::TooManyEntries},
    {"zero", Zero, ManifestError::ZeroByte},
    {"large", [] { return std::string((1 << 20) + 1, ' '); }, ManifestError::TooLarge},
};

class ManifestDocumentTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ManifestDocumentTest, RefusesWholeDocumentsItCannotTrust) {
    const DocumentCase& c = kDocumentCases[GetParam()];
    const std::string text = c.text();
    ManifestLimits roomy;
    roomy.maxBytes = 64 << 20;  // so that depth and count are what refuse
    // The "large" row keeps the default limits, as its 1,048,577 bytes would fit into the roomy 64
    // MiB. The deep and many rows need the room, or their size would be refused first.
    const auto result = Parse(text, c.error == ManifestError::TooLarge ? ManifestLimits{} : roomy);
    // Prints only the start of the text, since some of these documents run to megabytes.
    EXPECT_EQ(result.error, c.error) << text.substr(0, 40);
    EXPECT_TRUE(result.manifest.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Documents, ManifestDocumentTest, test::Rows(kDocumentCases),
                         test::RowNames(kDocumentCases,
                                        [](const DocumentCase& c) { return std::string(c.what); }));

TEST(UpdateManifest, SixteenLevelsAreAllowedSeventeenAreNot) {
    // "values" is itself the first level, so the opening loop starts at 1 while the closing loop
    // starts at 0. nested(16) is "values" with 15 folders "d" inside it.
    auto nested = [](int levels) {
        std::string text = WithVersion("<dir name=\"values\">");
        for (int i = 1; i < levels; ++i)
            text += "<dir name=\"d\">";
        text += "<file crc=\"1\">a.tqx</file>";
        for (int i = 0; i < levels; ++i)
            text += "</dir>";
        return text;
    };
    EXPECT_EQ(Parse(nested(16)).manifest.entries.size(), 1u);
    EXPECT_EQ(Parse(nested(17)).error, ManifestError::TooDeep);
}

// An empty version element is not an error of the document: the result reports None together with
// an empty list.
TEST(UpdateManifest, WithoutAVersionNothingIsListed) {
    const auto result =
        Parse(R"(<tqx_version></tqx_version><dir name="values"><file crc="1">a</file></dir>)");
    EXPECT_EQ(result.error, ManifestError::None);
    EXPECT_TRUE(result.manifest.entries.empty());
}

}  // namespace
}  // namespace tq
