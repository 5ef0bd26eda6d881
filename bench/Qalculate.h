#pragma once
// libqalculate evaluating expression texts in this process, so that the
// engine's rows can be read beside another arbitrary-precision calculator.
// Only Qalculate.cpp includes its headers: their global names (Number, Unit,
// Variable) would meet ours.

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tq::bench {

enum class QalculateMode {
    // Floating-point values at the set precision (its approximation mode).
    kApproximate,
    // Exact rationals, as the engine's Integer and Rational types.
    kExact,
};

class Qalculate {
public:
    // libqalculate keeps its calculator in a global of its own: one per
    // process, made on first use.
    static Qalculate& Get();

    Qalculate(const Qalculate&) = delete;
    Qalculate& operator=(const Qalculate&) = delete;
    ~Qalculate();

    // Significant digits of approximate values.
    void SetPrecision(std::int32_t digits);
    // Parses and evaluates the text from scratch, radians, units converted
    // to base units; false unless the result is a real number (with units).
    bool Evaluate(const std::string& text, QalculateMode mode);
    // The last result's number at the precision of `out` (an interval's
    // midpoint); false when it is not real.
    bool Value(mpfr_ptr out) const;
    // The last result's number when it is an exact rational.
    bool ExactValue(mpq_ptr out) const;
    // Its own printing of the last result.
    std::string Printed() const;

private:
    Qalculate();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tq::bench
