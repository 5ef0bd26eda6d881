#pragma once
// Rational: the exact fraction of the Rational result type, a GMP fraction
// kept in lowest terms with a positive denominator, carrying units of measure.
// Every operation is exact; only units, zero divisors and the exact-size
// ceiling can make one fail. Text readers never throw: SetFromText returns
// false and leaves the value as it was, ParseExactDecimal returns no value.
//
// A value whose parts fit 64 bits, as literals, copies and the results of
// small operands are, keeps them in two limbs of its own, which the GMP
// fraction reads as a read-only view: it allocates nothing until GMP writes
// into it.

#include <gmp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "numbers/Integer.h"
#include "numbers/NumberMeasure.h"

namespace tq {

class Rational {
public:
    Rational();
    explicit Rational(std::int32_t n);
    // The construction form shared by all number types; the bit count is ignored.
    Rational(std::int32_t bits, std::int32_t n);
    Rational(std::int32_t n, CompoundNumberMeasure units);
    // A base-10 fraction ("-3/4") or integer known to be one, reduced to
    // lowest terms. A constructor cannot report a failure: MathException 131
    // for any other text, a zero denominator included.
    explicit Rational(std::u16string_view text);

    Rational(const Rational& other);
    // Leaves `other` without a value, only to be assigned or destroyed.
    // Inline, as the destructor: the engine moves every value it computes
    // through several returns and stores.
    Rational(Rational&& other) noexcept : units_(std::move(other.units_)) { TakeValue(other); }
    Rational& operator=(const Rational& other);
    Rational& operator=(Rational&& other) noexcept;
    // n/1 without units.
    Rational& operator=(std::int32_t n);
    ~Rational() {
        if (!inline_)
            mpq_clear(value_);
    }

    Rational& operator+=(const Rational& y);
    Rational& operator-=(const Rational& y);
    Rational& operator*=(const Rational& y);
    Rational& operator/=(const Rational& y);

    Rational WithoutMeasure() const;
    Integer GetNumerator() const;
    Integer GetDenominator() const;

    // "n/d", or "n" when the denominator is 1; units are not written.
    std::u16string ToText() const;
    // Reads a decimal literal ("2.25" gives 9/4, no exponent) or the fraction
    // form ToText writes, reduced to lowest terms; empties the units. False,
    // value and units unchanged, for a text of neither form or a zero
    // denominator ("3/0" names no number).
    [[nodiscard]] bool SetFromText(std::u16string_view text);

    const CompoundNumberMeasure& GetMeasure() const { return units_; }
    void SetMeasure(CompoundNumberMeasure units) { units_ = std::move(units); }

    mpq_srcptr Get() const { return value_; }
    // For GMP to write into: a value held in its own limbs moves to
    // allocated ones first.
    mpq_ptr Get() {
        if (inline_)
            Allocate();
        return value_;
    }

    // The parts, when both fit 32 bits: the range in which the four
    // operations of two such values fit 64-bit arithmetic.
    bool GetSmallParts(std::int64_t& num, std::int64_t& den) const;
    // num/den, in lowest terms with den above 0; held in the value's own
    // limbs unless it already has allocated ones.
    void SetLowestTerms(std::int64_t num, std::int64_t den);

private:
    // The views of value_ onto limbs_, as num/den (lowest terms, den > 0).
    void SetInline(std::int64_t num, std::uint64_t den) {
        limbs_[0] = num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
        limbs_[1] = den;
        PointAtLimbs(num < 0 ? -1 : (num > 0 ? 1 : 0));
    }
    // value_ as views onto limbs_, the numerator of this sign (-1, 0, 1).
    void PointAtLimbs(int sign) {
        const mpz_t num = MPZ_ROINIT_N(limbs_, sign);
        const mpz_t den = MPZ_ROINIT_N(limbs_ + 1, 1);
        *mpq_numref(value_) = *num;
        *mpq_denref(value_) = *den;
    }
    void Allocate();
    // The value of `other`, which is left 0 without limbs of its own.
    void TakeValue(Rational& other) noexcept {
        if (other.inline_) {
            limbs_[0] = other.limbs_[0];
            limbs_[1] = other.limbs_[1];
            PointAtLimbs(mpq_sgn(other.value_));
            return;
        }
        // The limbs change hands.
        *value_ = *other.value_;
        inline_ = false;
        other.inline_ = true;
        other.SetInline(0, 1);
    }

    mpq_t value_;
    // The numerator's magnitude and the denominator while inline_.
    mp_limb_t limbs_[2] = {0, 1};
    bool inline_ = true;
    CompoundNumberMeasure units_;
};

Rational MakeZero(const Rational&);

Rational operator-(const Rational& x);
// Units must be equal (389); the result has x's.
Rational operator+(const Rational& x, const Rational& y);
Rational operator-(const Rational& x, const Rational& y);
// The same four into a left operand that is going away, which keeps its
// limbs for the result in place of a new value's.
Rational operator+(Rational&& x, const Rational& y);
Rational operator-(Rational&& x, const Rational& y);
Rational operator*(Rational&& x, const Rational& y);
Rational operator/(Rational&& x, const Rational& y);
// x must be dimensionless (389).
Rational operator+(const Rational& x, std::int32_t n);
Rational operator-(std::int32_t n, const Rational& x);
Rational operator*(const Rational& x, const Rational& y);
Rational operator*(const Rational& x, std::int32_t n);
// 157 for a zero divisor, with or without units.
Rational operator/(const Rational& x, const Rational& y);
Rational operator/(const Rational& x, std::int32_t n);
Rational operator/(std::int32_t n, const Rational& x);

// True when the values are equal and x has no units.
bool operator==(const Rational& x, std::int32_t n);
// Values with different units compare false in every direction.
bool operator>(const Rational& x, const Rational& y);
bool operator>=(const Rational& x, const Rational& y);
bool operator<(const Rational& x, const Rational& y);
bool operator<=(const Rational& x, const Rational& y);
// x's value is less than n, and n is 0 or x has no units.
bool operator<(const Rational& x, std::int32_t n);

// Square and multiply, units raised with the value; 0^0 = 1, 0^-n fails with
// 157, and so does a result beyond the exact-size ceiling.
Rational Pow(const Rational& x, std::int32_t n);
// The form the unit converter calls with an argument it does not need.
template <typename Unused>
Rational Pow(const Rational& x, std::int32_t n, const Unused&) {
    return Pow(x, n);
}
// y must be a whole number without units (161) that fits 32 bits (388).
Rational Pow(const Rational& x, const Rational& y);
// |x| without units.
Rational Abs(const Rational& x);

// A decimal text with an optional fraction and exponent ("1.25e-3" is 1/800,
// "-4.5E+10", "12e3"; no spaces, no "+" before the number) read exactly, in
// lowest terms, without units. No value for a text of any other form or a
// value beyond the exact-size ceiling ("1e999999999", "1e-999999999").
[[nodiscard]] std::optional<Rational> ParseExactDecimal(std::u16string_view text);

}  // namespace tq
