#pragma once
// Complex: the value of the Complex result type, a real and an imaginary Real,
// each with its own precision and units. Every operation is built from the
// Real operations, so precision growth, rounding, NaN checks and unit rules
// are those of Real applied part by part. "The precision" of a Complex is the
// larger of its parts' precisions in bits.

#include <cstdint>
#include <string_view>

#include "numbers/NumberMeasure.h"
#include "numbers/Real.h"

namespace tq {

class Complex {
public:
    // 0 + j0 at the default precision of Real.
    Complex();
    explicit Complex(std::int32_t bits);
    Complex(std::int32_t bits, std::int32_t n);
    Complex(std::int32_t bits, std::int32_t re, std::int32_t im);
    Complex(std::int32_t bits, double x);
    // Both parts carry the units.
    Complex(std::int32_t bits, std::int32_t n, const CompoundNumberMeasure& units);
    // x + j0, the zero at x's precision without units.
    explicit Complex(const Real& x);
    Complex(Real re, Real im);

    // Real part n, imaginary part 0, each keeping its precision; no units.
    Complex& operator=(std::int32_t n);

    Complex& operator+=(const Complex& w);
    Complex& operator-=(const Complex& w);
    Complex& operator*=(const Complex& w);
    Complex& operator/=(const Complex& w);

    const Real& RealPart() const { return re_; }
    Real& RealPart() { return re_; }
    const Real& ImagPart() const { return im_; }
    Real& ImagPart() { return im_; }

    // The larger of the parts' precisions.
    std::int32_t GetPrecisionBits() const;
    // The smaller of the parts' precisions in digits.
    std::int32_t GetPrecisionDigits() const;
    void SetPrecisionDigits(std::int32_t digits);
    void LimitPrecisionDigits(std::int32_t digits);
    // Both parts set to the smaller part's digit count plus or minus one.
    void IncreasePrecisionDigit();
    void DecreasePrecisionDigit();

    Complex WithoutMeasure() const;
    bool IsNaN() const { return re_.IsNaN() || im_.IsNaN(); }

    // Reads a decimal number literal into the real part as Real::SetFromText
    // does (raising the precision so that every digit of the text counts); the
    // imaginary part becomes 0 at the real part's precision, and both parts
    // lose their units. False when the text is not a number: both parts are
    // then exactly as they were.
    [[nodiscard]] bool SetFromText(std::u16string_view text);

private:
    Real re_;
    Real im_;
};

Complex operator-(const Complex& z);
// Part by part; each pair of parts must have equal units (389).
Complex operator+(const Complex& z, const Complex& w);
Complex operator-(const Complex& z, const Complex& w);
Complex operator*(const Complex& z, const Complex& w);
// 157 when w is 0 (the squared modulus divides).
Complex operator/(const Complex& z, const Complex& w);
// The integer or double is first made a Complex at z's precision.
Complex operator+(const Complex& z, std::int32_t n);
Complex operator+(std::int32_t n, const Complex& z);
Complex operator-(const Complex& z, std::int32_t n);
Complex operator-(std::int32_t n, const Complex& z);
Complex operator*(const Complex& z, std::int32_t n);
Complex operator*(std::int32_t n, const Complex& z);
Complex operator/(const Complex& z, std::int32_t n);
Complex operator/(std::int32_t n, const Complex& z);
Complex operator*(const Complex& z, double x);

// Both parts equal those of n + j0, units included (so z has none).
bool operator==(const Complex& z, std::int32_t n);
// Lexicographic: real parts first, then imaginary parts, by the Real
// comparisons (different units compare false; a NaN part throws 157).
bool operator<(const Complex& z, const Complex& w);
bool operator>(const Complex& z, const Complex& w);
bool operator<=(const Complex& z, const Complex& w);
bool operator>=(const Complex& z, const Complex& w);
bool operator<(const Complex& z, std::int32_t n);

// z^n by squaring and multiplying; 1 for n = 0; 157 for 0 to a negative power.
Complex Pow(const Complex& z, std::int32_t n);
// The modulus sqrt(re^2 + im^2); the parts' units must be equal.
Real Abs(const Complex& z);
Complex AbsAsComplex(const Complex& z);

// The comparison tolerance for z: 0.1^(digits - 2) for the smaller part's
// digit count, kept under the larger part's precision.
Complex Epsilon(const Complex& z);

}  // namespace tq
