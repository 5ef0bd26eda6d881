// Every Real function on any operands (any value, precision, angle measure,
// and metres on either operand): it gives a value or fails with a
// MathException, and never runs for long.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "numbers/ParserException.h"
#include "numbers/RealFunctions.h"

namespace {

using tq::AngleMeasure;
using tq::Real;

using Function = Real (*)(const Real& x, const Real& y, AngleMeasure m);

// The function is a template argument, so each instantiation is a plain function of its own whose
// address fits the table; y and the angle measure are dropped.
template <Real (*F)(const Real&)>
Real Unary(const Real& x, const Real&, AngleMeasure) {
    return F(x);
}

template <Real (*F)(const Real&, AngleMeasure)>
Real Angle(const Real& x, const Real&, AngleMeasure m) {
    return F(x, m);
}

// An input picks its entry by position, so reordering the table changes which function a kept
// input reaches. The lambdas capture nothing, which lets them convert to function pointers.
const Function kFunctions[] = {
    Unary<tq::Exp>,
    Unary<tq::Ln>,
    Unary<tq::Log10>,
    [](const Real& x, const Real& y, AngleMeasure) { return tq::LogBase(x, y); },
    [](const Real& x, const Real& y, AngleMeasure) { return tq::Pow(x, y); },
    [](const Real& x, const Real& y, AngleMeasure) {
        // Rounds to nearest with ties to even, so 2.5 gives 2. A y beyond the range of long is
        // clamped to its end, and the cast then keeps the low 32 bits: with a 64-bit long, a huge
        // positive y gives the power -1.
        return tq::Pow(x, static_cast<std::int32_t>(mpfr_get_si(y.Mpfr(), MPFR_RNDN)));
    },
    Unary<tq::Sqrt>,
    [](const Real& x, const Real& y, AngleMeasure) { return tq::Root(x, y); },
    Unary<tq::Abs>,
    Unary<tq::Trunc>,
    Unary<tq::Frac>,
    Unary<tq::Round>,
    Unary<tq::Factorial>,
    [](const Real& x, const Real&, AngleMeasure) {
        // Only the precision of x matters here, not its value.
        Real r;
        tq::ConstE(r, x.GetPrecisionBits());
        return r;
    },
    Unary<tq::DegToRad>,
    Unary<tq::RadToDeg>,
    Unary<tq::GradToRad>,
    Unary<tq::RadToGrad>,
    Unary<tq::DegToGrad>,
    Unary<tq::GradToDeg>,
    Angle<tq::AngleFromRadians>,
    Angle<tq::AngleFromDegrees>,
    Angle<tq::AngleFromMinutes>,
    Angle<tq::AngleFromSeconds>,
    Angle<tq::AngleFromGrads>,
    Angle<tq::Sin>,
    Angle<tq::Cos>,
    Angle<tq::Tan>,
    Angle<tq::Cot>,
    Angle<tq::Sec>,
    Angle<tq::Csc>,
    Angle<tq::ArcSin>,
    Angle<tq::ArcCos>,
    Angle<tq::ArcTan>,
    Angle<tq::ArcCot>,
    Angle<tq::ArcSec>,
    Angle<tq::ArcCsc>,
    Angle<tq::Sinh>,
    Angle<tq::Cosh>,
    Angle<tq::Tanh>,
    Angle<tq::Coth>,
    Angle<tq::Sech>,
    Angle<tq::Csch>,
    Angle<tq::ArSinh>,
    Angle<tq::ArCosh>,
    Angle<tq::ArTanh>,
    Angle<tq::ArCoth>,
    Angle<tq::ArSech>,
    Angle<tq::ArCsch>,
};

// Metres to the power `power` on x, none for 0.
void WithMetres(Real& x, std::int32_t power) {
    if (power != 0)
        x.SetMeasure(tq::CompoundNumberMeasure(u"m", power));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const Function f = kFunctions[input.Choice(std::size(kFunctions))];
    const auto m = static_cast<AngleMeasure>(input.Choice(3));
    const std::uint8_t units = input.Byte();
    // Separate statements fix the order in which the input is consumed; the texts come last
    // because they take all that is left.
    const std::int32_t xBits = input.Precision();
    const std::int32_t yBits = input.Precision();
    const auto texts = input.RestAsTexts(2);
    Real x = tq::fuzz::Value(texts[0], xBits);
    Real y = tq::fuzz::Value(texts[1], yBits);
    // The low four bits serve x and the high four y, each mapped to a power from -2 to 2: 0x3F
    // gives x 15 % 5 - 2 = -2 and y 3 - 2 = 1.
    WithMetres(x, (units & 0x0F) % 5 - 2);
    WithMetres(y, (units >> 4) % 5 - 2);
    // Any other exception type escapes and ends the run as a crash.
    try {
        const Real r = f(x, y, m);
        tq::fuzz::Check(r.GetPrecisionBits() >= 1);
    } catch (const tq::MathException&) {
    }
    return 0;
}
