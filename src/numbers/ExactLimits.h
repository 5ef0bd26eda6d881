#pragma once
// The size ceiling of exact (GMP) results. Powers, factorials and products grow
// with their inputs; refusing a result beyond the ceiling before it is computed
// keeps a single formula from hanging the engine or exhausting memory.

namespace tq {

// About five million decimal digits.
inline constexpr double kMaxExactBits = 16777216.0;

// Whether a result of about `bits` bits is within the ceiling (never for NaN).
constexpr bool IsWithinExactCeiling(double bits) {
    return bits <= kMaxExactBits;
}

// Throws MathException 157 when a result of about `bits` bits is beyond the
// ceiling.
void CheckExactResultBits(double bits);

}  // namespace tq
