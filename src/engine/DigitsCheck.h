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

// An upper bound of a distance as mantissa * 2^exponent, cheap to make and
// to compare: an error bound's reach needs only its leading bits. A
// mantissa of 0 is no distance; a long double's exponent range holds the
// largest counts of roundings.
struct Reach {
    long double mantissa = 0;
    long exponent = 0;

    // The bound `count` * 2^exponent of a count past double's range.
    static Reach Of(long double count, long exponent);
    // |x| * count * 2^shift, rounded up: x's leading bits and a count.
    static Reach Scaled(const Real& x, long double count, long shift);
    bool Below(const Reach& other) const;
};

class DigitsCheck {
public:
    // b is the later, more precise evaluation; the digits are those b shows
    // at `precision` (its own precision may vouch for fewer). Zeros and
    // differing signs never round alike.
    bool RoundAlike(const Real& a, const Real& b, std::int32_t precision);
    // Whether every value within `reach` of b rounds to the digits b shows,
    // as RoundAlike of a value that far from b: an error bound's test.
    bool HoldsWithin(const Real& b, const Reach& reach, std::int32_t precision);

private:
    enum class Scaled { kAlike, kApart, kUndecided };

    bool WithinRoundsAlike(const Reach& distance, const Real& b, std::int32_t precision);
    // Whether every value within `distance` of b rounds alike at `digits`,
    // told by scaling b with an exact power of ten where it can; undecided
    // leaves it to two decimal conversions.
    Scaled ScaledVerdict(const Reach& distance, const Real& b, std::size_t digits);
    const Real& PowerOfTen(unsigned long k);

    std::map<unsigned long, Real> powers_;
};

}  // namespace tq
