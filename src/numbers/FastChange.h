#pragma once
// Where a function's value changes fast or saturates: near such an argument
// the rounding of the argument, or of the value, may cost a result every
// digit it shows, alike at every precision below the one ResolvingBits tells.

#include <cstdint>

#include "numbers/AngleMeasure.h"
#include "numbers/Real.h"

namespace tq {

// Every kind but None is also a smooth function of its argument: digits of a
// literal argument beyond what its size and the working precision ask change
// nothing it shows, so they need not make the call dearer.
enum class FastChange : std::uint8_t {
    None,
    Tame,           // ln, log10, arctan, arsinh and the like: none of the below
    OddHyperbolic,  // sinh, csch: tame along the real axis, periodic along the imaginary
    Exp,            // 1 + x near 0
    Circular,       // cos, sec: 1 - x^2/2 near 0, and periodic
    Periodic,       // sin, tan, cot, csc
    Hyperbolic,     // cosh, sech: 1 + x^2/2 near 0
    Saturating,     // tanh, coth: 1 - 2e^-2|x| far from 0
    BranchAtOne,    // the inverse functions with a branch point at 1 or -1
};

// An argument within 2^kBranchPointUnitsBits units of its last bit of a
// branch point at +-1 lies on it for all its precision tells.
inline constexpr std::int64_t kBranchPointUnitsBits = 8;

// What a result computed from x at x's precision holds.
enum class Resolution : std::uint8_t {
    Resolved,
    // The value rounded what the argument held into 1: right as it is, but
    // not once 1 is taken away from it.
    Saturated,
    // Nothing of the value is known: a huge angle's rounding is more than a
    // turn, or an argument rounded onto a branch point.
    Unresolved,
};

struct ResolvingBits {
    Resolution resolution = Resolution::Resolved;
    // The precision of x at which `wanted` bits of the value hold; 0 when
    // unknown (a branch point), at most the 32-bit limit.
    std::int64_t bits = 0;
    // A saturation whose precision no check reaches was met too, kept apart
    // so that it hides no need within reach.
    bool saturatedBeyondReach = false;
};

// The worse of two resolutions with its precision, the higher of two alike:
// a saturation's needs do not make an unresolved argument's.
inline ResolvingBits WorseResolving(const ResolvingBits& a, const ResolvingBits& b) {
    const bool beyond = a.saturatedBeyondReach || b.saturatedBeyondReach;
    if (a.resolution != b.resolution) {
        ResolvingBits worse = a.resolution > b.resolution ? a : b;
        worse.saturatedBeyondReach = beyond;
        return worse;
    }
    return {a.resolution, a.bits > b.bits ? a.bits : b.bits, beyond};
}

// Whether f of x (in the measure m for the circular functions) keeps `wanted`
// bits of what it shows at x's precision, and the precision it needs if not.
ResolvingBits ResolvingBitsOf(FastChange f, const Real& x, AngleMeasure m, std::int64_t wanted);

}  // namespace tq
