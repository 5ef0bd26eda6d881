#pragma once
// Test helper: whether a Real lies within a relative tolerance of a decimal
// reference value, compared in MPFR at a precision above both.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "numbers/Real.h"

namespace tq::test {

// |x - expected| <= tolerance * max(1, |expected|); a message otherwise.
inline ::testing::AssertionResult NearValue(const Real& x, const char* expected, double tolerance) {
    mpfr_t e, d;
    mpfr_inits2(512, e, d, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(e, expected, 10, MPFR_RNDN);
    mpfr_sub(d, x.Mpfr(), e, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    const double scale = std::max(1.0, std::abs(mpfr_get_d(e, MPFR_RNDN)));
    const bool near = !mpfr_nan_p(d) && mpfr_get_d(d, MPFR_RNDU) <= tolerance * scale;
    const double distance = mpfr_get_d(d, MPFR_RNDN);
    mpfr_clears(e, d, static_cast<mpfr_ptr>(nullptr));
    if (near)
        return ::testing::AssertionSuccess();
    std::string got(64, '\0');
    mpfr_snprintf(got.data(), got.size(), "%.40Rg", x.Mpfr());
    return ::testing::AssertionFailure()
           << got.c_str() << " is " << distance << " from " << expected;
}

}  // namespace tq::test
