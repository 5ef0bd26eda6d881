#pragma once
// A Real result against mpmath's digits: a row of the reference tables and
// the check of the value as computed, with a display's guard digits, rounded
// once to the digits shown.

#include <gtest/gtest.h>

#include <mpfr.h>

#include <cstdint>
#include <string>

#include "engine/ParserExpression.h"
#include "numbers/Real.h"

namespace tq::test {

struct FunctionCase {
    const char16_t* text;
    std::int32_t angle;
    std::int32_t precision;
    const char* digits;     // sign and significant digits, rounded to nearest
    std::int32_t exponent;  // value = 0.digits * 10^exponent
};

// x's sign and significant digits rounded to nearest, and the exponent of
// 0.digits * 10^exponent.
inline std::string Digits(const Real& x, std::int32_t precision, mpfr_exp_t& exponent) {
    char* text = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(precision), x.Mpfr(),
                              MPFR_RNDN);
    std::string out(text);
    mpfr_free_str(text);
    return out;
}

inline void ExpectReferenceDigits(const ParserExpression& r, const FunctionCase& c) {
    ASSERT_FALSE(r.IsFailed()) << r.GetError().Code();
    const Real* computed = r.FindRealValue(c.precision + 4);
    ASSERT_NE(computed, nullptr);
    mpfr_exp_t exponent = 0;
    EXPECT_EQ(Digits(*computed, c.precision, exponent), c.digits);
    EXPECT_EQ(exponent, c.exponent);
}

}  // namespace tq::test
