#pragma once
// The comparison tolerance of a precision: how close a value must lie to a
// point, such as a multiple of pi, to count as that point.

#include <cstdint>

#include "numbers/Real.h"

namespace tq {

// 0.1^(digits - 2) for x's own digits, at x's precision; dimensionless.
Real Epsilon(const Real& x);
// 0.1^(digits - 2) at `bits` bits: the tolerance of a Complex whose parts
// differ in precision (the larger precision, the smaller digit count).
// Each pair is computed once and kept for the life of the process, so the
// same pair always gives the same value; safe to use from several threads.
Real EpsilonAt(std::int32_t bits, std::int32_t digits);

}  // namespace tq
