/*
 * Checks two readers that turn decimal text into exact numbers, one giving a rational and the
 * other an integer. Table rows cover accepted texts, and the remaining tests cover malformed texts
 * and extreme exponents. Both readers signal refusal with an empty optional, so most cases put the
 * same text through both.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

struct DecimalCase {
    const char16_t* text;
    // Serves both readers: a whole rational must print like the integer, without a denominator.
    const char16_t* value;
    // False for a text that is a valid decimal but has a fractional value, which the integer
    // reader must decline.
    bool whole;
};
#include "numbers/DecimalExpected.inc"

class DecimalReadersRowsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DecimalReadersRowsTest, ReadExactlyInLowestTerms) {
    const DecimalCase& c = kDecimalCases[GetParam()];
    const std::string label = Utf16ToUtf8(c.text);
    const std::optional<Rational> q = ParseExactDecimal(c.text);
    // Stops the test here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(q.has_value()) << label;
    EXPECT_EQ(q->ToText(), c.value) << label;
    EXPECT_TRUE(IsDimensionless(q->GetMeasure())) << label;

    const std::optional<Integer> n = ParseWholeDecimal(c.text);
    ASSERT_EQ(n.has_value(), c.whole) << label;
    if (n) {
        EXPECT_EQ(n->ToDecimalText(), c.value) << label;
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, DecimalReadersRowsTest, test::Rows(kDecimalCases),
                         test::RowNames(kDecimalCases, [](const DecimalCase& c) {
                             return std::u16string(c.text);
                         }));

TEST(DecimalReadersTest, TextsOfAnyOtherFormReadNothing) {
    // Strings rather than pointers, so the last entry keeps its embedded null and its length of 3.
    // Its literal is split because \0 followed directly by 5 would be read as one octal escape.
    const std::u16string texts[] = {
        u"",
        u"-",
        u".",
        u"-.",
        u"e5",
        u".e5",
        u"1e",
        u"1e+",
        u"1e-",
        u"1.2.3",
        u"1e5.5",
        u"1e5e5",
        u" 1",
        u"1 ",
        u"1e 5",
        u"+1",
        u"--1",
        u"1,5",
        u"0x10",
        u"nan",
        u"inf",
        u"1/2",
        u"1_000",
        u"12\u03A9",  // narrowed, the omega would be MPFR's exponent mark
        u"\u0661",    // a digit of another script
        std::u16string(u"1\0"
                       u"5",
                       3),
    };
    for (const std::u16string& text : texts) {
        EXPECT_FALSE(ParseExactDecimal(text).has_value()) << Utf16ToUtf8(text);
        EXPECT_FALSE(ParseWholeDecimal(text).has_value()) << Utf16ToUtf8(text);
    }
}

// Each of these would need gigabytes (or forever) to build; the readers refuse
// them from the text alone, against the same ceiling as every exact result.
TEST(DecimalReadersTest, ValuesBeyondTheExactCeilingReadNothing) {
    // The longest exponents do not fit in 64 bits, so they must be refused without wrapping round
    // to a small value.
    for (const char16_t* text : {u"1e999999999", u"1e-999999999", u"9e5100000", u"-9e-5100000",
                                 u"-2.5E+99999999999999999999999999", u"1e-99999999999999999999"}) {
        EXPECT_FALSE(ParseExactDecimal(text).has_value()) << Utf16ToUtf8(text);
        EXPECT_FALSE(ParseWholeDecimal(text).has_value()) << Utf16ToUtf8(text);
    }
    // Zero stays small whatever its exponent.
    for (const char16_t* text : {u"0e999999999999999999999", u"-0.000E-99999999999999"}) {
        // The sign of a negative zero is dropped too.
        EXPECT_EQ(ParseExactDecimal(text)->ToText(), u"0") << Utf16ToUtf8(text);
        EXPECT_EQ(ParseWholeDecimal(text)->ToDecimalText(), u"0") << Utf16ToUtf8(text);
    }
    // A large power within the ceiling is read in full.
    const std::u16string big = ParseWholeDecimal(u"1e200000").value().ToDecimalText();
    // 1e200000 is a 1 followed by 200000 zeros. Its length is asserted before the first character
    // is looked at.
    ASSERT_EQ(big.size(), 200001u);
    EXPECT_EQ(big.front(), u'1');
    EXPECT_EQ(big.find_first_not_of(u'0', 1), std::u16string::npos);
    const std::u16string small = ParseExactDecimal(u"-1e-200000").value().ToText();
    // The three extra characters are the "-1/" before the denominator, which itself has 200001
    // digits.
    ASSERT_EQ(small.size(), 3 + 200001u);
    EXPECT_EQ(small.substr(0, 4), u"-1/1");
    EXPECT_EQ(small.find_first_not_of(u'0', 4), std::u16string::npos);
}

}  // namespace
}  // namespace tq
