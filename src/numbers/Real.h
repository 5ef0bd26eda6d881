#pragma once
// Real: the binary floating-point number of the Real result type and the part
// type of Complex. An MPFR number whose precision in bits belongs to the value,
// together with its units. Sums and products grow their precision until they
// are exact; comparisons and sums respect the units.

#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "numbers/NumberMeasure.h"
#include "numbers/Precision.h"

namespace tq {

// The display form of a value (SplitResultDigits): sign, mantissa digits
// with their ".", and the decimal exponent.
struct RealDisplayParts {
    bool negative = false;
    std::u16string mantissa;
    bool exponentNegative = false;
    std::u16string exponent;
};

class Real {
public:
    // 0 at 53 bits, no units.
    Real();
    // 0 at `bits`; every constructor fails with MathException 157 for a
    // precision outside 1 to kPrecisionLimitBits - 1.
    explicit Real(std::int32_t bits);
    // The number at `bits`, rounded to nearest when it does not fit.
    Real(std::int32_t bits, std::int32_t n);
    Real(std::int32_t bits, double d);
    Real(std::int32_t bits, std::int32_t n, CompoundNumberMeasure units);
    Real(const Real& other);
    // A moved-from value is NaN at 1 bit, without units.
    Real(Real&& other) noexcept;
    ~Real() = default;

    // Takes the source's precision, value and units.
    Real& operator=(const Real& other);
    Real& operator=(Real&& other) noexcept;
    // The number rounded at the precision the value already has; no units.
    Real& operator=(std::int32_t n);
    Real& operator=(double d);

    std::int32_t GetPrecisionBits() const;
    // Rounds to nearest at `bits` (more or fewer than before).
    void SetPrecisionBits(std::int32_t bits);
    std::int32_t GetPrecisionDigits() const;
    void SetPrecisionDigits(std::int32_t digits);
    void IncreasePrecisionDigit();
    void DecreasePrecisionDigit();
    // Rounds to `digits` only when that holds fewer bits than the value has.
    void LimitPrecisionDigits(std::int32_t digits);

    const CompoundNumberMeasure& GetMeasure() const { return units_; }
    void SetMeasure(CompoundNumberMeasure units) { units_ = std::move(units); }
    Real WithoutMeasure() const;

    bool IsNaN() const { return mpfr_nan_p(value_) != 0; }
    bool IsInf() const { return mpfr_inf_p(value_) != 0; }
    // Zero of either sign.
    bool IsZero() const { return mpfr_zero_p(value_) != 0; }
    bool IsInteger() const { return mpfr_integer_p(value_) != 0; }
    // The sign bit, also for -0 and -inf.
    bool IsNegative() const { return mpfr_signbit(value_) != 0; }

    // The value as a 32-bit integer; MathException 388 when it is not a whole
    // number in that range.
    std::int32_t ToLong() const;

    // The value rounded once to `count` significant decimal digits (at least
    // one): the digits, "-" first for a negative value, and the exponent e of
    // 0.D x 10^e. For finite values; zero gives "0...".
    std::string RoundedDigits(std::size_t count, std::int64_t& exponent) const;
    // The exact document form, e.g. 1.2345000000000000e+03; units not written.
    std::u16string ToText() const;
    // The text readers read the whole text or nothing. True: the text was a
    // number (MPFR's decimal syntax, also its NaN and infinity texts) and is
    // now the value, without units. False: the object is exactly as it was,
    // precision and units included.
    //
    // A decimal text, read at a precision raised so that all its digits count.
    [[nodiscard]] bool SetFromText(std::u16string_view text);
    // An 8-bit decimal text at the current precision, ties away from zero.
    [[nodiscard]] bool SetFromCString(std::string_view text);
    // The most digits, and the largest exponent threshold, a result shows
    // (the limit of the result options), so that no caller can ask for a
    // mantissa of millions of digits.
    static constexpr std::int32_t kMaxDisplayCount = 100;

    Real& operator+=(const Real& y);
    Real& operator-=(const Real& y);
    Real& operator*=(const Real& y);
    Real& operator/=(const Real& y);
    Real& operator/=(std::int32_t n);
    Real& operator*=(double f);
    Real& operator/=(double f);

    // Scales a finite nonzero value by a power of ten so that its leading
    // decimal digit, as the value reads rounded to its own digits, stands at
    // 10^target (d.ddd * 10^target), rounding once at the value's precision;
    // returns that digit's exponent before the scaling. Zero, NaN and
    // infinities are left alone and give 0.
    std::int64_t ScaleToDecimalExponent(std::int64_t target);

    // The MPFR number, for the function bodies and the Complex type. Real
    // places the significand itself, so the precision changes only through
    // SetPrecisionBits: never through mpfr_set_prec, mpfr_prec_round,
    // mpfr_swap or mpfr_clear.
    mpfr_srcptr Mpfr() const { return value_; }
    mpfr_ptr Mpfr() { return value_; }

private:
    friend class RealArithmetic;

    // Significands of up to this many limbs (384 bits: the default precision,
    // the exact products of its values, about 100 digits) live inside the
    // object, so that most results cost no allocation.
    static constexpr std::size_t kInlineLimbs = 6;

    // 0 at `bits`, which the caller has checked: a result about to be computed.
    struct Unchecked {};
    Real(Unchecked, mpfr_prec_t bits);

    // The value becomes 0 at `bits`; the old value is gone, its storage kept
    // when it is large enough.
    void Reshape(mpfr_prec_t bits);
    void ReshapeOnHeap(mpfr_prec_t bits);
    // The same value at `bits`, which must take as many limbs as the current
    // precision and hold the value exactly.
    void Reinterpret(mpfr_prec_t bits);
    // Takes the value of `other` (not its units); `other` is left NaN at 1 bit.
    void TakeValue(Real& other) noexcept;
    // The exact value of `other` at its precision (not its units), where
    // neither significand is on the heap: the copy mpfr_set makes, in place
    // of its call.
    void CopyInlineValue(const Real& other) noexcept;
    // The inline limbs of another value (never this one).
    void CopyInlineLimbs(const Real& other) noexcept;
    void MakeSmallNaN() noexcept;

    mpfr_t value_;
    CompoundNumberMeasure units_;
    // The significand: on the heap when present, else in inline_.
    std::unique_ptr<mp_limb_t[]> heap_;
    std::size_t heapLimbs_ = 0;
    // Zeroed, so that a move copies all of it, a fixed size, without asking
    // how many limbs the value uses.
    mp_limb_t inline_[kInlineLimbs]{};
};

// Arithmetic. Sums and products (also with an int or a double) start at
// max(px, py) + 1 or + 2 (px for the mixed forms) and grow in steps of 5 bits
// until exact, or are rounded to nearest at the last step below the growth
// ceiling; differences and quotients are rounded once. Units combine by the
// Measure* rules; 157 for a result that is NaN or infinite (an operand that
// is, an overflow) and for a quotient by an infinity.
Real operator-(const Real& x);
Real operator+(const Real& x, const Real& y);
Real operator+(const Real& x, std::int32_t n);
Real operator-(const Real& x, const Real& y);
Real operator-(std::int32_t n, const Real& x);
Real operator*(const Real& x, const Real& y);
Real operator*(const Real& x, std::int32_t n);
Real operator*(std::int32_t n, const Real& x);
Real operator*(const Real& x, double f);
Real operator*(double f, const Real& x);
Real operator/(const Real& x, const Real& y);
Real operator/(const Real& x, std::int32_t n);
Real operator/(const Real& x, double f);
Real operator/(std::int32_t n, const Real& x);

// Comparisons; MathException 157 when an operand is NaN. Values with
// different units compare false, except that a zero compares with anything
// in operator> and a plain 0 in the integer forms.
bool operator==(const Real& x, const Real& y);
bool operator==(const Real& x, std::int32_t n);
bool operator!=(const Real& x, const Real& y);
bool operator!=(const Real& x, std::int32_t n);
bool operator>(const Real& x, const Real& y);
bool operator>(const Real& x, std::int32_t n);
bool operator>=(const Real& x, const Real& y);
bool operator>=(const Real& x, std::int32_t n);
bool operator<(const Real& x, const Real& y);
bool operator<(const Real& x, std::int32_t n);
bool operator<=(const Real& x, const Real& y);

// x's precision, widened so that sums of precisions do not overflow; inline,
// as the functions' hot paths ask it many times a call.
inline std::int64_t Bits(const Real& x) {
    return mpfr_get_prec(x.Mpfr());
}

// Units of m raised to the Real y: any y for a plain m and plain y, else y
// must be a whole plain number (389; 388 beyond 32 bits).
CompoundNumberMeasure MeasureRealPower(const CompoundNumberMeasure& m, const Real& y);

}  // namespace tq
