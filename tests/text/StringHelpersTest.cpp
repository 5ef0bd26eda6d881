/*
 * Checks case folding, narrowing and widening, substrings and UTF-8 conversion on literal texts.
 * Case folding runs once per table row, so that a failing text is reported under its own name; the
 * other helpers are checked in plain tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

struct LowerCase {
    std::u16string in, out;
};

const LowerCase kLowerCases[] = {
    {u"ABC Xyz", u"abc xyz"},
    {u"", u""},
    {u"ПРИВЕТ Мир", u"привет мир"},
    {u"ЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ", u"ёђѓєѕіїјљњћќўџґ"},
    {u"12.5E-3 + _'°", u"12.5e-3 + _'°"},
    // Characters outside Windows-1251 stay as they are instead of turning
    // into '?', so that distinct names never compare equal.
    {u"ΩΣ", u"ΩΣ"},
    {u"ÉÀ", u"ÉÀ"},
    {u"ЀЍ", u"ЀЍ"},
};

class ToLowerCaseTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ToLowerCaseTest, FoldsLatinAndCyrillicCapitalsOnly) {
    const LowerCase& c = kLowerCases[GetParam()];
    EXPECT_EQ(ToLowerCase(c.in), c.out);
}

INSTANTIATE_TEST_SUITE_P(Texts, ToLowerCaseTest, test::Rows(kLowerCases),
                         test::RowNames(kLowerCases, [](const LowerCase& c) { return c.in; }));

TEST(NarrowWiden, NumberTextsPassUnchangedOtherUnitsBecomeAt) {
    EXPECT_EQ(NarrowString(u"1.5e-3"), "1.5e-3");
    EXPECT_EQ(NarrowString(u"2\u03A9x"), "2@x");
    // U+00FF is the largest unit that fits a byte and is kept; U+03A9 above does not fit and
    // becomes '@'.
    EXPECT_EQ(NarrowString(u"\u00FF"), "\xFF");
    EXPECT_EQ(WidenString("-12.75e+10"), u"-12.75e+10");
    // The byte must widen as unsigned: sign extension of 0xE9 would give U+FFE9.
    EXPECT_EQ(WidenString("\xE9"), u"\u00E9");
    EXPECT_EQ(WidenCString("nan"), u"nan");
    EXPECT_EQ(WidenCString(nullptr), u"");
}

TEST(Substrings, CutByCodeUnits) {
    EXPECT_EQ(LeftString(u"abc", 5), u"abc");
    EXPECT_EQ(LeftString(u"abc", 0), u"");
    EXPECT_EQ(RightString(u"abcdef", 2), u"ef");
    EXPECT_EQ(RightString(u"ab", 5), u"ab");
    EXPECT_EQ(MidString(u"abcdef", 2, 3), u"cde");
    EXPECT_EQ(MidString(u"abcdef", 4, 10), u"ef");
    EXPECT_EQ(MidString(u"abc", 3, 1), u"");
    // A start past the end gives an empty text, where the standard substr would throw.
    EXPECT_EQ(MidString(u"abc", 9, 1), u"");
}

TEST(Utf8, RoundTripsAndReplacesMalformedInput) {
    const std::u16string samples[] = {u"", u"plain", u"Ωμέγα ≠ Кирилл", u"\U0001D49C\U0001F600"};
    for (const auto& s : samples)
        EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(s)), s);
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u20AC"), "\xC3\xA9\xE2\x82\xAC");
    // The literal is split because a hex escape takes every hex digit after it, and 'b' is one.
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong '/'
    // Each byte of the unfinished sequence gets its own U+FFFD, so two bytes give two.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");  // cut short
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

}  // namespace
}  // namespace tq
