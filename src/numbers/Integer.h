#pragma once
// Integer: the exact whole number of the Integer result type, a GMP integer.
// It carries a units field like every number type, but its own operations
// never fill it: copies and results are always dimensionless.
//
// A value whose magnitude fits one limb, as literals, copies and the sums,
// differences and products of small operands are, keeps it in a limb of its
// own, which the GMP integer reads as a read-only view: it allocates nothing
// until GMP writes into it.
//
// Text readers never throw: a member reader returns false and leaves the
// object as it was, a free reader returns no value. The caller decides what a
// text that is not a number means (the engine's 131, a damaged document).

#include <gmp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "numbers/Notation.h"
#include "numbers/NumberMeasure.h"

namespace tq {

class Integer {
public:
    Integer();
    explicit Integer(std::int32_t n);
    // The construction form shared by all number types; integers have no
    // precision, so the bit count is ignored.
    Integer(std::int32_t bits, std::int32_t n);
    // A base-10 text known to be one (a constructor cannot report a failure:
    // MathException 131 when it is not); ParseDecimalInteger tells instead.
    explicit Integer(std::u16string_view decimalText);

    // Copies and moves take the value only; the units of the result are empty.
    Integer(const Integer& other);
    // Inline, as the destructor: the engine moves every value it computes
    // through several returns and stores. The source is left a fresh zero.
    Integer(Integer&& other) noexcept { TakeValue(other); }
    Integer& operator=(const Integer& other);
    Integer& operator=(Integer&& other) noexcept;
    Integer& operator=(mpz_srcptr value);
    ~Integer() {
        if (!inline_)
            mpz_clear(value_);
    }

    Integer& operator+=(const Integer& y);
    Integer& operator-=(const Integer& y);
    Integer& operator*=(const Integer& y);
    Integer& operator/=(const Integer& y);

    // MathException 388 when the value does not fit 32 bits.
    std::int32_t ToLong() const;

    std::u16string ToDecimalText() const;
    // Digits in base 2, 8, 10 or 16 for the notations 0 to 3 (lower-case
    // letters, "-" before a negative value, no prefix); empty for any other.
    std::u16string ToText(std::int32_t notation) const;
    // Reads a literal in the base of the notation, as the Parse*Integer
    // readers below do, into the value (the units stay). False, the value
    // unchanged, for a text that is not a number in that base or a notation
    // other than 0 to 3.
    [[nodiscard]] bool Parse(std::u16string_view text, std::int32_t notation);
    // The document reader: the form ToDecimalText writes; empties the units.
    // False, value and units unchanged, for any other text.
    [[nodiscard]] bool SetFromDecimalText(std::u16string_view text);

    // Only the engine sets units, where it computes Integers with them.
    const CompoundNumberMeasure& GetMeasure() const { return units_; }
    void SetMeasure(CompoundNumberMeasure units) { units_ = std::move(units); }

    mpz_srcptr Get() const { return value_; }
    // For GMP to write into: a value held in its own limb moves to an
    // allocated one first.
    mpz_ptr Get() {
        if (inline_)
            Allocate();
        return value_;
    }

    // The value when its magnitude fits one limb, as that magnitude and
    // its sign (-1, 0, 1).
    bool GetSmall(mp_limb_t& magnitude, int& sign) const;
    // sign * magnitude, in the value's own limb unless it already has
    // allocated ones; the units stay.
    void SetSmall(mp_limb_t magnitude, int sign);

private:
    // value_ as a view onto limb_, of this sign (-1, 0, 1).
    void PointAtLimb(int sign) {
        const mpz_t view = MPZ_ROINIT_N(&limb_, sign);
        *value_ = *view;
    }
    void Allocate();
    // The value only; the units stay.
    void SetValue(mpz_srcptr value);
    // The value of `other`, which is left with some value; the units stay.
    void ReplaceValue(Integer& other) noexcept;
    // The value of `other`, which is left 0 without limbs of its own.
    void TakeValue(Integer& other) noexcept {
        if (other.inline_) {
            limb_ = std::exchange(other.limb_, 0);
            PointAtLimb(mpz_sgn(other.value_));
            other.PointAtLimb(0);
            return;
        }
        // The limbs change hands.
        *value_ = *other.value_;
        inline_ = false;
        other.inline_ = true;
        other.limb_ = 0;
        other.PointAtLimb(0);
    }

    mpz_t value_;
    // The magnitude while inline_.
    mp_limb_t limb_ = 0;
    bool inline_ = true;
    CompoundNumberMeasure units_;
};

Integer MakeZero(const Integer&);

Integer operator-(const Integer& x);
Integer operator+(const Integer& x, const Integer& y);
Integer operator+(const Integer& x, std::int32_t n);
Integer operator-(const Integer& x, const Integer& y);
Integer operator*(const Integer& x, const Integer& y);
// Floor division: the quotient is rounded toward minus infinity for every
// sign, the remainder takes the divisor's sign (0 <= r < y for y > 0), and
// x == (x / y) * y + x % y. Both fail with 157 for y = 0.
Integer operator/(const Integer& x, const Integer& y);
Integer operator%(const Integer& x, const Integer& y);

bool operator==(const Integer& x, std::int32_t n);
bool operator!=(const Integer& x, std::int32_t n);
bool operator>(const Integer& x, const Integer& y);
bool operator<(const Integer& x, const Integer& y);
bool operator<(const Integer& x, std::int32_t n);
bool operator<=(const Integer& x, const Integer& y);

Integer Abs(const Integer& x);
// x^n; 157 when the result would pass the exact-size ceiling.
Integer Pow(const Integer& x, std::uint32_t n);
// y must fit 32 bits (388). A negative y has an integer result only for x = 1
// and x = -1; 0 fails as a division by zero and every other x with 157.
Integer Pow(const Integer& x, const Integer& y);
// x must fit 32 bits (388) and not be negative (157); 157 beyond the ceiling.
Integer Factorial(const Integer& x);
// Two's complement meaning for negative values (an endless string of sign bits).
Integer BitAnd(const Integer& x, const Integer& y);
Integer BitOr(const Integer& x, const Integer& y);
Integer BitXor(const Integer& x, const Integer& y);
Integer BitNot(const Integer& x);

// Optional "-" and digits of the base (both letter cases in base 16; white
// space is skipped); no value for any other text.
[[nodiscard]] std::optional<Integer> ParseBinaryInteger(std::u16string_view text);
[[nodiscard]] std::optional<Integer> ParseOctalInteger(std::u16string_view text);
[[nodiscard]] std::optional<Integer> ParseDecimalInteger(std::u16string_view text);
[[nodiscard]] std::optional<Integer> ParseHexInteger(std::u16string_view text);

// A decimal text with an optional fraction and exponent ("12e3", "1.5e1",
// "-4.50E+2"; no spaces, no "+" before the number) read exactly, when its
// value is a whole number. No value for a text of any other form, a value
// that is not whole (1.25), or one beyond the exact-size ceiling ("1e999999999").
[[nodiscard]] std::optional<Integer> ParseWholeDecimal(std::u16string_view text);

}  // namespace tq
