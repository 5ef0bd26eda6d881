#pragma once
// Whether two evaluations of a value at different precisions round alike at
// the digits a result shows: every value between them, and as far beyond the
// later, would show the same digits. Keeps the exact powers of ten it scales
// by, so that checks of values of one size convert nothing.

#include <cstddef>
#include <cstdint>
#include <map>

#include "numbers/Real.h"

namespace tq {

class DigitsCheck {
public:
    // b is the later, more precise evaluation; the digits are those b shows
    // at `precision` (its own precision may vouch for fewer). Zeros and
    // differing signs never round alike.
    bool RoundAlike(const Real& a, const Real& b, std::int32_t precision);
    // Whether every value within `reach` of b rounds to the digits b shows,
    // as RoundAlike of a value that far from b: an error bound's test.
    bool HoldsWithin(const Real& b, const Real& reach, std::int32_t precision);

private:
    enum class Scaled { kAlike, kApart, kUndecided };

    bool WithinRoundsAlike(const Real& distance, const Real& b, std::int32_t precision);
    // Whether every value within `distance` of b rounds alike at `digits`,
    // told by scaling b with an exact power of ten where it can; undecided
    // leaves it to two decimal conversions.
    Scaled ScaledVerdict(const Real& distance, const Real& b, std::size_t digits);
    const Real& PowerOfTen(unsigned long k);

    std::map<unsigned long, Real> powers_;
};

}  // namespace tq
