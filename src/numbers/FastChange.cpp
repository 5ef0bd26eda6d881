#include "numbers/FastChange.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>

#include "numbers/Precision.h"

namespace tq {
namespace {

// Bits beyond the estimate: the estimates are rough by a few.
constexpr std::int64_t kMarginBits = 16;

// log2 of the size of one unit of the measure in radians.
double Log2OfUnit(AngleMeasure m) {
    switch (m) {
        case ANGLE_DEGREES:
            return std::log2(3.14159265358979323846 / 180);
        case ANGLE_GRADS:
            return std::log2(3.14159265358979323846 / 200);
        default:
            return 0;
    }
}

// log2 |x| as a double, x regular.
double Log2Abs(const Real& x) {
    long exponent = 0;
    const double m = std::fabs(mpfr_get_d_2exp(&exponent, x.Mpfr(), MPFR_RNDN));
    return std::log2(m) + static_cast<double>(exponent);
}

ResolvingBits Needs(Resolution r, double bits) {
    const double limit = static_cast<double>(kPrecisionLimitBits);
    return {r, static_cast<std::int64_t>(std::min(std::ceil(bits), limit))};
}

// A value 1 + d with log2 |d| = `lost`: at `have` bits it holds have + lost
// bits of d.
ResolvingBits Saturation(double lost, std::int64_t have, std::int64_t wanted) {
    if (static_cast<double>(have) + lost >= static_cast<double>(wanted))
        return {};
    return Needs(Resolution::Saturated, static_cast<double>(wanted + kMarginBits) - lost);
}

}  // namespace

ResolvingBits ResolvingBitsOf(FastChange f, const Real& x, AngleMeasure m, std::int64_t wanted) {
    if (f == FastChange::None || !mpfr_regular_p(x.Mpfr()))
        return {};
    const std::int64_t have = x.GetPrecisionBits();
    switch (f) {
        case FastChange::Exp:
            return Saturation(Log2Abs(x), have, wanted);
        case FastChange::Hyperbolic:
            return Saturation(2 * Log2Abs(x) - 1, have, wanted);
        case FastChange::Saturating: {
            const double size = std::fabs(mpfr_get_d(x.Mpfr(), MPFR_RNDN));
            if (size < 1)
                return {};
            return Saturation(1 - 2 * size * std::log2(std::exp(1.0)), have, wanted);
        }
        case FastChange::Circular:
        case FastChange::Periodic: {
            // An angle rounded by more than the value may show is no angle:
            // its reduction by the turn needs its every bit.
            const double radians = Log2Abs(x) + Log2OfUnit(m);
            if (static_cast<double>(have) - radians < static_cast<double>(wanted))
                return Needs(Resolution::Unresolved,
                             radians + static_cast<double>(wanted + kMarginBits));
            if (f == FastChange::Circular)
                return Saturation(2 * radians - 1, have, wanted);
            return {};
        }
        case FastChange::BranchAtOne: {
            // |x| rounded onto 1, or within a few units of it: which side of
            // the branch point it lies on only a higher precision tells.
            Real distance(x.GetPrecisionBits() + 2);
            mpfr_abs(distance.Mpfr(), x.Mpfr(), MPFR_RNDN);
            mpfr_sub_ui(distance.Mpfr(), distance.Mpfr(), 1, MPFR_RNDN);
            if (!distance.IsZero() && mpfr_get_exp(distance.Mpfr()) > kBranchPointUnitsBits - have)
                return {};
            return {Resolution::Unresolved, 0};
        }
        default:
            return {};
    }
}

}  // namespace tq
