#include "numbers/Rational.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "numbers/DecimalText.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ExactLimits.h"
#include "numbers/ParserException.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

double SizeInBits(mpq_srcptr q) {
    return static_cast<double>(mpz_sizeinbase(mpq_numref(q), 2)) +
           static_cast<double>(mpz_sizeinbase(mpq_denref(q), 2));
}

// Refuses a result of two operands beyond the ceiling before GMP builds it.
void CheckOperandSizes(const Rational& x, const Rational& y) {
    CheckExactResultBits(SizeInBits(x.Get()) + SizeInBits(y.Get()));
}

bool IsZero(const Rational& x) {
    return mpq_sgn(x.Get()) == 0;
}

// A fraction whose numerator and denominator both fit 32 bits: every product
// of two such parts, and the sum of two products, fits 64 bits, so the four
// operations on two of them need neither GMP's temporaries nor the size
// check (far below the ceiling). Lowest terms are unique: the result is the
// one GMP gives.
struct SmallFraction {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

bool ReadSmall(const Rational& x, SmallFraction& out) {
    return x.GetSmallParts(out.num, out.den);
}

// num/den in lowest terms with a positive denominator; den is not 0.
void SetReduced(Rational& r, std::int64_t num, std::int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // A unit numerator or a whole number, as most small results are, is in
    // lowest terms already.
    if (num == 0) {
        den = 1;
    } else if (num != 1 && num != -1 && den != 1) {
        const std::int64_t divisor = std::gcd(num, den);
        num /= divisor;
        den /= divisor;
    }
    r.SetLowestTerms(num, den);
}

enum class Operation { Add, Subtract, Multiply, Divide };

// The result of a small operation into r; false, r untouched, when an
// operand is not small. A divisor is not 0.
bool SmallOperation(Rational& r, const Rational& x, const Rational& y, Operation operation) {
    SmallFraction a;
    SmallFraction b;
    if (!ReadSmall(x, a) || !ReadSmall(y, b))
        return false;
    switch (operation) {
        case Operation::Add:
            SetReduced(r, a.num * b.den + b.num * a.den, a.den * b.den);
            break;
        case Operation::Subtract:
            SetReduced(r, a.num * b.den - b.num * a.den, a.den * b.den);
            break;
        case Operation::Multiply:
            SetReduced(r, a.num * b.num, a.den * b.den);
            break;
        case Operation::Divide:
            SetReduced(r, a.num * b.den, a.den * b.num);
            break;
    }
    return true;
}

// Reads "n/d" or "n" as GMP does, in lowest terms. Documents are outside
// input: a zero denominator must not reach GMP's arithmetic, so such a text
// is as unreadable as any other that names no number.
std::optional<Rational> ReadFraction(const std::string& narrow) {
    if (narrow.find('\0') != std::string::npos)
        return std::nullopt;
    Rational read;
    if (mpq_set_str(read.Get(), narrow.c_str(), 10) != 0)
        return std::nullopt;
    if (mpz_sgn(mpq_denref(read.Get())) == 0)
        return std::nullopt;
    mpq_canonicalize(read.Get());
    return read;
}

// digits * 10^exponent, exactly and in lowest terms: 2.25 is 225/100 = 9/4.
Rational FromDecimal(const DecimalParts& parts) {
    Rational read;
    if (parts.digits.empty())
        return read;
    mpz_ptr num = mpq_numref(read.Get());
    mpz_ptr den = mpq_denref(read.Get());
    mpz_set_str(num, parts.digits.c_str(), 10);
    const auto scale =
        static_cast<unsigned long>(parts.exponent < 0 ? -parts.exponent : parts.exponent);
    if (parts.exponent < 0) {
        mpz_ui_pow_ui(den, 10, scale);
    } else {
        Integer power;
        mpz_ui_pow_ui(power.Get(), 10, scale);
        mpz_mul(num, num, power.Get());
    }
    mpq_canonicalize(read.Get());
    if (parts.negative)
        mpq_neg(read.Get(), read.Get());
    return read;
}

Rational WithValue(const Rational& source, CompoundNumberMeasure units) {
    Rational r;
    mpq_set(r.Get(), source.Get());
    r.SetMeasure(std::move(units));
    return r;
}

CompoundNumberMeasure MeasureOf(Operation operation, const Rational& x, const Rational& y) {
    switch (operation) {
        case Operation::Add:
            return MeasureSum(x.GetMeasure(), y.GetMeasure());
        case Operation::Subtract:
            return MeasureDifference(x.GetMeasure(), y.GetMeasure());
        case Operation::Multiply:
            return MeasureProduct(x.GetMeasure(), y.GetMeasure());
        default:
            return MeasureQuotient(x.GetMeasure(), y.GetMeasure());
    }
}

// x op y into r, which may be x: in 64-bit arithmetic where both are small,
// else by GMP after the size check. A divisor is not 0.
void Operate(Rational& r, const Rational& x, const Rational& y, Operation operation) {
    if (SmallOperation(r, x, y, operation))
        return;
    CheckOperandSizes(x, y);
    switch (operation) {
        case Operation::Add:
            mpq_add(r.Get(), x.Get(), y.Get());
            break;
        case Operation::Subtract:
            mpq_sub(r.Get(), x.Get(), y.Get());
            break;
        case Operation::Multiply:
            mpq_mul(r.Get(), x.Get(), y.Get());
            break;
        case Operation::Divide:
            mpq_div(r.Get(), x.Get(), y.Get());
            break;
    }
}

Rational Combined(const Rational& x, const Rational& y, Operation operation) {
    Rational r;
    r.SetMeasure(MeasureOf(operation, x, y));
    Operate(r, x, y, operation);
    return r;
}

// The same into x's own limbs; x is left as it was where the operation
// throws (units that do not match, a result past the size ceiling).
void CombineInPlace(Rational& x, const Rational& y, Operation operation) {
    // Two plain numbers, the commonest case: no units to combine or move.
    if (x.GetMeasure().IsEmpty() && y.GetMeasure().IsEmpty()) {
        Operate(x, x, y, operation);
        return;
    }
    CompoundNumberMeasure units = MeasureOf(operation, x, y);
    Operate(x, x, y, operation);
    x.SetMeasure(std::move(units));
}

// The same into a left operand that is going away.
Rational CombinedInto(Rational&& x, const Rational& y, Operation operation) {
    CombineInPlace(x, y, operation);
    return std::move(x);
}

}  // namespace

static_assert(GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0,
              "a part of 64 bits is one limb without nails");

Rational::Rational() {
    SetInline(0, 1);
}

Rational::Rational(std::int32_t n) {
    SetInline(n, 1);
}

Rational::Rational(std::int32_t /*bits*/, std::int32_t n) : Rational(n) {}

Rational::Rational(std::int32_t n, CompoundNumberMeasure units) : units_(std::move(units)) {
    SetInline(n, 1);
}

Rational::Rational(std::u16string_view text) : Rational() {
    std::optional<Rational> read = ReadFraction(NarrowString(text));
    if (!read)
        throw MathException(err::kBadNumberText);
    TakeValue(*read);
}

Rational::Rational(const Rational& other)
    : limbs_{other.limbs_[0], other.limbs_[1]}, units_(other.units_) {
    if (other.inline_) {
        PointAtLimbs(mpq_sgn(other.value_));
    } else {
        inline_ = false;
        mpq_init(value_);
        mpq_set(value_, other.value_);
    }
}

Rational& Rational::operator=(const Rational& other) {
    if (this != &other) {
        units_ = other.units_;
        if (!inline_) {
            mpq_set(value_, other.value_);
        } else if (other.inline_) {
            limbs_[0] = other.limbs_[0];
            limbs_[1] = other.limbs_[1];
            PointAtLimbs(mpq_sgn(other.value_));
        } else {
            inline_ = false;
            mpq_init(value_);
            mpq_set(value_, other.value_);
        }
    }
    return *this;
}

Rational& Rational::operator=(Rational&& other) noexcept {
    units_ = std::move(other.units_);
    if (inline_)
        TakeValue(other);
    else if (!other.inline_)
        mpq_swap(value_, other.value_);
    else
        mpq_set(value_, other.value_);
    return *this;
}

Rational& Rational::operator=(std::int32_t n) {
    SetLowestTerms(n, 1);
    units_ = CompoundNumberMeasure();
    return *this;
}

void Rational::Allocate() {
    mpq_t owned;
    mpq_init(owned);
    mpq_set(owned, value_);
    *value_ = *owned;
    inline_ = false;
}

bool Rational::GetSmallParts(std::int64_t& num, std::int64_t& den) const {
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (inline_) {
        const int sign = mpq_sgn(value_);
        if (limbs_[1] > kMax || limbs_[0] > (sign < 0 ? kMax + 1 : kMax))
            return false;
        num =
            sign < 0 ? -static_cast<std::int64_t>(limbs_[0]) : static_cast<std::int64_t>(limbs_[0]);
        den = static_cast<std::int64_t>(limbs_[1]);
        return true;
    }
    mpz_srcptr n = mpq_numref(value_);
    mpz_srcptr d = mpq_denref(value_);
    if (!mpz_fits_sint_p(n) || !mpz_fits_sint_p(d))
        return false;
    num = mpz_get_si(n);
    den = mpz_get_si(d);
    return true;
}

void Rational::SetLowestTerms(std::int64_t num, std::int64_t den) {
    if (inline_)
        SetInline(num, static_cast<std::uint64_t>(den));
    else
        mpq_set_si(value_, static_cast<long>(num), static_cast<unsigned long>(den));
}

// Each as the operator gives it, computed in this value's own limbs: no
// value made and moved in.
Rational& Rational::operator+=(const Rational& y) {
    CombineInPlace(*this, y, Operation::Add);
    return *this;
}
Rational& Rational::operator-=(const Rational& y) {
    CombineInPlace(*this, y, Operation::Subtract);
    return *this;
}
Rational& Rational::operator*=(const Rational& y) {
    CombineInPlace(*this, y, Operation::Multiply);
    return *this;
}
Rational& Rational::operator/=(const Rational& y) {
    if (IsZero(y))
        throw MathException(err::kOutOfRange);
    CombineInPlace(*this, y, Operation::Divide);
    return *this;
}

Rational Rational::WithoutMeasure() const {
    return WithValue(*this, {});
}

Integer Rational::GetNumerator() const {
    Integer r;
    r = mpq_numref(value_);
    return r;
}

Integer Rational::GetDenominator() const {
    Integer r;
    r = mpq_denref(value_);
    return r;
}

std::u16string Rational::ToText() const {
    // Room for both digit strings, the sign, the "/" and the terminating zero.
    std::string text(
        mpz_sizeinbase(mpq_numref(value_), 10) + mpz_sizeinbase(mpq_denref(value_), 10) + 3, '\0');
    mpq_get_str(text.data(), 10, value_);
    text.resize(std::strlen(text.c_str()));
    return WidenString(text);
}

bool Rational::SetFromText(std::u16string_view text) {
    const std::string narrow = NarrowString(text);
    std::optional<Rational> read;
    if (narrow.find('.') == std::string::npos) {
        read = ReadFraction(narrow);
    } else if (const auto parts = SplitDecimal(narrow, ExponentMark::Refused)) {
        read = FromDecimal(*parts);
    }
    if (!read)
        return false;
    *this = std::move(*read);
    units_ = CompoundNumberMeasure();
    return true;
}

std::optional<Rational> ParseExactDecimal(std::u16string_view text) {
    const auto parts = SplitDecimal(NarrowString(text), ExponentMark::Allowed);
    if (!parts || !IsWithinExactCeiling(ExactBitsBound(*parts)))
        return std::nullopt;
    return FromDecimal(*parts);
}

Rational MakeZero(const Rational&) {
    return Rational();
}

Rational operator-(const Rational& x) {
    Rational r = x;
    mpq_neg(r.Get(), r.Get());
    return r;
}

Rational operator+(const Rational& x, const Rational& y) {
    return Combined(x, y, Operation::Add);
}

Rational operator-(const Rational& x, const Rational& y) {
    return Combined(x, y, Operation::Subtract);
}

Rational operator+(const Rational& x, std::int32_t n) {
    Rational r;
    r.SetMeasure(MeasureSum(x.GetMeasure(), n));
    mpq_set_si(r.Get(), n, 1);
    mpq_add(r.Get(), x.Get(), r.Get());
    return r;
}

Rational operator-(std::int32_t n, const Rational& x) {
    Rational r;
    r.SetMeasure(MeasureDifference(n, x.GetMeasure()));
    mpq_set_si(r.Get(), n, 1);
    mpq_sub(r.Get(), r.Get(), x.Get());
    return r;
}

Rational operator*(const Rational& x, const Rational& y) {
    return Combined(x, y, Operation::Multiply);
}

Rational operator*(const Rational& x, std::int32_t n) {
    Rational r = x;
    const Rational factor(n);
    mpq_mul(r.Get(), x.Get(), factor.Get());
    return r;
}

Rational operator/(const Rational& x, const Rational& y) {
    if (IsZero(y))
        throw MathException(err::kOutOfRange);
    return Combined(x, y, Operation::Divide);
}

Rational operator/(const Rational& x, std::int32_t n) {
    if (n == 0)
        throw MathException(err::kOutOfRange);
    Rational r = x;
    const Rational divisor(n);
    mpq_div(r.Get(), x.Get(), divisor.Get());
    return r;
}

Rational operator/(std::int32_t n, const Rational& x) {
    if (IsZero(x))
        throw MathException(err::kOutOfRange);
    Rational r(n);
    r.SetMeasure(MeasureQuotient(n, x.GetMeasure()));
    mpq_div(r.Get(), r.Get(), x.Get());
    return r;
}

Rational operator+(Rational&& x, const Rational& y) {
    return CombinedInto(std::move(x), y, Operation::Add);
}

Rational operator-(Rational&& x, const Rational& y) {
    return CombinedInto(std::move(x), y, Operation::Subtract);
}

Rational operator*(Rational&& x, const Rational& y) {
    return CombinedInto(std::move(x), y, Operation::Multiply);
}

Rational operator/(Rational&& x, const Rational& y) {
    if (IsZero(y))
        throw MathException(err::kOutOfRange);
    return CombinedInto(std::move(x), y, Operation::Divide);
}

bool operator==(const Rational& x, std::int32_t n) {
    return IsDimensionless(x.GetMeasure()) && mpq_cmp_si(x.Get(), n, 1) == 0;
}

bool operator>(const Rational& x, const Rational& y) {
    return x.GetMeasure() == y.GetMeasure() && mpq_cmp(x.Get(), y.Get()) > 0;
}

bool operator>=(const Rational& x, const Rational& y) {
    return x.GetMeasure() == y.GetMeasure() && mpq_cmp(x.Get(), y.Get()) >= 0;
}

bool operator<(const Rational& x, const Rational& y) {
    return x.GetMeasure() == y.GetMeasure() && mpq_cmp(x.Get(), y.Get()) < 0;
}

bool operator<=(const Rational& x, const Rational& y) {
    return x.GetMeasure() == y.GetMeasure() && mpq_cmp(x.Get(), y.Get()) <= 0;
}

bool operator<(const Rational& x, std::int32_t n) {
    return (n == 0 || IsDimensionless(x.GetMeasure())) && mpq_cmp_si(x.Get(), n, 1) < 0;
}

Rational Pow(const Rational& x, std::int32_t n) {
    if (n == 0)
        return Rational(1);
    if (IsZero(x) && IsDimensionless(x.GetMeasure()) && n > 0)
        return Rational();
    // Widened first: |INT_MIN| does not fit 32 bits.
    std::int64_t e = std::abs(static_cast<std::int64_t>(n));
    // 0, 1 and -1 keep their size whatever the exponent.
    if (mpz_cmpabs_ui(mpq_numref(x.Get()), 1) > 0 || mpz_cmp_ui(mpq_denref(x.Get()), 1) > 0)
        CheckExactResultBits(SizeInBits(x.Get()) * static_cast<double>(e));
    Rational result(1);
    Rational b = x;
    while (e > 0) {
        if (e % 2 == 1) {
            result *= b;
            --e;
        } else {
            b *= b;
            e /= 2;
        }
    }
    return n < 0 ? 1 / result : result;
}

Rational Pow(const Rational& x, const Rational& y) {
    if (mpz_cmp_ui(mpq_denref(y.Get()), 1) != 0 || !IsDimensionless(y.GetMeasure()))
        throw MathException(err::kNotWhole);
    return Pow(x, y.GetNumerator().ToLong());
}

Rational Abs(const Rational& x) {
    Rational r;
    mpq_abs(r.Get(), x.Get());
    return r;
}

}  // namespace tq
