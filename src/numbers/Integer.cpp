/*
 * Does exact whole-number arithmetic on GMP, with a short cut for values whose magnitude fits one
 * limb. Operators first read both operands as a magnitude and a sign and compute in 128 bits;
 * where an operand or the result is too big for a limb, they fall back to GMP. Such a fallback
 * writes through the non-const Get(), which turns the read-only limb view into allocated storage.
 * Text goes through one reader that tries plain digits first and GMP second. Powers, products and
 * factorials check the expected size before computing.
 */
#include "numbers/Integer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

#include "numbers/DecimalText.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ExactLimits.h"
#include "numbers/ParserException.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

// 0 stands for an unknown notation; ToText and Parse test for it before the base reaches GMP.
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

// The value of a text of an optional "-" and digits of the base alone, when
// it surely fits 63 bits; nothing for any other text, which GMP reads.
std::optional<std::int64_t> SmallInBase(std::u16string_view text, int base) {
    // A lone "-" or an empty text leaves no digits and goes on to GMP, which refuses it.
    const bool negative = !text.empty() && text.front() == u'-';
    const std::u16string_view digits = text.substr(negative ? 1 : 0);
    // Digits that cannot reach 2^63.
    const std::size_t most = base == 2 ? 62 : base == 8 ? 20 : base == 10 ? 18 : 15;
    // The limits leave room below 2^63: 62 binary digits stay under 2^62, 20 octal or 15 hex
    // digits under 2^60, and 18 decimal digits under 10^18. This is why the loop needs no overflow
    // check. Leading zeros count as digits, so a long text of a small value takes the GMP path.
    if (digits.empty() || digits.size() > most)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char16_t c : digits) {
        // Starts at the base, an impossible digit, so that a character in none of the ranges fails
        // the test below, as "a" does in base 10.
        int digit = base;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

// Tries the allocation-free path first. A miss there is no verdict on the text: it may be too long
// or hold white space that GMP skips, so only GMP's answer counts as a failure.
std::optional<Integer> ReadInBase(std::u16string_view text, int base) {
    Integer read;
    if (const std::optional<std::int64_t> small = SmallInBase(text, base)) {
        const std::int64_t v = *small;
        // The magnitude is formed by unsigned subtraction: -5 becomes 0 - (2^64 - 5) = 5 with
        // 64-bit limbs. "-0" arrives as 0 and gets sign 0.
        read.SetSmall(v < 0 ? 0 - static_cast<mp_limb_t>(v) : static_cast<mp_limb_t>(v),
                      v < 0 ? -1 : (v > 0 ? 1 : 0));
        return read;
    }
    const std::string narrow = NarrowString(text);
    // GMP stops at a zero byte and would accept whatever came before it.
    if (narrow.find('\0') != std::string::npos)
        return std::nullopt;
    if (mpz_set_str(read.Get(), narrow.c_str(), base) != 0)
        return std::nullopt;
    return read;
}

// A signed sum or difference of two one-limb magnitudes, in the result's own
// limb where its magnitude fits one.
bool SetSmallResult(Integer& r, __int128 value) {
    // Negating after the cast to unsigned keeps the magnitude defined for every value: -2 gives
    // magnitude 2 and sign -1.
    const unsigned __int128 magnitude = value < 0 ? 0 - static_cast<unsigned __int128>(value)
                                                  : static_cast<unsigned __int128>(value);
    // With 64-bit limbs, (2^64 - 1) + 1 is one too many; r is not yet written, so the caller can
    // still run GMP on the same operands.
    if (magnitude > std::numeric_limits<mp_limb_t>::max())
        return false;
    r.SetSmall(static_cast<mp_limb_t>(magnitude), value < 0 ? -1 : (value > 0 ? 1 : 0));
    return true;
}

// Widening comes before the sign: a full limb needs all its bits for the magnitude, and the sum or
// difference of two such values still fits 128 signed bits.
__int128 Signed(mp_limb_t magnitude, int sign) {
    const auto m = static_cast<__int128>(magnitude);
    return sign < 0 ? -m : m;
}

// x op y where both fit one limb, in r's own limb where the result does;
// false, r untouched, otherwise.
template <typename Op>
bool SmallArithmetic(Integer& r, const Integer& x, const Integer& y, Op op) {
    // Both operands are copied out before r is written, which lets += and -= pass the same object
    // as r and x, and even as y.
    mp_limb_t a = 0;
    mp_limb_t b = 0;
    int signA = 0;
    int signB = 0;
    return x.GetSmall(a, signA) && y.GetSmall(b, signB) &&
           SetSmallResult(r, op(Signed(a, signA), Signed(b, signB)));
}

// log2(n!) by Stirling's formula, close enough for a size ceiling.
double FactorialBits(std::int32_t n) {
    // The formula takes log2 of n, which has no finite value at 0. For n = 10 it gives about 21.8
    // bits, and 10! = 3628800 needs 22.
    if (n < 2)
        return 1.0;
    const double x = n;
    return x * std::log2(x) - x * std::numbers::log2e + 0.5 * std::log2(2.0 * std::numbers::pi * x);
}

}  // namespace

Integer::Integer() {
    PointAtLimb(0);
}

Integer::Integer(std::int32_t n) {
    // Widened to 64 bits first, so that the lowest 32-bit value, -2^31, gets the magnitude 2^31
    // without a signed overflow.
    limb_ = n < 0 ? 0 - static_cast<mp_limb_t>(static_cast<std::int64_t>(n))
                  : static_cast<mp_limb_t>(n);
    PointAtLimb(n < 0 ? -1 : (n > 0 ? 1 : 0));
}

Integer::Integer(std::int32_t /*bits*/, std::int32_t n) : Integer(n) {}

Integer::Integer(std::u16string_view decimalText) : Integer() {
    std::optional<Integer> read = ReadInBase(decimalText, 10);
    if (!read)
        throw MathException(err::kBadNumberText);
    TakeValue(*read);
}

// Delegating to the default constructor first makes value_ a valid inline zero, which SetValue
// needs in order to choose its branch.
Integer::Integer(const Integer& other) : Integer() {
    SetValue(other.value_);
}

// Moves an inline value into storage GMP may resize. The value is copied while value_ still views
// limb_, and only then is the header replaced; clearing inline_ makes the destructor free the new
// limbs.
void Integer::Allocate() {
    mpz_t allocated;
    mpz_init2(allocated, GMP_NUMB_BITS);
    mpz_set(allocated, value_);
    *value_ = *allocated;
    inline_ = false;
}

// Asks for the size, not for inline_: a small value in allocated limbs, as Abs returns for -5,
// also takes the short paths. Zero has no limbs, and mpz_getlimbn then yields 0.
bool Integer::GetSmall(mp_limb_t& magnitude, int& sign) const {
    if (mpz_size(value_) > 1)
        return false;
    magnitude = mpz_getlimbn(value_, 0);
    sign = mpz_sgn(value_);
    return true;
}

void Integer::SetSmall(mp_limb_t magnitude, int sign) {
    static_assert(sizeof(mp_limb_t) == sizeof(unsigned long));
    // Allocated limbs are reused rather than dropped, since pointing value_ at limb_ here would
    // leak them. GMP takes the magnitude as an unsigned long, hence the assertion above.
    if (!inline_) {
        mpz_set_ui(value_, magnitude);
        if (sign < 0)
            mpz_neg(value_, value_);
        return;
    }
    limb_ = magnitude;
    // A zero magnitude forces sign 0: a view of size 1 or -1 over a zero limb would not be a valid
    // GMP number.
    PointAtLimb(magnitude == 0 ? 0 : sign);
}

Integer& Integer::operator=(const Integer& other) {
    return *this = other.value_;
}

Integer& Integer::operator=(Integer&& other) noexcept {
    ReplaceValue(other);
    units_ = CompoundNumberMeasure();
    return *this;
}

Integer& Integer::operator=(mpz_srcptr value) {
    SetValue(value);
    units_ = CompoundNumberMeasure();
    return *this;
}

// Three cases by ownership: two allocated values swap limbs, an allocated target copies the single
// limb of an inline source, and an inline target takes over whatever the source has. The copy
// needs no new memory, because Allocate makes room for at least one limb.
void Integer::ReplaceValue(Integer& other) noexcept {
    if (!inline_ && !other.inline_)
        mpz_swap(value_, other.value_);
    else if (!inline_)
        // Its allocated limbs are kept for the next value.
        mpz_set(value_, other.value_);
    else
        TakeValue(other);
}

void Integer::SetValue(mpz_srcptr value) {
    if (inline_ && mpz_size(value) <= 1) {
        limb_ = mpz_getlimbn(value, 0);
        PointAtLimb(mpz_sgn(value));
    } else {
        // Get() allocates if the value is still inline, so a target that once held a large number
        // stays allocated even when a small one is assigned.
        mpz_set(Get(), value);
    }
}

// Each as the operator gives it (which leaves the units out), computed in
// this value's own storage: no value made and moved in.
Integer& Integer::operator+=(const Integer& y) {
    if (!SmallArithmetic(*this, *this, y, std::plus<>()))
        mpz_add(Get(), Get(), y.Get());
    units_ = {};
    return *this;
}
Integer& Integer::operator-=(const Integer& y) {
    if (!SmallArithmetic(*this, *this, y, std::minus<>()))
        mpz_sub(Get(), Get(), y.Get());
    units_ = {};
    return *this;
}
Integer& Integer::operator*=(const Integer& y) {
    // Goes through operator* for its size check; the move assignment then empties the units.
    return *this = *this * y;
}
Integer& Integer::operator/=(const Integer& y) {
    // GMP aborts the process on a zero divisor, so the test must come first.
    if (mpz_sgn(y.Get()) == 0)
        throw MathException(err::kOutOfRange);
    mpz_fdiv_q(Get(), Get(), y.Get());
    units_ = {};
    return *this;
}

std::int32_t Integer::ToLong() const {
    static_assert(sizeof(int) == sizeof(std::int32_t));
    // GMP tests against the range of int, which the assertion above ties to 32 bits.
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
    // Read into a separate object, so a failure leaves this value as it was.
    std::optional<Integer> read = ReadInBase(text, base);
    if (!read)
        return false;
    ReplaceValue(*read);
    return true;
}

bool Integer::SetFromDecimalText(std::u16string_view text) {
    std::optional<Integer> read = ReadInBase(text, 10);
    if (!read)
        return false;
    ReplaceValue(*read);
    units_ = CompoundNumberMeasure();
    return true;
}

Integer MakeZero(const Integer&) {
    return Integer();
}

Integer operator-(const Integer& x) {
    Integer r;
    mp_limb_t m = 0;
    int sign = 0;
    // SetSmall turns a zero magnitude into sign 0, so negating 0 stays 0.
    if (x.GetSmall(m, sign))
        r.SetSmall(m, -sign);
    else
        mpz_neg(r.Get(), x.Get());
    return r;
}

Integer operator+(const Integer& x, const Integer& y) {
    Integer r;
    if (!SmallArithmetic(r, x, y, std::plus<>()))
        mpz_add(r.Get(), x.Get(), y.Get());
    return r;
}

Integer operator+(const Integer& x, std::int32_t n) {
    return x + Integer(n);
}

Integer operator-(const Integer& x, const Integer& y) {
    Integer r;
    if (!SmallArithmetic(r, x, y, std::minus<>()))
        mpz_sub(r.Get(), x.Get(), y.Get());
    return r;
}

Integer operator*(const Integer& x, const Integer& y) {
    // A product has at most as many bits as its factors together. Adding them as doubles cannot
    // wrap around, and the check runs before any large allocation.
    CheckExactResultBits(static_cast<double>(mpz_sizeinbase(x.Get(), 2)) +
                         static_cast<double>(mpz_sizeinbase(y.Get(), 2)));
    Integer r;
    mp_limb_t a = 0;
    mp_limb_t b = 0;
    int signA = 0;
    int signB = 0;
    // Two one-limb magnitudes' product fits 128 unsigned bits.
    const bool small = x.GetSmall(a, signA) && y.GetSmall(b, signB);
    const unsigned __int128 product = small ? static_cast<unsigned __int128>(a) * b : 0;
    // With 64-bit limbs, 2^40 * 2^40 = 2^80 has small operands but no one-limb result, so it still
    // goes to GMP.
    if (small && product <= std::numeric_limits<mp_limb_t>::max())
        r.SetSmall(static_cast<mp_limb_t>(product), signA * signB);
    else
        mpz_mul(r.Get(), x.Get(), y.Get());
    return r;
}

Integer operator/(const Integer& x, const Integer& y) {
    if (mpz_sgn(y.Get()) == 0)
        throw MathException(err::kOutOfRange);
    Integer r;
    // Floor rounding: -7 / 2 gives -4, and operator% gives the matching remainder 1, as -4 * 2 + 1
    // = -7.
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
    // The exponent must fit 32 bits even where the base is 1, since ToLong throws before the base
    // is looked at.
    const std::int32_t n = y.ToLong();
    if (n >= 0)
        return Pow(x, static_cast<std::uint32_t>(n));
    if (x == 1)
        return Integer(1);
    // Comparing the remainder with 0 handles negative exponents, where an odd n gives -1 in C++:
    // (-1)^-3 is -1.
    if (x == -1)
        return Integer(n % 2 == 0 ? 1 : -1);
    // 0^-n divides by zero; any other base has a fraction as its result.
    throw MathException(err::kOutOfRange);
}

Integer Factorial(const Integer& x) {
    const std::int32_t n = x.ToLong();
    if (n < 0)
        throw MathException(err::kOutOfRange);
    // The size is estimated before mpz_fac_ui starts, because the factorial itself would be the
    // costly step.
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
    // The complement is -x - 1, so 5 becomes -6.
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
    // The text is split into digits and a power of ten: "12e3" is 12 and 3, "1.5e1" is 15 and 0.
    // The size bound is tested before the power is built, so a short text with a huge exponent
    // costs nothing.
    const std::optional<DecimalParts> parts =
        SplitDecimal(NarrowString(text), ExponentMark::Allowed);
    // The digits end in a non-zero digit, so any power of ten below 1 leaves
    // a fraction.
    if (!parts || parts->exponent < 0 || !IsWithinExactCeiling(ExactBitsBound(*parts)))
        return std::nullopt;
    Integer r;
    // Zero has no digits left, and GMP would refuse an empty text.
    if (parts->digits.empty())
        return r;
    mpz_set_str(r.Get(), parts->digits.c_str(), 10);
    Integer scale;
    mpz_ui_pow_ui(scale.Get(), 10, static_cast<unsigned long>(parts->exponent));
    mpz_mul(r.Get(), r.Get(), scale.Get());
    // The sign is kept apart from the digits and goes on last.
    if (parts->negative)
        mpz_neg(r.Get(), r.Get());
    return r;
}

}  // namespace tq
