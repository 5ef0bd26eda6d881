#pragma once
// Test helpers that make operands from decimal text.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>

#include "numbers/Complex.h"
#include "numbers/Real.h"
#include "text/StringHelpers.h"

namespace tq::test {

// A value read by MPFR itself, so that operands do not depend on our reader.
inline Real Read(const char* text, std::int32_t bits) {
    Real x(bits);
    EXPECT_EQ(mpfr_set_str(x.Mpfr(), text, 10, MPFR_RNDN), 0) << text;
    return x;
}

// A value read by Real::SetFromText, as documents and the engine read it.
inline Real ReadText(const char* text, std::int32_t bits) {
    Real r(bits);
    EXPECT_TRUE(r.SetFromText(WidenCString(text))) << text;
    return r;
}

inline Complex ReadComplex(const char* re, const char* im, std::int32_t bits) {
    return Complex(ReadText(re, bits), ReadText(im, bits));
}

}  // namespace tq::test
