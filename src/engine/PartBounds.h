#pragma once
// Beside the error bound's count of roundings of a Complex value's modulus,
// one count per part, of that part's own size, carried through arithmetic:
// a part far below the other (the -0.6j of 28740 - 0.6j) keeps the digits
// its own roundings leave it, where the modulus's count takes them.

#include <array>

#include "numbers/Complex.h"

namespace tq {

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
    // A value only the modulus's count bounds (a function's), with that
    // count; `zerosHeld`: its 0 parts are exact.
    void Bounded(const Complex& value, long double roundings, bool zerosHeld);
    // A value no part count bounds.
    void Lose() { held_ = false; }
    // The counts of the real and the imaginary part, -1 where none holds.
    std::array<long double, 2> Counts() const;

private:
    // Adds to a count, losing the bound past what a condition may carry.
    void Set(std::size_t part, long double count);

    std::array<long double, 2> counts_{};
    bool held_ = true;
};

}  // namespace tq
