#pragma once
// Cheap double estimates of an MPFR value's size, read straight from its
// leading limb, for the error counts a loop keeps per term: no library call
// per term.

#include <mpfr.h>

#include <bit>
#include <cstdint>

#include "numbers/Real.h"

namespace tq {

static_assert(GMP_NUMB_BITS == 64);

// |x| / 2^exponent(x) of a regular x, in [1/2, 1], rounded up or down from
// its leading 53 bits.
inline double LeadingAbove(const Real& x) {
    const mpfr_prec_t bits = mpfr_get_prec(x.Mpfr());
    const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x.Mpfr()));
    return static_cast<double>((limbs[(bits - 1) / GMP_NUMB_BITS] >> 11) + 1) * 0x1p-53;
}

inline double LeadingBelow(const Real& x) {
    const mpfr_prec_t bits = mpfr_get_prec(x.Mpfr());
    const auto* limbs = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x.Mpfr()));
    return static_cast<double>(limbs[(bits - 1) / GMP_NUMB_BITS] >> 11) * 0x1p-53;
}

// 2^e for e in [-1022, 1023], made from its bits.
inline double PowerOfTwo(std::int64_t e) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

}  // namespace tq
