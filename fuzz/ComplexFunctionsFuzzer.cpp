// Every Complex function on any operands (any parts, precisions, angle
// measure and branch counter): it gives a value or fails with a
// MathException, and never runs for long.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/ParserException.h"

namespace {

using tq::AngleMeasure;
using tq::BranchSelector;
using tq::Complex;

using Function = Complex (*)(const Complex& z, const Complex& w, AngleMeasure a,
                             BranchSelector* selector);

// The wrapped function is a template argument, not a run-time one, so each instantiation is a
// distinct plain function whose address fits Function; the second operand and the selector are
// dropped.
template <Complex (*F)(const Complex&, AngleMeasure)>
Complex Unary(const Complex& z, const Complex&, AngleMeasure a, BranchSelector*) {
    return F(z, a);
}

template <Complex (*F)(const Complex&, AngleMeasure, BranchSelector*)>
Complex Branching(const Complex& z, const Complex&, AngleMeasure a, BranchSelector* s) {
    return F(z, a, s);
}

// Entries are picked by position, so inserting or reordering them makes a saved input reach
// another function. The lambdas capture nothing, which lets them convert to plain function
// pointers.
const Function kFunctions[] = {
    Unary<tq::Exp>,
    Unary<tq::Ln>,
    Unary<tq::Log10>,
    [](const Complex& z, const Complex& w, AngleMeasure a, BranchSelector*) {
        return tq::LogBase(z, w, a);
    },
    [](const Complex& z, const Complex& w, AngleMeasure a, BranchSelector* s) {
        return tq::Pow(z, w, a, s);
    },
    [](const Complex& z, const Complex& w, AngleMeasure a, BranchSelector* s) {
        return tq::Root(z, w, a, s);
    },
    Branching<tq::Sqrt>,
    Unary<tq::Sin>,
    Unary<tq::Cos>,
    Unary<tq::Tan>,
    Unary<tq::Cot>,
    Unary<tq::Sec>,
    Unary<tq::Csc>,
    Unary<tq::Sinh>,
    Unary<tq::Cosh>,
    Unary<tq::Tanh>,
    Unary<tq::Coth>,
    Unary<tq::Sech>,
    Unary<tq::Csch>,
    Branching<tq::ArcSin>,
    Branching<tq::ArcCos>,
    Unary<tq::ArcTan>,
    Unary<tq::ArcCot>,
    Branching<tq::ArcSec>,
    Branching<tq::ArcCsc>,
    Branching<tq::ArSinh>,
    Branching<tq::ArCosh>,
    Unary<tq::ArTanh>,
    Unary<tq::ArCoth>,
    Branching<tq::ArSech>,
    Branching<tq::ArCsch>,
    Unary<tq::ArgAsComplex>,
    [](const Complex& z, const Complex&, AngleMeasure, BranchSelector*) {
        return tq::Factorial(z);
    },
    Unary<tq::AngleFromRadians>,
    Unary<tq::AngleFromDegrees>,
    Unary<tq::AngleFromMinutes>,
    Unary<tq::AngleFromSeconds>,
    Unary<tq::AngleFromGrads>,
    [](const Complex& z, const Complex& w, AngleMeasure, BranchSelector*) {
        // The integer exponent is w's real part rounded to nearest, ties to even: 2.5 gives 2 and
        // 3.5 gives 4. MPFR turns NaN into 0 and clamps what a long cannot hold; the cast then
        // keeps the low 32 bits, so with a 64-bit long +Inf becomes -1.
        return tq::Pow(z, static_cast<std::int32_t>(mpfr_get_si(w.RealPart().Mpfr(), MPFR_RNDN)),
                       0);
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const Function f = kFunctions[input.Choice(std::size(kFunctions))];
    const auto a = static_cast<AngleMeasure>(input.Choice(3));
    // A fresh counter per input, so no branch state carries over from one run to the next.
    BranchSelector counter = input.Byte();
    const std::int32_t zBits = input.Precision();
    const std::int32_t wBits = input.Precision();
    // Takes all remaining bytes, so every fixed read has to come before it.
    const auto texts = input.RestAsTexts(4);
    const Complex z(tq::fuzz::Value(texts[0], zBits), tq::fuzz::Value(texts[1], zBits));
    const Complex w(tq::fuzz::Value(texts[2], wBits), tq::fuzz::Value(texts[3], wBits));
    try {
        // The value is discarded; any exception other than MathException escapes and ends the run
        // as a crash.
        f(z, w, a, &counter);
    } catch (const tq::MathException&) {
    }
    // Also reached after a MathException, so libFuzzer may keep failing operands in its corpus.
    return 0;
}
