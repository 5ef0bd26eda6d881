// Times the Real operations against the bare MPFR calls on the same operands,
// at 53, 333 and 3,322 bits (about 15, 100 and 1,000 digits), and the
// elementary functions' ball path against MPFR's own call.

#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cstdint>

#include "numbers/BallFunctions.h"
#include "numbers/Real.h"
#include "numbers/RealFunctions.h"

namespace {

using tq::Real;

// pi and e at full precision: sums need one bit more, products twice the bits.
Real Operand(std::int32_t bits, bool first) {
    Real x(bits);
    if (first) {
        mpfr_const_pi(x.Mpfr(), MPFR_RNDN);
    } else {
        mpfr_set_ui(x.Mpfr(), 1, MPFR_RNDN);
        mpfr_exp(x.Mpfr(), x.Mpfr(), MPFR_RNDN);
    }
    return x;
}

// Decimal-like operands of few significant bits, as literals give them.
Real ShortOperand(std::int32_t bits, bool first) {
    return Real(bits, first ? 1.5 : 2.25);
}

enum class Op { Add, Sub, Mul, Div, Sin, Exp, Ln, Pow };

// The Real operation.
Real RealCall(Op op, const Real& x, const Real& y, const Real& small) {
    switch (op) {
        case Op::Add:
            return x + y;
        case Op::Sub:
            return x - y;
        case Op::Mul:
            return x * y;
        case Op::Div:
            return x / y;
        case Op::Sin:
            return tq::Sin(small, tq::ANGLE_RADIANS);
        case Op::Exp:
            return tq::Exp(small);
        case Op::Ln:
            return tq::Ln(x);
        case Op::Pow:
            return tq::Pow(x, y);
    }
    return Real();
}

template <Op op, bool shortOperands = false>
void BM_Real(benchmark::State& state) {
    const auto bits = static_cast<std::int32_t>(state.range(0));
    const Real x = shortOperands ? ShortOperand(bits, true) : Operand(bits, true);
    const Real y = shortOperands ? ShortOperand(bits, false) : Operand(bits, false);
    const Real small = y / 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(RealCall(op, x, y, small));
}

// The bare MPFR call of an operation, into `r`.
void BareCall(Op op, mpfr_ptr r, const Real& x, const Real& y, const Real& small) {
    switch (op) {
        case Op::Add:
            mpfr_add(r, x.Mpfr(), y.Mpfr(), MPFR_RNDN);
            break;
        case Op::Sub:
            mpfr_sub(r, x.Mpfr(), y.Mpfr(), MPFR_RNDN);
            break;
        case Op::Mul:
            mpfr_mul(r, x.Mpfr(), y.Mpfr(), MPFR_RNDN);
            break;
        case Op::Div:
            mpfr_div(r, x.Mpfr(), y.Mpfr(), MPFR_RNDN);
            break;
        case Op::Sin:
            mpfr_sin(r, small.Mpfr(), MPFR_RNDN);
            break;
        case Op::Exp:
            mpfr_exp(r, small.Mpfr(), MPFR_RNDN);
            break;
        case Op::Ln:
            mpfr_log(r, x.Mpfr(), MPFR_RNDN);
            break;
        case Op::Pow:
            mpfr_pow(r, x.Mpfr(), y.Mpfr(), MPFR_RNDN);
            break;
    }
}

template <Op op, bool shortOperands = false>
void BM_Mpfr(benchmark::State& state) {
    const auto bits = static_cast<std::int32_t>(state.range(0));
    const Real x = shortOperands ? ShortOperand(bits, true) : Operand(bits, true);
    const Real y = shortOperands ? ShortOperand(bits, false) : Operand(bits, false);
    const Real small = y / 4;
    // Into a result of the precision Real's result has, so that the ratio
    // shows what Real adds to the same computation.
    mpfr_t r;
    mpfr_init2(r, RealCall(op, x, y, small).GetPrecisionBits());
    for (auto _ : state) {
        BareCall(op, r, x, y, small);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    mpfr_clear(r);
}

// The bare calls again, each into a freshly allocated result as a value type
// needs: the part of the difference that allocation alone accounts for.
template <Op op>
void BM_MpfrFresh(benchmark::State& state) {
    const auto bits = static_cast<std::int32_t>(state.range(0));
    const Real x = Operand(bits, true);
    const Real y = Operand(bits, false);
    for (auto _ : state) {
        mpfr_t r;
        mpfr_init2(r, bits);
        BareCall(op, r, x, y, y);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
        mpfr_clear(r);
    }
}

BENCHMARK(BM_MpfrFresh<Op::Add>)->Name("MpfrFresh/add")->Arg(53)->Arg(333)->Arg(3322);
BENCHMARK(BM_MpfrFresh<Op::Mul>)->Name("MpfrFresh/mul")->Arg(53)->Arg(333)->Arg(3322);
BENCHMARK(BM_MpfrFresh<Op::Div>)->Name("MpfrFresh/div")->Arg(53)->Arg(333)->Arg(3322);

// exp, sin, cos and ln at the precisions growth evaluates them at (15 and 50
// digits take 90 and 186 bits), through MPFR or through the ball path that
// gives the same bits; arguments e/4 and, for ln, pi.
using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

template <MpfrFunction f, bool ofPi>
void BM_Elementary(benchmark::State& state) {
    const auto bits = static_cast<std::int32_t>(state.range(0));
    const Real x = ofPi ? Operand(bits, true) : Operand(bits, false) / 4;
    mpfr_t r;
    mpfr_init2(r, bits);
    for (auto _ : state) {
        f(r, x.Mpfr(), MPFR_RNDN);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    mpfr_clear(r);
}

#define TQ_BENCH_ELEMENTARY(name, mpfr, ball, ofPi) \
    BENCHMARK(BM_Elementary<mpfr, ofPi>)            \
        ->Name("Elementary/mpfr_" name)             \
        ->Arg(90)                                   \
        ->Arg(186)                                  \
        ->Arg(600)                                  \
        ->Arg(2000);                                \
    BENCHMARK(BM_Elementary<ball, ofPi>)            \
        ->Name("Elementary/ball_" name)             \
        ->Arg(90)                                   \
        ->Arg(186)                                  \
        ->Arg(600)                                  \
        ->Arg(2000)

TQ_BENCH_ELEMENTARY("exp", mpfr_exp, tq::BallExp, false);
TQ_BENCH_ELEMENTARY("sin", mpfr_sin, tq::BallSin, false);
TQ_BENCH_ELEMENTARY("cos", mpfr_cos, tq::BallCos, false);
TQ_BENCH_ELEMENTARY("ln", mpfr_log, tq::BallLog, true);

#define TQ_BENCH_PAIR(name, op, shortOperands)                                               \
    BENCHMARK(BM_Real<op, shortOperands>)->Name("Real/" name)->Arg(53)->Arg(333)->Arg(3322); \
    BENCHMARK(BM_Mpfr<op, shortOperands>)->Name("Mpfr/" name)->Arg(53)->Arg(333)->Arg(3322)

TQ_BENCH_PAIR("add", Op::Add, false);
TQ_BENCH_PAIR("sub", Op::Sub, false);
TQ_BENCH_PAIR("mul", Op::Mul, false);
TQ_BENCH_PAIR("div", Op::Div, false);
TQ_BENCH_PAIR("sin", Op::Sin, false);
TQ_BENCH_PAIR("exp", Op::Exp, false);
TQ_BENCH_PAIR("ln", Op::Ln, false);
TQ_BENCH_PAIR("pow", Op::Pow, false);
TQ_BENCH_PAIR("add_short", Op::Add, true);
TQ_BENCH_PAIR("mul_short", Op::Mul, true);

}  // namespace

BENCHMARK_MAIN();
