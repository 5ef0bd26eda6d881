#pragma once
// Beside the error bound's count of roundings of a Complex value's modulus,
// one count per part, of that part's own size, carried through arithmetic:
// a part far below the other (the -0.6j of 28740 - 0.6j) keeps the digits
// its own roundings leave it, where the modulus's count takes them.

#include <array>
#include <cstdint>
#include <optional>

#include "numbers/AngleMeasure.h"
#include "numbers/Complex.h"

namespace tq {

// How a Complex built-in's parts carry its argument's parts' errors, where
// each part is a product of Real functions of one part each (the value's
// parts tell their factors' sizes); None where only the modulus's count
// holds.
// tanh and coth (TanhCoth), tan and cot (TanCot): each part a quotient of
// a circular or hyperbolic function of twice one part by a sum of squares.
enum class PartsRule : std::uint8_t { None, Exp, Sin, Cos, Sinh, Cosh, Ln, TanhCoth, TanCot };

class PartBounds {
public:
    // Every value of a pass so far has each nonzero part within its count of
    // roundings of itself, and each 0 part exact; the counts add up over the
    // values as the modulus's count does.
    void Reset();
    // A value read with its parts rounded once (a literal, a constant).
    void Rounded(bool realPart, bool imagPart);
    // a + b or a - b, which gave `sum`; `rounded`: either term holds a
    // rounding.
    void Sum(const Complex& a, const Complex& b, const Complex& sum, bool plus, bool rounded);
    // a * b or a / b, which gave `result`.
    void Product(const Complex& a, const Complex& b, const Complex& result, bool divide);
    // A function's value, proposed its parts' own counts where its rule
    // gives them: each part's error is its factors' conditions times the
    // argument's parts' counts (none of an exact part, one more of a cut
    // argument), and its `own` roundings.
    void Propose(PartsRule rule, const Complex& argument, const Complex& value,
                 AngleMeasure measure, const std::array<bool, 2>& exactParts, bool cut,
                 long double own);
    void ClearProposal() { proposal_.reset(); }
    // A value only the modulus's count bounds (a function's), with that
    // count, or the part's proposed count where smaller; `zerosHeld`: its 0
    // parts are exact.
    void Bounded(const Complex& value, long double roundings, bool zerosHeld);
    // A value no part count bounds.
    void Lose() { held_ = false; }
    // The counts of the real and the imaginary part, -1 where none holds.
    std::array<long double, 2> Counts() const;

private:
    // Propose's rules for tanh, coth, tan and cot.
    void ProposeQuotient(PartsRule rule, const Complex& argument, const Complex& value,
                         AngleMeasure measure, const std::array<bool, 2>& exactParts, bool cut,
                         long double own);
    // An argument part's relative error in roundings: none for an exact or
    // 0 part, one more for a cut argument.
    long double ArgumentError(std::size_t part, long double size,
                              const std::array<bool, 2>& exactParts, bool cut) const;
    // Adds to a count, losing the bound past what a condition may carry.
    void Set(std::size_t part, long double count);

    std::array<long double, 2> counts_{};
    bool held_ = true;
    std::optional<std::array<long double, 2>> proposal_;
};

}  // namespace tq
