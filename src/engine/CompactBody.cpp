// The compact form of a Real loop body and its evaluation term by term
// (see CompactBody.h; EngineCompactBody.cpp makes it from the text).

#include "engine/CompactBody.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/ArgumentExactness.h"
#include "engine/LeadingBits.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "numbers/Precision.h"

namespace tq {

double CompactBody::CountCap(std::int32_t workingBits) {
    return workingBits > 64 ? std::min(std::ldexp(1.0, workingBits - 24), 0x1p40) : 0;
}

CompactBody::CompactBody(std::int32_t workingBits)
    : workingBits_(workingBits), countCap_(CountCap(workingBits)) {
    // A body is read again at every evaluation: room for a usual one at
    // once, not grown node by node.
    constexpr std::size_t kUsualNodes = 16;
    nodes_.reserve(kUsualNodes);
    errors_.reserve(kUsualNodes);
    values_.reserve(kUsualNodes);
    rounded_.reserve(kUsualNodes);
    wideX_.reserve(kUsualNodes);
    wideY_.reserve(kUsualNodes);
    operands_.reserve(kUsualNodes);
}

CompactBody::Node CompactBody::Append(Step step, Real initial) {
    nodes_.push_back(step);
    errors_.push_back(0);
    values_.push_back(std::move(initial));
    rounded_.push_back(0);
    wideX_.emplace_back();
    wideY_.emplace_back();
    // The values never move once the body is made: see Evaluate.
    operands_.clear();
    for (const Real& value : values_)
        operands_.push_back(&value);
    return static_cast<Node>(nodes_.size() - 1);
}

CompactBody::Node CompactBody::Constant(Real value, bool rounded) {
    const Node node = Append(Step{}, std::move(value));
    const auto i = static_cast<std::size_t>(node);
    rounded_[i] = rounded ? 1 : 0;
    errors_[i] = rounded ? Capped(RoundingCount(values_[i])) : 0;
    roundedConstant_ = roundedConstant_ || rounded;
    return node;
}

CompactBody::Node CompactBody::Variable(std::int32_t digits) {
    Step step;
    step.kind = Kind::Variable;
    step.digits = digits;
    if (digits >= 0 && digits <= kMaxPrecisionDigits)
        step.workingBits = DigitsToBits(digits);
    for (std::size_t j = 0; j < nodes_.size() && step.same < 0; ++j) {
        if (nodes_[j].kind == Kind::Variable && nodes_[j].digits == digits)
            step.same = static_cast<Node>(j);
    }
    return Append(step, Real());
}

CompactBody::Node CompactBody::Negate(Node x) {
    Step step;
    step.kind = Kind::Negate;
    step.x = x;
    return Append(step, Real());
}

CompactBody::Node CompactBody::Arithmetic(Operation operation, Node x, Node y) {
    Step step;
    switch (operation) {
        case Operation::Add:
            step.kind = Kind::Add;
            break;
        case Operation::Subtract:
            step.kind = Kind::Subtract;
            break;
        case Operation::Multiply:
            step.kind = Kind::Multiply;
            break;
        case Operation::Divide:
            step.kind = Kind::Divide;
            break;
    }
    step.x = x;
    step.y = y;
    hasSums_ = hasSums_ || step.kind == Kind::Add || step.kind == Kind::Subtract;
    const Node node = Append(step, Real());
    const auto i = static_cast<std::size_t>(node);
    wideX_[i].steady = nodes_[static_cast<std::size_t>(x)].kind == Kind::Constant;
    wideY_[i].steady = nodes_[static_cast<std::size_t>(y)].kind == Kind::Constant;
    return node;
}

CompactBody::Node CompactBody::Call(UnaryFunction<Real> function, Node argument,
                                    std::int32_t workingBits, std::int32_t literalBits,
                                    FastChange fastChange, SeriesRule series) {
    Step step;
    step.kind = Kind::CallUnary;
    step.series = series;
    step.fastChange = fastChange;
    step.x = argument;
    step.function = static_cast<std::int32_t>(unary_.size());
    step.workingBits = workingBits;
    step.literalBits = literalBits;
    auto* const* plain = function.target<Real (*)(const Real&)>();
    unaryPlain_.push_back(plain != nullptr ? *plain : nullptr);
    unary_.push_back(std::move(function));
    return Append(step, Real());
}

CompactBody::Node CompactBody::Call(AngleFunction<Real> function, AngleMeasure angle, Node argument,
                                    std::int32_t workingBits, std::int32_t literalBits,
                                    FastChange fastChange, SeriesRule series) {
    Step step;
    step.kind = Kind::CallAngle;
    step.series = series;
    step.fastChange = fastChange;
    step.x = argument;
    step.function = static_cast<std::int32_t>(angle_.size());
    step.workingBits = workingBits;
    step.literalBits = literalBits;
    step.angle = angle;
    angle_.push_back(std::move(function));
    return Append(step, Real());
}

CompactBody::Node CompactBody::Call(BinaryFunction<Real> function, Node x, Node y,
                                    SeriesRule series) {
    Step step;
    step.kind = Kind::CallBinary;
    step.series = series;
    step.x = x;
    step.y = y;
    step.function = static_cast<std::int32_t>(binary_.size());
    binary_.push_back(std::move(function));
    return Append(step, Real());
}

void CompactBody::NoteExponent(const Real& x) {
    if (x.IsZero() || x.IsNaN() || x.IsInf())
        return;
    const std::int64_t e = mpfr_get_exp(x.Mpfr());
    if (!largest_ || e > *largest_)
        largest_ = e;
}

namespace {

// Sums, products and quotients of plain regular numbers this short are
// computed in place at one precision, in slots whose significands fit inside
// a Real (six limbs, about 100 digits): at 50 digits the exact sum 1 + 1/n²
// needs four limbs, and with three allowed it went through the operator.
constexpr mpfr_prec_t kShortBits = 6 * GMP_NUMB_BITS - 1;

constexpr std::size_t LimbsOf(mpfr_prec_t bits) {
    return static_cast<std::size_t>((bits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS);
}

// The slot's value, which the caller computes at once, at `bits`; within the
// limbs it has, only its precision changes.
void Reshape(Real& value, mpfr_prec_t bits) {
    const mpfr_prec_t own = mpfr_get_prec(value.Mpfr());
    if (own == bits)
        return;
    if (LimbsOf(own) != LimbsOf(bits)) {
        value = Real(static_cast<std::int32_t>(bits));
        return;
    }
    mpfr_custom_init_set(value.Mpfr(), MPFR_ZERO_KIND, 0, bits,
                         mpfr_custom_get_significand(value.Mpfr()));
}

}  // namespace

// Its significand moved up by whole limbs, the limbs below it zero, as MPFR
// keeps a significand: no library copy, which on some machines costs more
// than the arithmetic of a short number.
mpfr_srcptr CompactBody::Widened(const Real& x, mpfr_prec_t bits, Real& wide) {
    const mpfr_prec_t own = mpfr_get_prec(x.Mpfr());
    if (own == bits)
        return x.Mpfr();
    Reshape(wide, bits);
    if (!mpfr_regular_p(x.Mpfr())) {
        // A zero, an infinity or NaN has no significand to move.
        mpfr_set(wide.Mpfr(), x.Mpfr(), MPFR_RNDN);
        return wide.Mpfr();
    }
    const std::size_t from = LimbsOf(own);
    const std::size_t to = LimbsOf(bits);
    auto* target = static_cast<mp_limb_t*>(mpfr_custom_get_significand(wide.Mpfr()));
    const auto* source = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x.Mpfr()));
    for (std::size_t i = 0; i < to - from; ++i)
        target[i] = 0;
    for (std::size_t i = 0; i < from; ++i)
        target[to - from + i] = source[i];
    mpfr_custom_init_set(wide.Mpfr(), mpfr_custom_get_kind(x.Mpfr()), mpfr_custom_get_exp(x.Mpfr()),
                         bits, target);
    return wide.Mpfr();
}

mpfr_srcptr CompactBody::Widened(const Real& x, mpfr_prec_t bits, WideSlot& wide) {
    if (wide.filled && mpfr_get_prec(wide.value.Mpfr()) == bits)
        return wide.value.Mpfr();
    const mpfr_srcptr widened = Widened(x, bits, wide.value);
    // Whatever it held, it now holds x at its precision.
    wide.filled = wide.steady && widened != x.Mpfr();
    return widened;
}

namespace {

// The result slot at `bits`, plain.
void Prepare(Real& value, mpfr_prec_t bits) {
    Reshape(value, bits);
    if (!value.GetMeasure().IsEmpty())
        value.SetMeasure(CompoundNumberMeasure());
}

// -x, plain and no NaN, exactly at its precision in `value`; a regular one's
// significand copied here, no library call.
void Negated(const Real& x, Real& value) {
    const mpfr_prec_t bits = mpfr_get_prec(x.Mpfr());
    Prepare(value, bits);
    if (!mpfr_regular_p(x.Mpfr())) {
        mpfr_neg(value.Mpfr(), x.Mpfr(), MPFR_RNDN);
        return;
    }
    const auto* source = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x.Mpfr()));
    auto* target = static_cast<mp_limb_t*>(mpfr_custom_get_significand(value.Mpfr()));
    for (std::size_t i = 0; i < LimbsOf(bits); ++i)
        target[i] = source[i];
    mpfr_custom_init_set(value.Mpfr(),
                         mpfr_signbit(x.Mpfr()) != 0 ? MPFR_REGULAR_KIND : -MPFR_REGULAR_KIND,
                         mpfr_get_exp(x.Mpfr()), bits, target);
}

// The bits an exact result keeps when it started at `start` and grew in
// steps of 5 bits (as Real's sums and products do).
mpfr_prec_t GrownBits(mpfr_prec_t start, std::int64_t used) {
    return used <= start ? start : static_cast<mpfr_prec_t>(start + (used - start + 4) / 5 * 5);
}

bool PlainRegular(const Real& x) {
    return x.GetMeasure().IsEmpty() && mpfr_regular_p(x.Mpfr());
}

}  // namespace

// x + y as Real's operator makes it: exact, at the larger precision plus
// one, grown in steps of 5 bits as far as the exact sum needs; false where
// the operator must make it (a sum beyond the short numbers or the growth
// ceiling, or one no precision holds).
bool CompactBody::AddInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                             WideSlot& wideY) {
    if (!PlainRegular(x) || !PlainRegular(y))
        return false;
    const mpfr_prec_t start = std::max(mpfr_get_prec(x.Mpfr()), mpfr_get_prec(y.Mpfr())) + 1;
    // Bits that surely hold the exact sum, from the lowest and highest set
    // bits of the two.
    const std::int64_t topX = mpfr_get_exp(x.Mpfr()), topY = mpfr_get_exp(y.Mpfr());
    const std::int64_t bottom = std::min(topX - static_cast<std::int64_t>(mpfr_min_prec(x.Mpfr())),
                                         topY - static_cast<std::int64_t>(mpfr_min_prec(y.Mpfr())));
    const std::int64_t need = std::max(topX, topY) + 1 - bottom;
    const mpfr_prec_t most = GrownBits(start, need);
    const std::int64_t ceiling = GrowthCeiling(start);
    if (most > kShortBits || need - 2 >= ceiling)
        return false;
    Prepare(value, most);
    if (mpfr_add(value.Mpfr(), Widened(x, most, wideX), Widened(y, most, wideY), MPFR_RNDN) != 0)
        return false;
    // The exact sum keeps the first grown precision that holds it.
    const mpfr_prec_t bits = GrownBits(start, mpfr_min_prec(value.Mpfr()));
    if (bits >= ceiling)
        return false;
    if (bits != most) {
        if (LimbsOf(bits) == LimbsOf(most)) {
            // Held exactly: the same significand read at fewer bits.
            mpfr_custom_init_set(value.Mpfr(), mpfr_custom_get_kind(value.Mpfr()),
                                 mpfr_custom_get_exp(value.Mpfr()), bits,
                                 mpfr_custom_get_significand(value.Mpfr()));
        } else {
            Prepare(value, bits);
            mpfr_add(value.Mpfr(), Widened(x, bits, wideX), Widened(y, bits, wideY), MPFR_RNDN);
        }
    }
    if (!mpfr_number_p(value.Mpfr()))
        throw MathException(err::kOutOfRange);
    return true;
}

// x - y as Real's operator makes it: rounded once at the larger precision
// plus one.
bool CompactBody::SubtractInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                                  WideSlot& wideY, bool& rounded) {
    if (!PlainRegular(x) || !PlainRegular(y))
        return false;
    const mpfr_prec_t bits = std::max(mpfr_get_prec(x.Mpfr()), mpfr_get_prec(y.Mpfr())) + 1;
    if (bits > kShortBits)
        return false;
    Prepare(value, bits);
    rounded =
        mpfr_sub(value.Mpfr(), Widened(x, bits, wideX), Widened(y, bits, wideY), MPFR_RNDN) != 0;
    if (!mpfr_number_p(value.Mpfr()))
        throw MathException(err::kOutOfRange);
    return true;
}

namespace {

// x * y, regular and short, exactly into `value` at `bits`, which hold it,
// from the significands: neither a copy of an operand nor the library's
// checks. False, the value unset, where its exponent leaves MPFR's range.
bool ExactProductAt(const Real& x, const Real& y, Real& value, mpfr_prec_t bits) {
    constexpr mp_limb_t kTop = mp_limb_t{1} << (GMP_NUMB_BITS - 1);
    auto nx = static_cast<mp_size_t>(LimbsOf(mpfr_get_prec(x.Mpfr())));
    auto ny = static_cast<mp_size_t>(LimbsOf(mpfr_get_prec(y.Mpfr())));
    const auto* sx = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x.Mpfr()));
    const auto* sy = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(y.Mpfr()));
    if (nx < ny) {
        std::swap(nx, ny);
        std::swap(sx, sy);
    }
    // Significands lie in [1/2, 1), their product in [1/4, 1).
    mp_limb_t exact[2 * LimbsOf(kShortBits)];
    const mp_size_t n = nx + ny;
    mpn_mul(exact, sx, nx, sy, ny);
    std::int64_t exponent = std::int64_t{mpfr_get_exp(x.Mpfr())} + mpfr_get_exp(y.Mpfr());
    if ((exact[n - 1] & kTop) == 0) {
        mpn_lshift(exact, exact, n, 1);
        --exponent;
    }
    if (exponent < mpfr_get_emin() || exponent > mpfr_get_emax())
        return false;
    // Every set bit lies in the top `bits`; the limbs below them are 0.
    Prepare(value, bits);
    const auto m = static_cast<mp_size_t>(LimbsOf(bits));
    auto* target = static_cast<mp_limb_t*>(mpfr_custom_get_significand(value.Mpfr()));
    for (mp_size_t i = 0; i < m; ++i)
        target[i] = i + n >= m ? exact[i + n - m] : 0;
    const bool negative = (mpfr_signbit(x.Mpfr()) != 0) != (mpfr_signbit(y.Mpfr()) != 0);
    mpfr_custom_init_set(value.Mpfr(), negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND,
                         static_cast<mpfr_exp_t>(exponent), bits, target);
    return true;
}

}  // namespace

// x * y as Real's operator makes it: exact, at the larger precision plus
// two, grown in steps of 5 bits as far as the exact product needs (the
// square of a rounded variable needs about twice its bits); false where the
// operator must make it (a product beyond the short numbers or the growth
// ceiling, or one no precision holds).
bool CompactBody::MultiplyInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                                  WideSlot& wideY) {
    if (!PlainRegular(x) || !PlainRegular(y))
        return false;
    const mpfr_prec_t px = mpfr_get_prec(x.Mpfr()), py = mpfr_get_prec(y.Mpfr());
    const mpfr_prec_t start = std::max(px, py) + 2;
    if (start > kShortBits)
        return false;
    // The product of odd significands of a and b bits has a + b - 1 or
    // a + b bits: exact at the start where that holds them.
    std::int64_t need = 0;
    if (px + py > start) {
        // A square, the variable read twice, asks once.
        const std::int64_t leastX = mpfr_min_prec(x.Mpfr());
        need = leastX + (&x == &y ? leastX : std::int64_t{mpfr_min_prec(y.Mpfr())});
    }
    if (need <= start) {
        if (ExactProductAt(x, y, value, start))
            return true;
        Prepare(value, start);
        mpfr_mul(value.Mpfr(), Widened(x, start, wideX), Widened(y, start, wideY), MPFR_RNDN);
        if (!mpfr_number_p(value.Mpfr()))
            throw MathException(err::kOutOfRange);
        return true;
    }
    const mpfr_prec_t most = GrownBits(start, need);
    const std::int64_t ceiling = GrowthCeiling(start);
    if (most > kShortBits || need - 2 >= ceiling)
        return false;
    // Beyond the exponent range no precision makes it exact.
    if (!ExactProductAt(x, y, value, most))
        return false;
    // The exact product keeps the first grown precision that holds it.
    const mpfr_prec_t bits =
        GrownBits(start, need - 1) == most ? most : GrownBits(start, mpfr_min_prec(value.Mpfr()));
    if (bits >= ceiling)
        return false;
    if (bits == most)
        return true;
    if (LimbsOf(bits) == LimbsOf(most)) {
        // Held exactly: the same significand read at fewer bits.
        mpfr_custom_init_set(value.Mpfr(), mpfr_custom_get_kind(value.Mpfr()),
                             mpfr_custom_get_exp(value.Mpfr()), bits,
                             mpfr_custom_get_significand(value.Mpfr()));
        return true;
    }
    return ExactProductAt(x, y, value, bits);
}

// x / y as Real's operator makes it (rounded once at the larger precision
// plus two), in place; false where the operator must make it.
bool CompactBody::DivideInPlace(const Real& x, const Real& y, Real& value, WideSlot& wideX,
                                WideSlot& wideY, bool& rounded) {
    if (!PlainRegular(x) || !PlainRegular(y))
        return false;
    const mpfr_prec_t bits = std::max(mpfr_get_prec(x.Mpfr()), mpfr_get_prec(y.Mpfr())) + 2;
    if (bits > kShortBits)
        return false;
    Prepare(value, bits);
    rounded =
        mpfr_div(value.Mpfr(), Widened(x, bits, wideX), Widened(y, bits, wideY), MPFR_RNDN) != 0;
    if (!mpfr_number_p(value.Mpfr()))
        throw MathException(err::kOutOfRange);
    return true;
}

// The exact product made from the significands and rounded here, where MPFR
// would copy operands of unequal precisions first.
bool CompactBody::ProductInPlace(Real& acc, mpfr_srcptr y) {
    constexpr mp_size_t kMostLimbs = 3;
    constexpr mp_limb_t kTop = mp_limb_t{1} << (GMP_NUMB_BITS - 1);
    const mpfr_srcptr x = acc.Mpfr();
    if (!mpfr_regular_p(x) || !mpfr_regular_p(y))
        return false;
    const auto limbs = [](mpfr_prec_t bits) {
        return static_cast<mp_size_t>((bits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS);
    };
    const mpfr_prec_t bits = mpfr_get_prec(x);
    const mp_size_t m = limbs(bits);
    mp_size_t nx = m, ny = limbs(mpfr_get_prec(y));
    if (nx > kMostLimbs || ny > kMostLimbs)
        return false;
    const auto* sx = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(x));
    const auto* sy = static_cast<const mp_limb_t*>(mpfr_custom_get_significand(y));
    if (nx < ny) {
        std::swap(nx, ny);
        std::swap(sx, sy);
    }
    // Significands lie in [1/2, 1), their product in [1/4, 1).
    mp_limb_t exact[2 * kMostLimbs];
    const mp_size_t n = nx + ny;
    mpn_mul(exact, sx, nx, sy, ny);
    std::int64_t exponent = std::int64_t{mpfr_get_exp(x)} + mpfr_get_exp(y);
    if ((exact[n - 1] & kTop) == 0) {
        mpn_lshift(exact, exact, n, 1);
        --exponent;
    }
    // The top `bits` bits are kept in the top m limbs; below them lie the
    // rounding bit and the rest.
    mp_limb_t* kept = exact + (n - m);
    const auto spare = static_cast<unsigned>(m * GMP_NUMB_BITS - bits);
    bool roundBit = false;
    bool sticky = false;
    if (spare > 0) {
        const mp_limb_t half = mp_limb_t{1} << (spare - 1);
        roundBit = (kept[0] & half) != 0;
        sticky = (kept[0] & (half - 1)) != 0;
        kept[0] &= ~((half << 1) - 1);
    } else if (n > m) {
        roundBit = (exact[n - m - 1] & kTop) != 0;
        sticky = (exact[n - m - 1] & ~kTop) != 0;
    }
    for (mp_size_t i = 0; !sticky && i + m + (spare > 0 ? 0 : 1) < n; ++i)
        sticky = exact[i] != 0;
    const mp_limb_t unit = mp_limb_t{1} << spare;
    const bool inexact = roundBit || sticky;
    if (roundBit && (sticky || (kept[0] & unit) != 0)) {
        if (mpn_add_1(kept, kept, m, unit) != 0) {
            // All ones rounded up: a power of two.
            kept[m - 1] = kTop;
            ++exponent;
        }
    }
    if (exponent < mpfr_get_emin() || exponent > mpfr_get_emax())
        return false;
    // As mpfr_mul tells a rounding, so that a pass knows it was not exact.
    if (inexact)
        mpfr_set_inexflag();
    const bool negative = (mpfr_signbit(x) != 0) != (mpfr_signbit(y) != 0);
    auto* target = static_cast<mp_limb_t*>(mpfr_custom_get_significand(acc.Mpfr()));
    for (mp_size_t i = 0; i < m; ++i)
        target[i] = kept[i];
    mpfr_custom_init_set(acc.Mpfr(), negative ? -MPFR_REGULAR_KIND : MPFR_REGULAR_KIND,
                         static_cast<mpfr_exp_t>(exponent), bits, target);
    return true;
}

const Real& CompactBody::RoundedArgument(const Step& step) {
    const Real& argument = *operands_[step.x];
    const auto own = static_cast<std::int32_t>(mpfr_get_prec(argument.Mpfr()));
    const std::int32_t bits = std::max(step.workingBits, std::min(own, step.literalBits));
    if (own == bits)
        return argument;
    // Rounded once straight into the slot, as a copy set to the bits is.
    if (argument.GetMeasure().IsEmpty()) {
        Prepare(argument_, bits);
        mpfr_set(argument_.Mpfr(), argument.Mpfr(), MPFR_RNDN);
        return argument_;
    }
    argument_ = argument;
    argument_.SetPrecisionBits(bits);
    return argument_;
}

void CompactBody::NoteSaturation(const Step& step, const Real& argument) {
    if (saturationWanted_ == 0 || step.fastChange == FastChange::None)
        return;
    const ResolvingBits r =
        ResolvingBitsOf(step.fastChange, argument, step.angle, saturationWanted_);
    if (r.resolution == Resolution::Saturated)
        saturation_ = WorseResolving(saturation_, r);
}

namespace {

// Whether `compute` rounded, by MPFR's inexact flag, which is left raised
// where it was or where `compute` raised it, on every way out.
template <typename Compute>
bool Rounds(Compute&& compute) {
    const ArgumentExactness exactness;
    compute();
    return !exactness.Exact();
}

// The operation's own rounding, told where it is tracked.
template <bool kTrackRounding, typename Compute>
void Made(bool& rounded, Compute&& compute) {
    if constexpr (kTrackRounding)
        rounded = Rounds(compute);
    else
        compute();
}

std::int64_t TopExponent(const Real& x) {
    return mpfr_regular_p(x.Mpfr()) ? std::int64_t{mpfr_get_exp(x.Mpfr())}
                                    : CompactBody::kNoExponent;
}

}  // namespace

const Real& CompactBody::Evaluate(const Real& variable, bool noteEverySum, double* count) {
    largest_.reset();
    sums_.clear();
    saturation_ = {};
    // The grammar reads a rounded literal or constant again at every term.
    if (roundedConstant_)
        mpfr_set_inexflag();
    // A binding keeps its value under the value's own digits and is read at
    // the working digits as a value cache derives it.
    if (mpfr_get_prec(variable.Mpfr()) != filedBits_) {
        filedBits_ = variable.GetPrecisionBits();
        filedDigits_ = variable.GetPrecisionDigits();
    }
    // Only a sum noted as the grammar notes it outside loops asks which
    // values hold a rounding.
    if (!noteEverySum && hasSums_) {
        Run<true>(variable);
        if (count != nullptr)
            *count = kNoCount;
    } else if (count != nullptr) {
        Run<false, true>(variable);
        *count = errors_.back();
    } else {
        Run<false>(variable);
    }
    return *operands_.back();
}

namespace {

// What a product's or quotient's count adds to its operands' for the
// terms of second order and the rounded value's distance from the exact
// operation's, each below 2^-20 of the count.
constexpr double kSecondOrder = 1 + 0x1p-18;

}  // namespace

double CompactBody::RoundingCount(const Real& value) const {
    // To nearest: within 2^-precision of the rounded value.
    const mpfr_prec_t bits = mpfr_get_prec(value.Mpfr());
    if (bits >= workingBits_)
        return 1;
    return bits < 24 ? kNoCount : std::ldexp(1.0, static_cast<int>(workingBits_ - bits));
}

double CompactBody::Carried(double c, const Real& x, const Real& r) const {
    if (c == 0 || mpfr_zero_p(x.Mpfr()))
        return 0;
    if (!mpfr_regular_p(x.Mpfr()) || !mpfr_regular_p(r.Mpfr()))
        return kNoCount;
    const std::int64_t shift = std::int64_t{mpfr_get_exp(x.Mpfr())} - mpfr_get_exp(r.Mpfr());
    if (shift > 64)
        return kNoCount;
    // A term far below the value is rounded up to 2^-1000 of it.
    return c * (LeadingAbove(x) / LeadingBelow(r)) *
           PowerOfTwo(std::max<std::int64_t>(shift, -1000)) * (1 + 0x1p-50);
}

// Each value v within c * 2^-working |v| of the exact one: a rounding adds
// its own; a product or quotient adds its operands' relative errors; a sum
// or difference carries each operand's absolute error into the value's
// magnitude, which a cancellation magnifies, and bounds none of a 0 made of
// inexact operands.
double CompactBody::ErrorAfter(std::size_t i, bool rounded) const {
    const Step& step = nodes_[i];
    const Real& value = *operands_[i];
    const double own = rounded ? RoundingCount(value) : 0;
    switch (step.kind) {
        case Kind::Constant:
            return errors_[i];
        case Kind::Variable:
            return Capped(own);
        case Kind::Negate:
            return errors_[static_cast<std::size_t>(step.x)];
        case Kind::Multiply:
        case Kind::Divide: {
            const double operands = errors_[static_cast<std::size_t>(step.x)] +
                                    errors_[static_cast<std::size_t>(step.y)];
            if (operands > 0 && mpfr_get_prec(value.Mpfr()) < 24)
                return kNoCount;
            return Capped(operands * kSecondOrder + own);
        }
        case Kind::Add:
        case Kind::Subtract: {
            const auto x = static_cast<std::size_t>(step.x);
            const auto y = static_cast<std::size_t>(step.y);
            if (errors_[x] == 0 && errors_[y] == 0)
                return Capped(own);
            return Capped(Carried(errors_[x], *operands_[x], value) +
                          Carried(errors_[y], *operands_[y], value) + own);
        }
        default:
            return kNoCount;
    }
}

// The steps run per node of every term: kept inside the loop, as one
// function, so that a step costs no call.
template <bool kTrackRounding, bool kCount>
[[gnu::always_inline]] inline bool CompactBody::RunStep(std::size_t i, const Real& variable) {
    constexpr bool kTell = kTrackRounding || kCount;
    const Step& step = nodes_[i];
    Real& value = values_[i];
    bool rounded = false;
    switch (step.kind) {
        case Kind::Constant:
            break;
        case Kind::Variable:
            if (step.same < 0) {
                ReadVariable<kTrackRounding, kCount>(i, variable, rounded);
            } else {
                // Read again as before in this term: its value, and its
                // rounding (which raised the inexact flag then).
                const auto same = static_cast<std::size_t>(step.same);
                operands_[i] = operands_[same];
                if constexpr (kTrackRounding)
                    rounded = rounded_[same] != 0;
                else if constexpr (kCount)
                    rounded = errors_[same] != 0;
            }
            break;
        case Kind::Negate: {
            // Into the slot at the operand's precision, exact: no copy.
            const Real& x = *operands_[step.x];
            if (x.GetMeasure().IsEmpty() && !x.IsNaN()) {
                Negated(x, value);
            } else {
                value = -x;
            }
            break;
        }
        case Kind::Add:
        case Kind::Subtract:
            AddOrSubtract<kTrackRounding, kCount>(i, rounded);
            break;
        case Kind::Multiply:
            if (!MultiplyInPlace(*operands_[step.x], *operands_[step.y], value, wideX_[i],
                                 wideY_[i]))
                Made<kTell>(rounded, [&] { value = *operands_[step.x] * *operands_[step.y]; });
            break;
        case Kind::Divide:
            if (!DivideInPlace(*operands_[step.x], *operands_[step.y], value, wideX_[i], wideY_[i],
                               rounded))
                Made<kTell>(rounded, [&] { value = *operands_[step.x] / *operands_[step.y]; });
            break;
        case Kind::CallUnary: {
            const Real* argument = nullptr;
            Made<kTrackRounding>(rounded, [&] {
                argument = &RoundedArgument(step);
                const auto f = static_cast<std::size_t>(step.function);
                value =
                    unaryPlain_[f] != nullptr ? unaryPlain_[f](*argument) : unary_[f](*argument);
            });
            NoteSaturation(step, *argument);
            break;
        }
        case Kind::CallAngle: {
            const Real* argument = nullptr;
            Made<kTrackRounding>(rounded, [&] {
                argument = &RoundedArgument(step);
                value = angle_[step.function](*argument, step.angle);
            });
            NoteSaturation(step, *argument);
            break;
        }
        case Kind::CallBinary:
            Made<kTrackRounding>(rounded, [&] {
                value = binary_[step.function](*operands_[step.x], *operands_[step.y]);
            });
            break;
    }
    return rounded;
}

template <bool kTrackRounding, bool kCount>
[[gnu::always_inline]] inline void CompactBody::ReadVariable(std::size_t i, const Real& variable,
                                                             bool& rounded) {
    const Step& step = nodes_[i];
    // Read at its own digits the variable is itself: no copy.
    if (filedDigits_ == step.digits) {
        operands_[i] = &variable;
        return;
    }
    Real& value = values_[i];
    operands_[i] = &value;
    // Rounded or widened straight into the slot: a copy limited or set to
    // the digits' bits rounds it once so too.
    const bool limited = filedDigits_ > step.digits;
    if (step.workingBits > 0 && variable.GetMeasure().IsEmpty() &&
        (!limited || step.workingBits < mpfr_get_prec(variable.Mpfr()))) {
        Prepare(value, step.workingBits);
        if (limited)
            Made<kTrackRounding || kCount>(
                rounded, [&] { mpfr_set(value.Mpfr(), variable.Mpfr(), MPFR_RNDN); });
        else
            mpfr_set(value.Mpfr(), variable.Mpfr(), MPFR_RNDN);
        return;
    }
    value = variable;
    if (limited)
        Made<kTrackRounding || kCount>(rounded, [&] { value.LimitPrecisionDigits(step.digits); });
    else
        value.SetPrecisionDigits(step.digits);
}

template <bool kTrackRounding, bool kCount>
[[gnu::always_inline]] inline void CompactBody::AddOrSubtract(std::size_t i, bool& rounded) {
    constexpr bool kTell = kTrackRounding || kCount;
    const Step& step = nodes_[i];
    Real& value = values_[i];
    const Real& x = *operands_[step.x];
    const Real& y = *operands_[step.y];
    // A sum of exact operands that cancels is exact: outside loops the
    // grammar notes it only where an operand holds a rounding.
    const bool operandRounded = kTrackRounding && (rounded_[step.x] != 0 || rounded_[step.y] != 0);
    if (!kTrackRounding || operandRounded) {
        NoteExponent(x);
        NoteExponent(y);
    }
    if (step.kind == Kind::Add) {
        if (!AddInPlace(x, y, value, wideX_[i], wideY_[i]))
            Made<kTell>(rounded, [&] { value = x + y; });
    } else if (!SubtractInPlace(x, y, value, wideX_[i], wideY_[i], rounded)) {
        Made<kTell>(rounded, [&] { value = x - y; });
    }
    if constexpr (kTrackRounding)
        sums_.push_back({TopExponent(x), TopExponent(y), TopExponent(value), operandRounded});
}

template <bool kTrackRounding, bool kCount>
void CompactBody::Run(const Real& variable) {
    // The nodes never change while they run.
    const std::size_t count = nodes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Step& step = nodes_[i];
        if (step.kind == Kind::Constant)
            continue;
        bool rounded = RunStep<kTrackRounding, kCount>(i, variable);
        if constexpr (kCount) {
            // Exact operations on exact operands, and single roundings of
            // them, the most of every body, are told without a call.
            const bool arithmetic = step.kind == Kind::Multiply || step.kind == Kind::Divide ||
                                    step.kind == Kind::Add || step.kind == Kind::Subtract;
            if ((step.kind == Kind::Variable ||
                 (arithmetic && errors_[static_cast<std::size_t>(step.x)] == 0 &&
                  errors_[static_cast<std::size_t>(step.y)] == 0)) &&
                (!rounded || mpfr_get_prec(operands_[i]->Mpfr()) >= workingBits_))
                errors_[i] = rounded ? 1 : 0;
            else
                errors_[i] = ErrorAfter(i, rounded);
        }
        // A value holds a rounding where its operation or an operand made one.
        if constexpr (kTrackRounding) {
            if (step.x >= 0)
                rounded = rounded || rounded_[step.x] != 0;
            if (step.y >= 0)
                rounded = rounded || rounded_[step.y] != 0;
            rounded_[i] = rounded ? 1 : 0;
        }
    }
}

}  // namespace tq
