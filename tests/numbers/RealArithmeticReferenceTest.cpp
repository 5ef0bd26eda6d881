// Real's arithmetic against the same operations worked out with MPFR alone:
// the start precisions, growth in steps of 5 bits until exact (rounded at the
// growth ceiling), single roundings, the failures of values that are no
// numbers and the unit rules.
// The operands are random (fixed seed) in precision, size, span and units, so
// that every shortcut Real takes meets the cases it must leave alone.

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "numbers/NumberMeasure.h"
#include "numbers/ParserException.h"
#include "numbers/Precision.h"
#include "numbers/Real.h"

namespace tq {
namespace {

using BinaryOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// An MPFR number of the test's own, for the reference results.
class Mp {
public:
    explicit Mp(std::int64_t bits) { mpfr_init2(v_, static_cast<mpfr_prec_t>(bits)); }
    Mp(Mp&& other) noexcept {
        mpfr_init2(v_, MPFR_PREC_MIN);
        mpfr_swap(v_, other.v_);
    }
    Mp& operator=(Mp&& other) noexcept {
        mpfr_swap(v_, other.v_);
        return *this;
    }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;
    ~Mp() { mpfr_clear(v_); }

    operator mpfr_ptr() { return v_; }
    operator mpfr_srcptr() const { return v_; }

private:
    mpfr_t v_;
};

// What an operation must give: a failure code, or a value with its units.
struct Expected {
    std::int32_t code = -1;
    Mp value{MPFR_PREC_MIN};
    CompoundNumberMeasure units;
};

// op(result) rounded once at `bits`.
template <class F>
Expected Once(std::int64_t bits, F op) {
    Expected e;
    e.value = Mp(bits);
    op(static_cast<mpfr_ptr>(e.value));
    return e;
}

Expected Once(BinaryOp op, mpfr_srcptr x, mpfr_srcptr y, std::int64_t bits) {
    return Once(bits, [&](mpfr_ptr r) { op(r, x, y, MPFR_RNDN); });
}

// op at `start` bits and, while MPFR reports it inexact, at start + 5,
// start + 10, ...: the first exact one, found by bisection over the steps.
// Where none below the growth ceiling is, the last step rounds; beyond the
// exponent range no precision is exact, and the value stays at the start.
Expected Growing(BinaryOp op, mpfr_srcptr x, mpfr_srcptr y, std::int64_t start) {
    Expected e;
    e.value = Mp(start);
    if (op(e.value, x, y, MPFR_RNDN) == 0)
        return e;
    const std::int64_t ceiling =
        std::min<std::int64_t>(start + kGrowthHeadroomBits, kPrecisionLimitBits);
    std::int64_t inexact = 0, exact = (ceiling - 1 - start) / 5;
    Mp last(start + 5 * exact);
    mpfr_clear_flags();
    if (op(last, x, y, MPFR_RNDN) != 0) {
        if (!mpfr_overflow_p() && !mpfr_underflow_p())
            e.value = std::move(last);
        return e;
    }
    while (exact - inexact > 1) {
        const std::int64_t step = (exact + inexact) / 2;
        Mp trial(start + 5 * step);
        (op(trial, x, y, MPFR_RNDN) == 0 ? exact : inexact) = step;
    }
    return Once(op, x, y, start + 5 * exact);
}

// The units, unless the value failed first: 157 for a value that is NaN or
// infinite, and for a quotient by an infinity (`infiniteDivisor`).
template <class F>
Expected WithUnits(Expected e, F units, bool infiniteDivisor = false) {
    if (mpfr_nan_p(e.value) || mpfr_inf_p(e.value) || infiniteDivisor)
        e.code = 157;
    if (e.code != -1)
        return e;
    try {
        e.units = units();
    } catch (const MathException& failure) {
        e.code = failure.Code();
    }
    return e;
}

struct Operands {
    Real x, y;
    std::int32_t n = 0;
    double f = 0;
    bool alias = false;  // compound assignments take their left operand as y
};

// The int and the double of the growing mixed forms as exact MPFR numbers.
Mp Plain(std::int32_t n) {
    Mp m(64);
    mpfr_set_si(m, n, MPFR_RNDN);
    return m;
}

Mp Plain(double f) {
    Mp m(64);
    mpfr_set_d(m, f, MPFR_RNDN);
    return m;
}

// x times n or f, in either order.
Expected ProductWithInt(const Operands& o) {
    return WithUnits(Growing(mpfr_mul, o.x.Mpfr(), Plain(o.n), Bits(o.x)),
                     [&] { return o.x.GetMeasure(); });
}

Expected ProductWithDouble(const Operands& o) {
    return WithUnits(Growing(mpfr_mul, o.x.Mpfr(), Plain(o.f), Bits(o.x)),
                     [&] { return o.x.GetMeasure(); });
}

struct Operation {
    const char* name;
    Expected (*expected)(const Operands&);
    Real (*binary)(const Operands&);
    void (*compound)(Real&, const Operands&);  // nullptr where there is none
};

const Operation kOperations[] = {
    {"x + y",
     [](const Operands& o) {
         return WithUnits(
             Growing(mpfr_add, o.x.Mpfr(), o.y.Mpfr(), std::max(Bits(o.x), Bits(o.y)) + 1),
             [&] { return MeasureSum(o.x.GetMeasure(), o.y.GetMeasure()); });
     },
     [](const Operands& o) { return o.x + o.y; },
     [](Real& z, const Operands& o) { z += o.alias ? z : o.y; }},
    {"x - y",
     [](const Operands& o) {
         return WithUnits(
             Once(mpfr_sub, o.x.Mpfr(), o.y.Mpfr(), std::max(Bits(o.x), Bits(o.y)) + 1),
             [&] { return MeasureDifference(o.x.GetMeasure(), o.y.GetMeasure()); });
     },
     [](const Operands& o) { return o.x - o.y; },
     [](Real& z, const Operands& o) { z -= o.alias ? z : o.y; }},
    {"x * y",
     [](const Operands& o) {
         return WithUnits(
             Growing(mpfr_mul, o.x.Mpfr(), o.y.Mpfr(), std::max(Bits(o.x), Bits(o.y)) + 2),
             [&] { return MeasureProduct(o.x.GetMeasure(), o.y.GetMeasure()); });
     },
     [](const Operands& o) { return o.x * o.y; },
     [](Real& z, const Operands& o) { z *= o.alias ? z : o.y; }},
    {"x / y",
     [](const Operands& o) {
         return WithUnits(
             Once(mpfr_div, o.x.Mpfr(), o.y.Mpfr(), std::max(Bits(o.x), Bits(o.y)) + 2),
             [&] { return MeasureQuotient(o.x.GetMeasure(), o.y.GetMeasure()); }, o.y.IsInf());
     },
     [](const Operands& o) { return o.x / o.y; },
     [](Real& z, const Operands& o) { z /= o.alias ? z : o.y; }},
    {"x + n",
     [](const Operands& o) {
         return WithUnits(Growing(mpfr_add, o.x.Mpfr(), Plain(o.n), Bits(o.x)),
                          [&] { return MeasureSum(o.x.GetMeasure(), o.n); });
     },
     [](const Operands& o) { return o.x + o.n; }, nullptr},
    {"n - x",
     [](const Operands& o) {
         return WithUnits(
             Once(Bits(o.x), [&](mpfr_ptr r) { mpfr_si_sub(r, o.n, o.x.Mpfr(), MPFR_RNDN); }),
             [&] { return MeasureDifference(o.n, o.x.GetMeasure()); });
     },
     [](const Operands& o) { return o.n - o.x; }, nullptr},
    {"x * n", ProductWithInt, [](const Operands& o) { return o.x * o.n; }, nullptr},
    {"n * x", ProductWithInt, [](const Operands& o) { return o.n * o.x; }, nullptr},
    {"x * f", ProductWithDouble, [](const Operands& o) { return o.x * o.f; },
     [](Real& z, const Operands& o) { z *= o.f; }},
    {"f * x", ProductWithDouble, [](const Operands& o) { return o.f * o.x; }, nullptr},
    {"x / n",
     [](const Operands& o) {
         return WithUnits(
             Once(Bits(o.x), [&](mpfr_ptr r) { mpfr_div_si(r, o.x.Mpfr(), o.n, MPFR_RNDN); }),
             [&] { return o.x.GetMeasure(); });
     },
     [](const Operands& o) { return o.x / o.n; }, [](Real& z, const Operands& o) { z /= o.n; }},
    {"x / f",
     [](const Operands& o) {
         return WithUnits(
             Once(Bits(o.x), [&](mpfr_ptr r) { mpfr_div_d(r, o.x.Mpfr(), o.f, MPFR_RNDN); }),
             [&] { return o.x.GetMeasure(); }, std::isinf(o.f));
     },
     [](const Operands& o) { return o.x / o.f; }, [](Real& z, const Operands& o) { z /= o.f; }},
    {"n / x",
     [](const Operands& o) {
         return WithUnits(
             Once(Bits(o.x), [&](mpfr_ptr r) { mpfr_si_div(r, o.n, o.x.Mpfr(), MPFR_RNDN); }),
             [&] { return MeasureQuotient(o.n, o.x.GetMeasure()); }, o.x.IsInf());
     },
     [](const Operands& o) { return o.n / o.x; }, nullptr},
};

// Same units in the same order: what the unit rules gave before any shortcut.
bool IdenticalUnits(const CompoundNumberMeasure& a, const CompoundNumberMeasure& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The same number (NaN counts as equal to NaN), sign of zero included.
bool IdenticalValue(mpfr_srcptr a, mpfr_srcptr b) {
    if (mpfr_nan_p(a) || mpfr_nan_p(b))
        return mpfr_nan_p(a) && mpfr_nan_p(b);
    return mpfr_equal_p(a, b) && mpfr_signbit(a) == mpfr_signbit(b);
}

::testing::AssertionResult Identical(const Real& r, const Expected& e) {
    if (r.GetPrecisionBits() != mpfr_get_prec(e.value))
        return ::testing::AssertionFailure()
               << "precision " << r.GetPrecisionBits() << " instead of " << mpfr_get_prec(e.value);
    if (!IdenticalValue(r.Mpfr(), e.value))
        return ::testing::AssertionFailure() << "a different value";
    if (!IdenticalUnits(r.GetMeasure(), e.units))
        return ::testing::AssertionFailure() << "different units";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Identical(const Real& a, const Real& b) {
    if (a.GetPrecisionBits() == b.GetPrecisionBits() && IdenticalValue(a.Mpfr(), b.Mpfr()) &&
        IdenticalUnits(a.GetMeasure(), b.GetMeasure()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the left operand changed";
}

std::string Describe(const Real& x) {
    char* text = nullptr;
    mpfr_asprintf(&text, "%Ra", x.Mpfr());
    std::string s = text ? text : "";
    mpfr_free_str(text);
    return s + " (" + std::to_string(x.GetPrecisionBits()) + " bits, " +
           std::to_string(x.GetMeasure().GetCount()) + " units)";
}

std::string Describe(const Operands& o) {
    return "x = " + Describe(o.x) + ", y = " + (o.alias ? "x" : Describe(o.y)) +
           ", n = " + std::to_string(o.n) + ", f = " + std::to_string(o.f);
}

// Random operands from a fixed seed; the engine's output is fixed by the
// standard, and only its raw numbers are used.
class RandomOperands {
public:
    explicit RandomOperands(std::uint64_t seed) : engine_(seed) {}

    Operands Next() {
        Operands o;
        const std::int32_t bits = Precision();
        const std::int64_t exponent = Exponent();
        o.x = Value(bits, exponent);
        o.alias = Below(10) == 0;
        // A third of the pairs share the precision and nearly the exponent,
        // where sums just fit or just miss their start precision.
        if (o.alias)
            o.y = o.x;
        else if (Below(3) == 0)
            o.y = Value(bits, exponent + static_cast<std::int64_t>(Below(5)) - 2);
        else
            o.y = Value(Precision(), Exponent());
        o.n = Int();
        o.f = Double();
        return o;
    }

private:
    std::uint64_t Below(std::uint64_t n) { return engine_() % n; }

    // Small, at limb and inline-storage boundaries, ordinary, and large.
    std::int32_t Precision() {
        static constexpr std::int32_t kBoundaries[] = {53,  54,  55,  63,  64,  65,  106,
                                                       110, 127, 128, 129, 191, 192, 333,
                                                       334, 383, 384, 385, 386, 448};
        switch (Below(8)) {
            case 0:
                return static_cast<std::int32_t>(1 + Below(8));
            case 1:
                return kBoundaries[Below(std::size(kBoundaries))];
            case 2:
                return static_cast<std::int32_t>(386 + Below(3000));
            case 3:
                return 53;
            default:
                return static_cast<std::int32_t>(1 + Below(400));
        }
    }

    // Near 1, spread over thousands of bits, beyond the growth ceiling apart,
    // and at the ends of the exponent range.
    std::int64_t Exponent() {
        const std::uint64_t kind = Below(100);
        if (kind < 70)
            return static_cast<std::int64_t>(Below(61)) - 30;
        if (kind < 92)
            return static_cast<std::int64_t>(Below(8001)) - 4000;
        if (kind < 97)
            return (Below(2) ? 1 : -1) * static_cast<std::int64_t>(60000 + Below(20000));
        return Below(2) ? mpfr_get_emax() - static_cast<std::int64_t>(Below(3))
                        : mpfr_get_emin() + static_cast<std::int64_t>(Below(3));
    }

    Real Value(std::int32_t bits, std::int64_t exponent) {
        Real x(bits);
        const std::uint64_t kind = Below(100);
        if (kind < 4) {
            mpfr_set_zero(x.Mpfr(), Below(2) ? 1 : -1);
        } else if (kind < 6) {
            mpfr_set_inf(x.Mpfr(), Below(2) ? 1 : -1);
        } else if (kind < 7) {
            mpfr_set_nan(x.Mpfr());
        } else {
            // A significand of `used` bits: short like a literal, or full.
            const std::uint64_t shape = Below(3);
            const auto used = static_cast<std::int64_t>(
                shape == 0   ? 1 + Below(std::min<std::uint64_t>(bits, 8))
                : shape == 1 ? bits
                             : 1 + Below(static_cast<std::uint64_t>(bits)));
            mpz_t z;
            mpz_init(z);
            for (std::int64_t b = 0; b < used; b += 64) {
                mpz_mul_2exp(z, z, 64);
                const std::uint64_t word = engine_();
                mpz_add_ui(z, z, static_cast<unsigned long>(word));
            }
            mpz_fdiv_r_2exp(z, z, static_cast<mp_bitcnt_t>(used));
            mpz_setbit(z, static_cast<mp_bitcnt_t>(used - 1));
            if (Below(2))
                mpz_neg(z, z);
            exponent = std::clamp<std::int64_t>(exponent, mpfr_get_emin(), mpfr_get_emax());
            mpfr_set_z_2exp(x.Mpfr(), z, static_cast<mpfr_exp_t>(exponent - used), MPFR_RNDN);
            mpz_clear(z);
        }
        x.SetMeasure(Units());
        return x;
    }

    CompoundNumberMeasure Units() {
        CompoundNumberMeasure m;
        switch (Below(12)) {
            case 7:
                return CompoundNumberMeasure(u"m", 1);
            case 8:
                return CompoundNumberMeasure(u"s", 1);
            case 9:
                m.InsertSorted(u"m", 1);
                m.InsertSorted(u"s", -2);
                return m;
            case 10:  // the same units in the other order
                m.InsertAtFront(NumberMeasure(u"m", 1));
                m.InsertAtFront(NumberMeasure(u"s", -2));
                return m;
            case 11:  // a power whose double overflows
                return CompoundNumberMeasure(u"m", 2147483646);
            default:
                return m;
        }
    }

    std::int32_t Int() {
        switch (Below(6)) {
            case 0:
                return 0;
            case 1:
                return Below(2) ? 1 : -1;
            case 2:
                return Below(2) ? INT_MAX : INT_MIN;
            default: {
                const auto magnitude = static_cast<std::int32_t>(engine_() >> (33 + Below(31)));
                return Below(2) ? magnitude : -magnitude;
            }
        }
    }

    double Double() {
        switch (Below(8)) {
            case 0:
                return Below(2) ? 0.0 : -0.0;
            case 1:
                return Below(3) == 0 ? NAN : Below(2) ? INFINITY : -INFINITY;
            default: {
                const auto significand = static_cast<double>(engine_() >> (11 + Below(53)));
                const double f = std::ldexp(significand, static_cast<int>(Below(121)) - 60 - 26);
                return Below(2) ? f : -f;
            }
        }
    }

    std::mt19937_64 engine_;
};

TEST(RealArithmeticReferenceTest, AgreesWithMpfrOnRandomOperands) {
    RandomOperands random(0x5EED2024);
    for (int i = 0; i < 4000; ++i) {
        const Operands o = random.Next();
        for (const Operation& op : kOperations) {
            const Expected e = op.expected(o);
            std::int32_t code = -1;
            try {
                const Real r = op.binary(o);
                EXPECT_TRUE(Identical(r, e)) << op.name << ": " << Describe(o);
            } catch (const MathException& failure) {
                code = failure.Code();
            }
            EXPECT_EQ(code, e.code) << op.name << ": " << Describe(o);
            if (op.compound == nullptr)
                continue;
            Real z = o.x;
            code = -1;
            try {
                op.compound(z, o);
                EXPECT_TRUE(Identical(z, e)) << op.name << " assigned: " << Describe(o);
            } catch (const MathException& failure) {
                code = failure.Code();
                EXPECT_TRUE(Identical(z, o.x)) << op.name << " assigned: " << Describe(o);
            }
            EXPECT_EQ(code, e.code) << op.name << " assigned: " << Describe(o);
        }
    }
}

}  // namespace
}  // namespace tq
