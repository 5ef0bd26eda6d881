#include "numbers/Integer.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "numbers/DecimalText.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ExactLimits.h"
#include "numbers/ParserException.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

int BaseOfNotation(std::int32_t notation) {
    switch (notation) {
        case kNotationBinary:
            return 2;
        case kNotationOctal:
            return 8;
        case kNotationDecimal:
            return 10;
        case kNotationHex:
            return 16;
        default:
            return 0;
    }
}

std::optional<Integer> ReadInBase(std::u16string_view text, int base) {
    const std::string narrow = NarrowString(text);
    // GMP stops at a zero byte and would accept whatever came before it.
    if (narrow.find('\0') != std::string::npos)
        return std::nullopt;
    Integer read;
    if (mpz_set_str(read.Get(), narrow.c_str(), base) != 0)
        return std::nullopt;
    return read;
}

// log2(n!) by Stirling's formula, close enough for a size ceiling.
double FactorialBits(std::int32_t n) {
    if (n < 2)
        return 1.0;
    const double x = n;
    return x * std::log2(x) - x * std::numbers::log2e + 0.5 * std::log2(2.0 * std::numbers::pi * x);
}

}  // namespace

Integer::Integer() {
    mpz_init(value_);
}

Integer::Integer(std::int32_t n) {
    mpz_init_set_si(value_, n);
}

Integer::Integer(std::int32_t /*bits*/, std::int32_t n) : Integer(n) {}

Integer::Integer(std::u16string_view decimalText) : Integer() {
    std::optional<Integer> read = ReadInBase(decimalText, 10);
    if (!read)
        throw MathException(err::kBadNumberText);
    mpz_swap(value_, read->value_);
}

Integer::Integer(const Integer& other) {
    mpz_init_set(value_, other.value_);
}

Integer& Integer::operator=(const Integer& other) {
    mpz_set(value_, other.value_);
    units_ = CompoundNumberMeasure();
    return *this;
}

Integer& Integer::operator=(Integer&& other) noexcept {
    mpz_swap(value_, other.value_);
    units_ = CompoundNumberMeasure();
    return *this;
}

Integer& Integer::operator=(mpz_srcptr value) {
    mpz_set(value_, value);
    units_ = CompoundNumberMeasure();
    return *this;
}

Integer& Integer::operator+=(const Integer& y) {
    return *this = *this + y;
}
Integer& Integer::operator-=(const Integer& y) {
    return *this = *this - y;
}
Integer& Integer::operator*=(const Integer& y) {
    return *this = *this * y;
}
Integer& Integer::operator/=(const Integer& y) {
    return *this = *this / y;
}

std::int32_t Integer::ToLong() const {
    static_assert(sizeof(int) == sizeof(std::int32_t));
    if (!mpz_fits_sint_p(value_))
        throw MathException(err::kNotALong);
    return static_cast<std::int32_t>(mpz_get_si(value_));
}

std::u16string Integer::ToDecimalText() const {
    return ToText(kNotationDecimal);
}

std::u16string Integer::ToText(std::int32_t notation) const {
    const int base = BaseOfNotation(notation);
    if (base == 0)
        return {};
    // Room for every digit, the sign and the terminating zero.
    std::string digits(mpz_sizeinbase(value_, base) + 2, '\0');
    mpz_get_str(digits.data(), base, value_);
    digits.resize(std::strlen(digits.c_str()));
    return WidenString(digits);
}

bool Integer::Parse(std::u16string_view text, std::int32_t notation) {
    const int base = BaseOfNotation(notation);
    if (base == 0)
        return false;
    std::optional<Integer> read = ReadInBase(text, base);
    if (!read)
        return false;
    mpz_swap(value_, read->value_);
    return true;
}

bool Integer::SetFromDecimalText(std::u16string_view text) {
    std::optional<Integer> read = ReadInBase(text, 10);
    if (!read)
        return false;
    mpz_swap(value_, read->value_);
    units_ = CompoundNumberMeasure();
    return true;
}

Integer MakeZero(const Integer&) {
    return Integer();
}

Integer operator-(const Integer& x) {
    Integer r;
    mpz_neg(r.Get(), x.Get());
    return r;
}

Integer operator+(const Integer& x, const Integer& y) {
    Integer r;
    mpz_add(r.Get(), x.Get(), y.Get());
    return r;
}

Integer operator+(const Integer& x, std::int32_t n) {
    return x + Integer(n);
}

Integer operator-(const Integer& x, const Integer& y) {
    Integer r;
    mpz_sub(r.Get(), x.Get(), y.Get());
    return r;
}

Integer operator*(const Integer& x, const Integer& y) {
    CheckExactResultBits(static_cast<double>(mpz_sizeinbase(x.Get(), 2)) +
                         static_cast<double>(mpz_sizeinbase(y.Get(), 2)));
    Integer r;
    mpz_mul(r.Get(), x.Get(), y.Get());
    return r;
}

Integer operator/(const Integer& x, const Integer& y) {
    if (mpz_sgn(y.Get()) == 0)
        throw MathException(err::kOutOfRange);
    Integer r;
    mpz_fdiv_q(r.Get(), x.Get(), y.Get());
    return r;
}

Integer operator%(const Integer& x, const Integer& y) {
    if (mpz_sgn(y.Get()) == 0)
        throw MathException(err::kOutOfRange);
    Integer r;
    mpz_fdiv_r(r.Get(), x.Get(), y.Get());
    return r;
}

bool operator==(const Integer& x, std::int32_t n) {
    return mpz_cmp_si(x.Get(), n) == 0;
}
bool operator!=(const Integer& x, std::int32_t n) {
    return !(x == n);
}
bool operator>(const Integer& x, const Integer& y) {
    return mpz_cmp(x.Get(), y.Get()) > 0;
}
bool operator<(const Integer& x, const Integer& y) {
    return mpz_cmp(x.Get(), y.Get()) < 0;
}
bool operator<(const Integer& x, std::int32_t n) {
    return mpz_cmp_si(x.Get(), n) < 0;
}
bool operator<=(const Integer& x, const Integer& y) {
    return mpz_cmp(x.Get(), y.Get()) <= 0;
}

Integer Abs(const Integer& x) {
    Integer r;
    mpz_abs(r.Get(), x.Get());
    return r;
}

Integer Pow(const Integer& x, std::uint32_t n) {
    // 0, 1 and -1 stay small whatever the exponent.
    if (mpz_cmpabs_ui(x.Get(), 1) > 0)
        CheckExactResultBits(static_cast<double>(mpz_sizeinbase(x.Get(), 2)) * n);
    Integer r;
    mpz_pow_ui(r.Get(), x.Get(), n);
    return r;
}

Integer Pow(const Integer& x, const Integer& y) {
    const std::int32_t n = y.ToLong();
    if (n >= 0)
        return Pow(x, static_cast<std::uint32_t>(n));
    if (x == 1)
        return Integer(1);
    if (x == -1)
        return Integer(n % 2 == 0 ? 1 : -1);
    // 0^-n divides by zero; any other base has a fraction as its result.
    throw MathException(err::kOutOfRange);
}

Integer Factorial(const Integer& x) {
    const std::int32_t n = x.ToLong();
    if (n < 0)
        throw MathException(err::kOutOfRange);
    CheckExactResultBits(FactorialBits(n));
    Integer r;
    mpz_fac_ui(r.Get(), static_cast<unsigned long>(n));
    return r;
}

Integer BitAnd(const Integer& x, const Integer& y) {
    Integer r;
    mpz_and(r.Get(), x.Get(), y.Get());
    return r;
}

Integer BitOr(const Integer& x, const Integer& y) {
    Integer r;
    mpz_ior(r.Get(), x.Get(), y.Get());
    return r;
}

Integer BitXor(const Integer& x, const Integer& y) {
    Integer r;
    mpz_xor(r.Get(), x.Get(), y.Get());
    return r;
}

Integer BitNot(const Integer& x) {
    Integer r;
    mpz_com(r.Get(), x.Get());
    return r;
}

std::optional<Integer> ParseBinaryInteger(std::u16string_view text) {
    return ReadInBase(text, 2);
}
std::optional<Integer> ParseOctalInteger(std::u16string_view text) {
    return ReadInBase(text, 8);
}
std::optional<Integer> ParseDecimalInteger(std::u16string_view text) {
    return ReadInBase(text, 10);
}
std::optional<Integer> ParseHexInteger(std::u16string_view text) {
    return ReadInBase(text, 16);
}

std::optional<Integer> ParseWholeDecimal(std::u16string_view text) {
    const std::optional<DecimalParts> parts =
        SplitDecimal(NarrowString(text), ExponentMark::Allowed);
    // The digits end in a non-zero digit, so any power of ten below 1 leaves
    // a fraction.
    if (!parts || parts->exponent < 0 || !IsWithinExactCeiling(ExactBitsBound(*parts)))
        return std::nullopt;
    Integer r;
    if (parts->digits.empty())
        return r;
    mpz_set_str(r.Get(), parts->digits.c_str(), 10);
    Integer scale;
    mpz_ui_pow_ui(scale.Get(), 10, static_cast<unsigned long>(parts->exponent));
    mpz_mul(r.Get(), r.Get(), scale.Get());
    if (parts->negative)
        mpz_neg(r.Get(), r.Get());
    return r;
}

}  // namespace tq
