/*
 * Checks the digit and letter tests one UTF-16 unit at a time, against units that must pass and
 * units that must fail. A mismatch prints the unit in hex.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "text/CharClass.h"

namespace tq {
namespace {

TEST(CharClass, DigitsIncludeSuperscriptsAndOtherScripts) {
    for (char16_t c : std::u16string_view(u"0123456789\u00B2\u00B3\u00B9\u0660\u0969\uFF10"))
        EXPECT_TRUE(IsDigitChar(c)) << std::hex << int(c);
    for (char16_t c : std::u16string_view(u"aZ.+ \u00BC\u00B0\u2070\u00AA"))
        EXPECT_FALSE(IsDigitChar(c)) << std::hex << int(c);
}

TEST(CharClass, LettersFollowTheFixedLatin1TableAndUnicodeAbove) {
    for (char16_t c : std::u16string_view(
             u"aZ\u00C0\u00D6\u00D8\u00DF\u00F6\u00F8\u00FF\u03A9\u03C9\u0416\u05D0\u4E2D"))
        EXPECT_TRUE(IsLetterChar(c)) << std::hex << int(c);
    // U+00AA, U+00B5 and U+00BA are letters to Unicode but not to the fixed table.
    for (char16_t c :
         std::u16string_view(u"09_'\u00B0\u00AA\u00B5\u00BA\u00D7\u00F7 +\u2211\u00B2"))
        EXPECT_FALSE(IsLetterChar(c)) << std::hex << int(c);
}

}  // namespace
}  // namespace tq
