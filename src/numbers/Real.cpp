#include "numbers/Real.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "numbers/ErrorCodes.h"
#include "numbers/NumbersInternal.h"
#include "numbers/ParserException.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

static_assert(sizeof(int) == sizeof(std::int32_t), "mpfr_fits_sint_p must test 32 bits");

struct MpfrStringFree {
    void operator()(char* text) const { mpfr_free_str(text); }
};
using MpfrString = std::unique_ptr<char, MpfrStringFree>;

using BinaryOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

std::size_t LimbsFor(mpfr_prec_t bits) {
    return mpfr_custom_get_size(bits) / sizeof(mp_limb_t);
}

// The precision an exact result of `used` bits keeps when it started at
// `start` and grew in steps of 5 bits.
std::int64_t GrownBits(std::int64_t start, std::int64_t used) {
    return used <= start ? start : start + (used - start + 4) / 5 * 5;
}

// Bits that surely hold the exact sum of two regular numbers, from their
// lowest and highest set bits.
std::int64_t SumBits(mpfr_srcptr x, mpfr_srcptr y) {
    const std::int64_t topX = mpfr_get_exp(x), topY = mpfr_get_exp(y);
    const std::int64_t bottom =
        std::min(topX - mpfr_min_prec(x), topY - static_cast<std::int64_t>(mpfr_min_prec(y)));
    return std::max(topX, topY) + 1 - bottom;
}

// Every operator fails where its value is no number (a NaN, or an infinity
// from an operand, a pole or an overflow), so that none reaches a later step:
// 1 / ln 0 must not come out as 0.
void CheckNumber(const Real& r) {
    if (!mpfr_number_p(r.Mpfr()))
        throw MathException(err::kOutOfRange);
}

// A quotient also by an infinite divisor, which would give a finite 0.
void CheckQuotient(const Real& r, bool infiniteDivisor) {
    if (!mpfr_number_p(r.Mpfr()) || infiniteDivisor)
        throw MathException(err::kOutOfRange);
}

void CheckNotNaN(const Real& x) {
    if (x.IsNaN())
        throw MathException(err::kOutOfRange);
}

void CheckNotNaN(const Real& x, const Real& y) {
    if (x.IsNaN() || y.IsNaN())
        throw MathException(err::kOutOfRange);
}

// MPFR's digits of the value, rounded to nearest to `count` digits (0: as many
// as reading back needs), with e such that the value is 0.digits * 10^e.
std::string DecimalDigits(mpfr_srcptr value, std::int64_t count, std::int64_t& exponent) {
    mpfr_exp_t e = 0;
    MpfrString text(
        mpfr_get_str(nullptr, &e, 10, static_cast<std::size_t>(count), value, MPFR_RNDN));
    exponent = e;
    return text ? std::string(text.get()) : std::string();
}

}  // namespace

// --- storage ---

inline void Real::Reshape(mpfr_prec_t bits) {
    if (LimbsFor(bits) > kInlineLimbs || heap_) {
        ReshapeOnHeap(bits);
        return;
    }
    mpfr_custom_init(inline_, bits);
    mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, bits, inline_);
}

// Reshape where the heap is involved: a significand too large for the object,
// or one that leaves the heap for the object.
void Real::ReshapeOnHeap(mpfr_prec_t bits) {
    const std::size_t limbs = LimbsFor(bits);
    mp_limb_t* significand = inline_;
    if (limbs > kInlineLimbs) {
        if (heapLimbs_ < limbs) {
            heap_ = std::make_unique_for_overwrite<mp_limb_t[]>(limbs);
            heapLimbs_ = limbs;
        }
        significand = heap_.get();
    } else {
        heap_.reset();
        heapLimbs_ = 0;
    }
    mpfr_custom_init(significand, bits);
    mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, bits, significand);
}

// MPFR keeps the bits below the precision zero, so within the same limbs a
// value reads the same at any precision that holds it.
void Real::Reinterpret(mpfr_prec_t bits) {
    const int kind = mpfr_custom_get_kind(value_);
    const mpfr_exp_t exponent = mpfr_regular_p(value_) ? mpfr_custom_get_exp(value_) : 0;
    void* significand = mpfr_custom_get_significand(value_);
    mpfr_custom_init_set(value_, kind, exponent, bits, significand);
}

void Real::TakeValue(Real& other) noexcept {
    value_[0] = other.value_[0];
    if (other.heap_) {
        heap_ = std::move(other.heap_);
        heapLimbs_ = std::exchange(other.heapLimbs_, 0);
    } else {
        heap_.reset();
        heapLimbs_ = 0;
        CopyInlineLimbs(other);
        mpfr_custom_move(value_, inline_);
    }
    other.MakeSmallNaN();
}

void Real::CopyInlineValue(const Real& other) noexcept {
    value_[0] = other.value_[0];
    CopyInlineLimbs(other);
    mpfr_custom_move(value_, inline_);
}

void Real::CopyInlineLimbs(const Real& other) noexcept {
    // A copy of a size known here, inlined: a call of the library's copy
    // routine costs far more than its instructions on some processors.
    std::memcpy(inline_, other.inline_, sizeof inline_);
}

void Real::MakeSmallNaN() noexcept {
    heap_.reset();
    heapLimbs_ = 0;
    mpfr_custom_init(inline_, MPFR_PREC_MIN);
    mpfr_custom_init_set(value_, MPFR_NAN_KIND, 0, MPFR_PREC_MIN, inline_);
}

// --- construction and assignment ---

Real::Real() {
    Reshape(kDefaultPrecisionBits);
}

inline Real::Real(Unchecked, mpfr_prec_t bits) {
    Reshape(bits);
}

Real::Real(std::int32_t bits) {
    Reshape(CheckedPrecisionBits(bits));
}

Real::Real(std::int32_t bits, std::int32_t n) {
    Reshape(CheckedPrecisionBits(bits));
    mpfr_set_si(value_, n, MPFR_RNDN);
}

Real::Real(std::int32_t bits, double d) {
    Reshape(CheckedPrecisionBits(bits));
    mpfr_set_d(value_, d, MPFR_RNDN);
}

Real::Real(std::int32_t bits, std::int32_t n, CompoundNumberMeasure units)
    : units_(std::move(units)) {
    Reshape(CheckedPrecisionBits(bits));
    mpfr_set_si(value_, n, MPFR_RNDN);
}

Real::Real(const Real& other) : units_(other.units_) {
    if (!other.heap_) {
        CopyInlineValue(other);
        return;
    }
    Reshape(mpfr_get_prec(other.value_));
    mpfr_set(value_, other.value_, MPFR_RNDN);
}

// The moved-from value keeps a small valid number (NaN at the least precision).
Real::Real(Real&& other) noexcept : units_(std::move(other.units_)) {
    TakeValue(other);
}

Real& Real::operator=(const Real& other) {
    if (this == &other)
        return *this;
    CompoundNumberMeasure units = other.units_;
    if (!other.heap_ && !heap_) {
        CopyInlineValue(other);
    } else {
        Reshape(mpfr_get_prec(other.value_));
        mpfr_set(value_, other.value_, MPFR_RNDN);
    }
    units_ = std::move(units);
    return *this;
}

Real& Real::operator=(Real&& other) noexcept {
    if (this == &other)
        return *this;
    TakeValue(other);
    units_ = std::move(other.units_);
    other.units_ = {};
    return *this;
}

Real& Real::operator=(std::int32_t n) {
    mpfr_set_si(value_, n, MPFR_RNDN);
    units_ = {};
    return *this;
}

Real& Real::operator=(double d) {
    mpfr_set_d(value_, d, MPFR_RNDN);
    units_ = {};
    return *this;
}

// --- precision ---

std::int32_t Real::GetPrecisionBits() const {
    return static_cast<std::int32_t>(mpfr_get_prec(value_));
}

void Real::SetPrecisionBits(std::int32_t bits) {
    Real rounded(bits);
    mpfr_set(rounded.value_, value_, MPFR_RNDN);
    TakeValue(rounded);
}

std::int32_t Real::GetPrecisionDigits() const {
    return BitsToDigits(GetPrecisionBits());
}

void Real::SetPrecisionDigits(std::int32_t digits) {
    SetPrecisionBits(DigitsToBits(digits));
}

void Real::IncreasePrecisionDigit() {
    SetPrecisionDigits(GetPrecisionDigits() + 1);
}

void Real::DecreasePrecisionDigit() {
    SetPrecisionDigits(GetPrecisionDigits() - 1);
}

void Real::LimitPrecisionDigits(std::int32_t digits) {
    const std::int32_t bits = DigitsToBits(digits);
    if (bits < GetPrecisionBits())
        SetPrecisionBits(bits);
}

Real Real::WithoutMeasure() const {
    Real copy(*this);
    copy.units_ = {};
    return copy;
}

std::int32_t Real::ToLong() const {
    if (!mpfr_integer_p(value_) || !mpfr_fits_sint_p(value_, MPFR_RNDN))
        throw MathException(err::kNotALong);
    return static_cast<std::int32_t>(mpfr_get_si(value_, MPFR_RNDN));
}

// --- text ---

std::string Real::RoundedDigits(std::size_t count, std::int64_t& exponent) const {
    mpfr_exp_t e = 0;
    MpfrString text(
        mpfr_get_str(nullptr, &e, 10, std::max<std::size_t>(count, 1), value_, MPFR_RNDN));
    exponent = e;
    return text ? std::string(text.get()) : std::string("0");
}

std::u16string Real::ToText() const {
    std::int64_t e = 0;
    std::string text = DecimalDigits(value_, 0, e);
    if (text.empty() || !mpfr_number_p(value_))
        return WidenString(text);
    text.insert(text[0] == '-' ? 2 : 1, 1, '.');
    if (mpfr_regular_p(value_)) {
        const std::int64_t shown = e - 1;
        const std::string digits = std::to_string(shown < 0 ? -shown : shown);
        text += shown < 0 ? "e-" : "e+";
        if (digits.size() < 2)
            text += '0';
        text += digits;
    }
    return WidenString(text);
}

namespace {

// A plain decimal of at most 19 significant digits and 19 after the point
// as a whole number and the power of ten it is divided by; nothing for any
// other text.
std::optional<std::pair<std::uint64_t, int>> ShortDecimal(std::u16string_view text) {
    std::uint64_t whole = 0;
    int significant = 0;
    int after = -1;
    for (const char16_t c : text) {
        if (c == u'.' && after < 0) {
            after = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (after >= 0)
            ++after;
        if (whole == 0 && c == u'0')
            continue;
        if (++significant > 19)
            return std::nullopt;
        whole = whole * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    if (after == 0 || after > 19)
        return std::nullopt;
    return std::pair{whole, std::max(after, 0)};
}

}  // namespace

bool Real::SetFromText(std::u16string_view text) {
    // A code unit beyond 8 bits is never part of a number; narrowed, it would
    // become MPFR's exponent mark '@' and "1?2" would read as 100.
    if (text.empty() || std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; }))
        return false;
    const std::int64_t digits =
        std::min<std::int64_t>(static_cast<std::int64_t>(text.size()) + 1, kMaxPrecisionDigits);
    const std::int32_t bits = GetPrecisionDigits() < digits
                                  ? DigitsToBits(static_cast<std::int32_t>(digits))
                                  : GetPrecisionBits();
    // The usual short literal without MPFR's general reader: one correctly
    // rounded quotient of exact numbers is the same value, with the same
    // inexact flag.
    if (const auto decimal = ShortDecimal(text)) {
        Real read(bits);
        if (decimal->second == 0) {
            mpfr_set_uj(read.value_, decimal->first, MPFR_RNDN);
        } else {
            mpfr_t whole;
            mpfr_t power;
            mpfr_init2(whole, 64);
            mpfr_init2(power, 64);
            mpfr_set_uj(whole, decimal->first, MPFR_RNDN);
            mpfr_set_ui(power, 10, MPFR_RNDN);
            mpfr_pow_ui(power, power, static_cast<unsigned long>(decimal->second), MPFR_RNDN);
            mpfr_div(read.value_, whole, power, MPFR_RNDN);
            mpfr_clears(whole, power, static_cast<mpfr_ptr>(nullptr));
        }
        TakeValue(read);
        units_ = {};
        return true;
    }
    const std::string narrow = NarrowString(text);
    Real read(bits);
    char* end = nullptr;
    mpfr_strtofr(read.value_, narrow.c_str(), &end, 10, MPFR_RNDN);
    if (end != narrow.c_str() + narrow.size())
        return false;
    TakeValue(read);
    units_ = {};
    return true;
}

bool Real::SetFromCString(std::string_view text) {
    const std::string narrow(text);
    if (narrow.empty())
        return false;
    // Read one bit finer first: a text that is exact there but not at the
    // value's precision lies halfway between two values, and goes away from 0.
    Real finer(CheckedPrecisionBits(Bits(*this) + 1));
    char* end = nullptr;
    const int rounded = mpfr_strtofr(finer.value_, narrow.c_str(), &end, 10, MPFR_RNDN);
    if (end != narrow.c_str() + narrow.size())
        return false;
    if (rounded == 0)
        mpfr_set(value_, finer.value_, MPFR_RNDA);
    else
        mpfr_strtofr(value_, narrow.c_str(), nullptr, 10, MPFR_RNDN);
    units_ = {};
    return true;
}

// --- arithmetic ---

// The arithmetic works on Real's storage directly: results are computed once
// at the precision they keep wherever that is known beforehand, and compound
// assignments compute into their left operand where nothing can fail midway.
class RealArithmetic {
public:
    // Units of a result from units that both are empty are empty: skip the
    // unit rules, which would only say so at a cost.
    static bool Plain(const Real& x, const Real& y) {
        return x.units_.IsEmpty() && y.units_.IsEmpty();
    }

    // 0 at `bits`, a precision known to be valid, to compute a result into.
    static Real Result(std::int64_t bits) {
        return Real(Real::Unchecked{}, static_cast<mpfr_prec_t>(bits));
    }

    // r = op(x, y), exact, where r arrives at the start precision (its value
    // unused) and `need` > start bits surely hold the exact result. The result keeps the first
    // precision start + 5k that holds it: the value and precision that recomputing in steps of 5
    // bits would reach, without the steps. `fewest` is the least number of bits the exact result
    // can have, which spares a scan of the result when every possible size ends at the same
    // precision. A result that no step below the growth ceiling holds is rounded to nearest at
    // the last step below it, as the functions' growth stops there: 1 + 10^-20000 is 1 to
    // 19,700 digits, not a failure.
    static void Grow(Real& r, BinaryOp op, mpfr_srcptr x, mpfr_srcptr y, std::int64_t need,
                     std::int64_t fewest) {
        const std::int64_t start = mpfr_get_prec(r.value_);
        const std::int64_t ceiling = GrowthCeiling(start);
        const auto roundAtCeiling = [&] {
            r.Reshape(static_cast<mpfr_prec_t>(LastGrowthStep(start)));
            op(r.value_, x, y, MPFR_RNDN);
        };
        // Where need exceeds the start, the exact result has at least need - 2 bits.
        if (need - 2 >= ceiling) {
            roundAtCeiling();
            return;
        }
        const std::int64_t most = GrownBits(start, need);
        r.Reshape(static_cast<mpfr_prec_t>(most));
        if (op(r.value_, x, y, MPFR_RNDN) != 0) {
            // Beyond the exponent range: no precision makes it exact.
            r.Reshape(static_cast<mpfr_prec_t>(start));
            op(r.value_, x, y, MPFR_RNDN);
            return;
        }
        const std::int64_t bits =
            GrownBits(start, fewest) == most ? most : GrownBits(start, mpfr_min_prec(r.value_));
        if (bits >= ceiling) {
            roundAtCeiling();
            return;
        }
        if (bits == most)
            return;
        const auto kept = static_cast<mpfr_prec_t>(bits);
        if (LimbsFor(kept) == LimbsFor(static_cast<mpfr_prec_t>(most))) {
            r.Reinterpret(kept);
        } else {
            r.Reshape(kept);
            op(r.value_, x, y, MPFR_RNDN);
        }
    }

    // r = x + y exactly, r arriving at its start precision.
    static void ExactSum(Real& r, mpfr_srcptr x, mpfr_srcptr y) {
        // Most sums are exact at the start precision, as MPFR's ternary
        // value tells; only the others need the size of the exact sum.
        if (mpfr_add(r.value_, x, y, MPFR_RNDN) == 0)
            return;
        std::int64_t need = 0;
        if (mpfr_regular_p(x) && mpfr_regular_p(y))
            need = SumBits(x, y);
        else if (mpfr_zero_p(x) && mpfr_regular_p(y))
            need = mpfr_min_prec(y);
        else if (mpfr_zero_p(y) && mpfr_regular_p(x))
            need = mpfr_min_prec(x);
        if (need > mpfr_get_prec(r.value_))
            Grow(r, mpfr_add, x, y, need, 1);
    }

    // x * y exactly at `start` bits or more.
    static Real ExactProduct(std::int64_t start, mpfr_srcptr x, mpfr_srcptr y) {
        std::int64_t need = 0;
        if (mpfr_regular_p(x) && mpfr_regular_p(y) &&
            static_cast<std::int64_t>(mpfr_get_prec(x)) + mpfr_get_prec(y) > start)
            need = static_cast<std::int64_t>(mpfr_min_prec(x)) + mpfr_min_prec(y);
        Real r = Result(CheckedPrecisionBits(start));
        if (need <= start) {
            mpfr_mul(r.value_, x, y, MPFR_RNDN);
        } else {
            // The product of odd significands of a and b bits has a + b - 1
            // or a + b bits.
            Grow(r, mpfr_mul, x, y, need, need - 1);
        }
        return r;
    }

    // Compound assignments in place. Each returns false, changing nothing,
    // where the general path (compute, then assign) must run: when the
    // result takes more limbs than the left operand has, or may fail.

    enum class Sign { Plus, Minus };

    // x + y or x - y into x, where units need no change, the start precision
    // takes no more limbs than x has and a sum is surely exact there (by a
    // bound from the precisions alone: a difference is rounded anyway).
    static bool AddInPlace(Real& x, const Real& y, Sign sign) {
        if (!Plain(x, y) && x.units_ != y.units_)
            return false;
        const std::int64_t start = std::max(Bits(x), Bits(y)) + 1;
        if (!SameLimbs(x, start) || !mpfr_number_p(x.value_) || !mpfr_number_p(y.value_))
            return false;
        // Far from the largest exponent the result stays finite.
        if (std::max(Exponent(x), Exponent(y)) > mpfr_get_emax() - 2)
            return false;
        if (sign == Sign::Plus && mpfr_regular_p(x.value_) && mpfr_regular_p(y.value_)) {
            const std::int64_t topX = mpfr_get_exp(x.value_), topY = mpfr_get_exp(y.value_);
            const std::int64_t bottom = std::min(topX - Bits(x), topY - Bits(y));
            if (std::max(topX, topY) + 1 - bottom > start)
                return false;
        }
        x.Reinterpret(static_cast<mpfr_prec_t>(start));
        if (sign == Sign::Plus)
            mpfr_add(x.value_, x.value_, y.value_, MPFR_RNDN);
        else
            mpfr_sub(x.value_, x.value_, y.value_, MPFR_RNDN);
        return true;
    }

    static bool DivideInPlace(Real& x, const Real& y) {
        if (!Plain(x, y) || !mpfr_number_p(x.value_) || !mpfr_regular_p(y.value_))
            return false;
        // Far from the largest exponent the quotient stays finite.
        if (mpfr_regular_p(x.value_) &&
            static_cast<std::int64_t>(mpfr_get_exp(x.value_)) - mpfr_get_exp(y.value_) + 2 >
                mpfr_get_emax())
            return false;
        const std::int64_t start = std::max(Bits(x), Bits(y)) + 2;
        if (!SameLimbs(x, start))
            return false;
        x.Reinterpret(static_cast<mpfr_prec_t>(start));
        mpfr_div(x.value_, x.value_, y.value_, MPFR_RNDN);
        return true;
    }

    // Division by n with |n| >= 1 keeps a finite value finite.
    static bool DivideInPlace(Real& x, std::int32_t n) {
        if (n == 0 || !mpfr_number_p(x.value_))
            return false;
        mpfr_div_si(x.value_, x.value_, n, MPFR_RNDN);
        return true;
    }

    static bool DivideInPlace(Real& x, double f) {
        if (!std::isfinite(f) || std::fabs(f) < 1 || !mpfr_number_p(x.value_))
            return false;
        mpfr_div_d(x.value_, x.value_, f, MPFR_RNDN);
        return true;
    }

private:
    // The exponent of a regular value, that of the least one for 0.
    static std::int64_t Exponent(const Real& x) {
        return mpfr_regular_p(x.value_) ? mpfr_get_exp(x.value_) : mpfr_get_emin();
    }

    static bool SameLimbs(const Real& x, std::int64_t bits) {
        return bits < kPrecisionLimitBits &&
               LimbsFor(static_cast<mpfr_prec_t>(bits)) == LimbsFor(mpfr_get_prec(x.value_));
    }
};

// --- compound assignment ---

Real& Real::operator+=(const Real& y) {
    if (RealArithmetic::AddInPlace(*this, y, RealArithmetic::Sign::Plus))
        return *this;
    return *this = *this + y;
}

Real& Real::operator-=(const Real& y) {
    if (RealArithmetic::AddInPlace(*this, y, RealArithmetic::Sign::Minus))
        return *this;
    return *this = *this - y;
}

Real& Real::operator*=(const Real& y) {
    return *this = *this * y;
}

Real& Real::operator/=(const Real& y) {
    if (RealArithmetic::DivideInPlace(*this, y))
        return *this;
    return *this = *this / y;
}

Real& Real::operator/=(std::int32_t n) {
    if (RealArithmetic::DivideInPlace(*this, n))
        return *this;
    return *this = *this / n;
}

Real& Real::operator*=(double f) {
    return *this = *this * f;
}

Real& Real::operator/=(double f) {
    if (RealArithmetic::DivideInPlace(*this, f))
        return *this;
    return *this = *this / f;
}

// The power of ten is exact whenever 5^k fits in the value's bits plus 64
// guard bits (every k up to about 50 at 53 bits); beyond, it is rounded once
// there, far below the value's last bit. Either way the value is rounded only
// once, by the product or quotient.
std::int64_t Real::ScaleToDecimalExponent(std::int64_t target) {
    if (!mpfr_regular_p(value_))
        return 0;
    // The leading digit as the value reads at its own digits: a binary value
    // just below 10^50 that reads as 1.000...e50 leads at 10^50.
    mpfr_exp_t e = 0;
    const auto count = static_cast<std::size_t>(std::max(GetPrecisionDigits(), 2));
    MpfrString digits(mpfr_get_str(nullptr, &e, 10, count, value_, MPFR_RNDN));
    const std::int64_t leading = std::int64_t{e} - 1;
    if (leading == target)
        return leading;
    const std::int64_t k = leading > target ? leading - target : target - leading;
    mpfr_t power;
    mpfr_init2(power, static_cast<mpfr_prec_t>(Bits(*this) + 64));
    mpfr_ui_pow_ui(power, 10, static_cast<unsigned long>(k), MPFR_RNDN);
    if (leading > target)
        mpfr_div(value_, value_, power, MPFR_RNDN);
    else
        mpfr_mul(value_, value_, power, MPFR_RNDN);
    mpfr_clear(power);
    return leading;
}

// --- operators ---

Real operator-(const Real& x) {
    Real r(x);
    mpfr_neg(r.Mpfr(), r.Mpfr(), MPFR_RNDN);
    return r;
}

Real operator+(const Real& x, const Real& y) {
    Real r = RealArithmetic::Result(CheckedPrecisionBits(std::max(Bits(x), Bits(y)) + 1));
    RealArithmetic::ExactSum(r, x.Mpfr(), y.Mpfr());
    CheckNumber(r);
    if (!RealArithmetic::Plain(x, y))
        r.SetMeasure(MeasureSum(x.GetMeasure(), y.GetMeasure()));
    return r;
}

Real operator+(const Real& x, std::int32_t n) {
    MPFR_DECL_INIT(plain, 64);
    mpfr_set_si(plain, n, MPFR_RNDN);
    Real r = RealArithmetic::Result(Bits(x));
    RealArithmetic::ExactSum(r, x.Mpfr(), plain);
    CheckNumber(r);
    if (!IsDimensionless(x.GetMeasure()))
        r.SetMeasure(MeasureSum(x.GetMeasure(), n));
    return r;
}

Real operator-(const Real& x, const Real& y) {
    Real r = RealArithmetic::Result(CheckedPrecisionBits(std::max(Bits(x), Bits(y)) + 1));
    mpfr_sub(r.Mpfr(), x.Mpfr(), y.Mpfr(), MPFR_RNDN);
    CheckNumber(r);
    if (!RealArithmetic::Plain(x, y))
        r.SetMeasure(MeasureDifference(x.GetMeasure(), y.GetMeasure()));
    return r;
}

Real operator-(std::int32_t n, const Real& x) {
    Real r = RealArithmetic::Result(Bits(x));
    mpfr_si_sub(r.Mpfr(), n, x.Mpfr(), MPFR_RNDN);
    CheckNumber(r);
    if (!IsDimensionless(x.GetMeasure()))
        r.SetMeasure(MeasureDifference(n, x.GetMeasure()));
    return r;
}

Real operator*(const Real& x, const Real& y) {
    Real r = RealArithmetic::ExactProduct(std::max(Bits(x), Bits(y)) + 2, x.Mpfr(), y.Mpfr());
    CheckNumber(r);
    if (!RealArithmetic::Plain(x, y))
        r.SetMeasure(MeasureProduct(x.GetMeasure(), y.GetMeasure()));
    return r;
}

Real operator*(const Real& x, std::int32_t n) {
    MPFR_DECL_INIT(plain, 64);
    mpfr_set_si(plain, n, MPFR_RNDN);
    Real r = RealArithmetic::ExactProduct(Bits(x), x.Mpfr(), plain);
    CheckNumber(r);
    if (!IsDimensionless(x.GetMeasure()))
        r.SetMeasure(x.GetMeasure());
    return r;
}

Real operator*(std::int32_t n, const Real& x) {
    return x * n;
}

Real operator*(const Real& x, double f) {
    MPFR_DECL_INIT(plain, 64);
    mpfr_set_d(plain, f, MPFR_RNDN);
    Real r = RealArithmetic::ExactProduct(Bits(x), x.Mpfr(), plain);
    CheckNumber(r);
    if (!IsDimensionless(x.GetMeasure()))
        r.SetMeasure(x.GetMeasure());
    return r;
}

Real operator*(double f, const Real& x) {
    return x * f;
}

Real operator/(const Real& x, const Real& y) {
    Real r = RealArithmetic::Result(CheckedPrecisionBits(std::max(Bits(x), Bits(y)) + 2));
    mpfr_div(r.Mpfr(), x.Mpfr(), y.Mpfr(), MPFR_RNDN);
    CheckQuotient(r, y.IsInf());
    if (!RealArithmetic::Plain(x, y))
        r.SetMeasure(MeasureQuotient(x.GetMeasure(), y.GetMeasure()));
    return r;
}

Real operator/(const Real& x, std::int32_t n) {
    Real r = RealArithmetic::Result(Bits(x));
    mpfr_div_si(r.Mpfr(), x.Mpfr(), n, MPFR_RNDN);
    CheckNumber(r);
    if (!IsDimensionless(x.GetMeasure()))
        r.SetMeasure(x.GetMeasure());
    return r;
}

Real operator/(const Real& x, double f) {
    Real r = RealArithmetic::Result(Bits(x));
    mpfr_div_d(r.Mpfr(), x.Mpfr(), f, MPFR_RNDN);
    CheckQuotient(r, std::isinf(f));
    if (!IsDimensionless(x.GetMeasure()))
        r.SetMeasure(x.GetMeasure());
    return r;
}

Real operator/(std::int32_t n, const Real& x) {
    Real r = RealArithmetic::Result(Bits(x));
    mpfr_si_div(r.Mpfr(), n, x.Mpfr(), MPFR_RNDN);
    CheckQuotient(r, x.IsInf());
    if (!IsDimensionless(x.GetMeasure()))
        r.SetMeasure(MeasureQuotient(n, x.GetMeasure()));
    return r;
}

// --- comparison ---

bool operator==(const Real& x, const Real& y) {
    CheckNotNaN(x, y);
    return mpfr_equal_p(x.Mpfr(), y.Mpfr()) && x.GetMeasure() == y.GetMeasure();
}

bool operator==(const Real& x, std::int32_t n) {
    CheckNotNaN(x);
    return mpfr_cmp_si(x.Mpfr(), n) == 0 && (n == 0 || IsDimensionless(x.GetMeasure()));
}

bool operator!=(const Real& x, const Real& y) {
    return !(x == y);
}

bool operator!=(const Real& x, std::int32_t n) {
    return !(x == n);
}

bool operator>(const Real& x, const Real& y) {
    CheckNotNaN(x, y);
    return mpfr_greater_p(x.Mpfr(), y.Mpfr()) &&
           (x.IsZero() || y.IsZero() || x.GetMeasure() == y.GetMeasure());
}

bool operator>(const Real& x, std::int32_t n) {
    CheckNotNaN(x);
    return mpfr_cmp_si(x.Mpfr(), n) > 0 && (n == 0 || IsDimensionless(x.GetMeasure()));
}

bool operator>=(const Real& x, const Real& y) {
    CheckNotNaN(x, y);
    return mpfr_greaterequal_p(x.Mpfr(), y.Mpfr()) && x.GetMeasure() == y.GetMeasure();
}

bool operator>=(const Real& x, std::int32_t n) {
    return x > n || x == n;
}

bool operator<(const Real& x, const Real& y) {
    CheckNotNaN(x, y);
    return mpfr_less_p(x.Mpfr(), y.Mpfr()) && x.GetMeasure() == y.GetMeasure();
}

bool operator<(const Real& x, std::int32_t n) {
    CheckNotNaN(x);
    return mpfr_cmp_si(x.Mpfr(), n) < 0 && (n == 0 || IsDimensionless(x.GetMeasure()));
}

bool operator<=(const Real& x, const Real& y) {
    CheckNotNaN(x, y);
    return mpfr_lessequal_p(x.Mpfr(), y.Mpfr()) && x.GetMeasure() == y.GetMeasure();
}

CompoundNumberMeasure MeasureRealPower(const CompoundNumberMeasure& m, const Real& y) {
    if (IsDimensionless(m) && IsDimensionless(y.GetMeasure()))
        return {};
    if (!y.IsInteger() || !IsDimensionless(y.GetMeasure()))
        throw MathException(err::kUnitsMismatch);
    return MeasurePower(m, y.ToLong());
}

}  // namespace tq
