#include "numbers/GaussKronrod.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "numbers/Rational.h"

namespace tq {
namespace {

using Checkpoint = std::function<void()>;

void Check(const Checkpoint& checkpoint) {
    if (checkpoint)
        checkpoint();
}

// The Kronrod nodes are the zeros of the Stieltjes polynomial E, of degree
// n + 1, orthogonal to every polynomial of degree n or less under the weight
// P_n. Written in Legendre polynomials, E = sum of c_j P_j, the conditions
// need only the integrals of products of three Legendre polynomials, which
// are exact fractions; they form a triangular system solved exactly.

Rational FactorialOf(std::int32_t k) {
    Rational r(1);
    for (std::int32_t i = 2; i <= k; ++i)
        r *= Rational(i);
    return r;
}

// The integral over [-1, 1] of P_a P_b P_c.
Rational TripleIntegral(std::int32_t a, std::int32_t b, std::int32_t c) {
    if ((a + b + c) % 2 != 0 || a > b + c || b > a + c || c > a + b)
        return Rational(0);
    const std::int32_t s = (a + b + c) / 2;
    Rational ratio =
        FactorialOf(s) / (FactorialOf(s - a) * FactorialOf(s - b) * FactorialOf(s - c));
    return Rational(2) * FactorialOf(2 * s - 2 * a) * FactorialOf(2 * s - 2 * b) *
           FactorialOf(2 * s - 2 * c) / FactorialOf(2 * s + 1) * ratio * ratio;
}

// c_j for j = 0 .. n + 1 (0 where the parity rules a term out), c_{n+1} = 1.
std::vector<Rational> StieltjesCoefficients(std::int32_t n, const Checkpoint& checkpoint) {
    std::vector<Rational> c(static_cast<std::size_t>(n + 2), Rational(0));
    c[static_cast<std::size_t>(n + 1)] = Rational(1);
    // Orthogonality to P_m, m odd (even m hold by symmetry), brings in the
    // one new coefficient c_{n-m}.
    for (std::int32_t m = 1; m <= n; m += 2) {
        Rational sum(0);
        for (std::int32_t j = n - m + 1; j <= n + 1; ++j) {
            Check(checkpoint);
            if (!(c[static_cast<std::size_t>(j)] == 0))
                sum += c[static_cast<std::size_t>(j)] * TripleIntegral(n, j, m);
        }
        c[static_cast<std::size_t>(n - m)] = -sum / TripleIntegral(n, n - m, m);
    }
    return c;
}

// P_n, P_n', E and E' at one point.
template <typename T>
struct Values {
    T p, dp, e, de;
};

// The three-term recurrence (k+1) P_{k+1} = (2k+1) x P_k - k P_{k-1} with
// P'_{k+1} = P'_{k-1} + (2k+1) P_k, at the precision of x.
Values<Real> Evaluate(const Real& x, const std::vector<Real>& c, std::int32_t n,
                      const Checkpoint& checkpoint) {
    const std::int32_t bits = x.GetPrecisionBits();
    Real p0(bits, 1), p1 = x, d0(bits, 0), d1(bits, 1);
    Real e(bits, 0), de(bits, 0);
    auto add = [&](std::int32_t j, const Real& p, const Real& d) {
        const Real& cj = c[static_cast<std::size_t>(j)];
        if (cj.IsZero())
            return;
        mpfr_fma(e.Mpfr(), cj.Mpfr(), p.Mpfr(), e.Mpfr(), MPFR_RNDN);
        mpfr_fma(de.Mpfr(), cj.Mpfr(), d.Mpfr(), de.Mpfr(), MPFR_RNDN);
    };
    add(0, p0, d0);
    add(1, p1, d1);
    Values<Real> v{Real(bits), Real(bits), Real(bits), Real(bits)};
    if (n == 1) {
        v.p = p1;
        v.dp = d1;
    }
    Real p2(bits), d2(bits), t(bits);
    for (std::int32_t k = 1; k <= n; ++k) {
        Check(checkpoint);
        // p2 = ((2k+1) x p1 - k p0) / (k+1); d2 = d0 + (2k+1) p1
        mpfr_mul(t.Mpfr(), x.Mpfr(), p1.Mpfr(), MPFR_RNDN);
        mpfr_mul_si(t.Mpfr(), t.Mpfr(), 2 * k + 1, MPFR_RNDN);
        mpfr_mul_si(p2.Mpfr(), p0.Mpfr(), k, MPFR_RNDN);
        mpfr_sub(p2.Mpfr(), t.Mpfr(), p2.Mpfr(), MPFR_RNDN);
        mpfr_div_si(p2.Mpfr(), p2.Mpfr(), k + 1, MPFR_RNDN);
        mpfr_mul_si(t.Mpfr(), p1.Mpfr(), 2 * k + 1, MPFR_RNDN);
        mpfr_add(d2.Mpfr(), d0.Mpfr(), t.Mpfr(), MPFR_RNDN);
        std::swap(p0, p1);
        std::swap(p1, p2);
        std::swap(d0, d1);
        std::swap(d1, d2);
        add(k + 1, p1, d1);
        if (k + 1 == n) {
            v.p = p1;
            v.dp = d1;
        }
    }
    v.e = e;
    v.de = de;
    return v;
}

// The same in double precision, for the starting points.
Values<double> Evaluate(double x, const std::vector<double>& c, std::int32_t n) {
    double p0 = 1, p1 = x, d0 = 0, d1 = 1;
    Values<double> v{n == 1 ? p1 : 0, n == 1 ? d1 : 0, c[0] * p0 + c[1] * p1, c[1]};
    for (std::int32_t k = 1; k <= n; ++k) {
        const double p2 = ((2 * k + 1) * x * p1 - k * p0) / (k + 1);
        const double d2 = d0 + (2 * k + 1) * p1;
        p0 = p1;
        p1 = p2;
        d0 = d1;
        d1 = d2;
        v.e += c[static_cast<std::size_t>(k + 1)] * p1;
        v.de += c[static_cast<std::size_t>(k + 1)] * d1;
        if (k + 1 == n) {
            v.p = p1;
            v.dp = d1;
        }
    }
    return v;
}

// A zero of P_n (gauss) or E, polished by Newton's method from a start
// within double precision of it.
Real Polish(double start, bool gauss, const std::vector<Real>& c, std::int32_t n, std::int32_t bits,
            const Checkpoint& checkpoint) {
    Real x(bits, start);
    Real step(bits);
    // Quadratic convergence from 50 good bits: the loop ends well before
    // its bound.
    for (std::int32_t i = 0; i < 64; ++i) {
        const Values<Real> v = Evaluate(x, c, n, checkpoint);
        const Real& f = gauss ? v.p : v.e;
        const Real& df = gauss ? v.dp : v.de;
        mpfr_div(step.Mpfr(), f.Mpfr(), df.Mpfr(), MPFR_RNDN);
        mpfr_sub(x.Mpfr(), x.Mpfr(), step.Mpfr(), MPFR_RNDN);
        if (step.IsZero() || mpfr_get_exp(step.Mpfr()) < mpfr_get_exp(x.Mpfr()) - bits + 2)
            break;
    }
    return x;
}

double Bisect(double lo, double hi, const std::vector<double>& c, std::int32_t n) {
    double flo = Evaluate(lo, c, n).e;
    for (std::int32_t i = 0; i < 200 && hi - lo > 0; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        const double f = Evaluate(mid, c, n).e;
        if ((f < 0) == (flo < 0)) {
            lo = mid;
            flo = f;
        } else {
            hi = mid;
        }
    }
    return 0.5 * (lo + hi);
}

}  // namespace

GaussKronrodRule::GaussKronrodRule(std::int32_t gaussPoints, std::int32_t bits,
                                   const std::function<void()>& checkpoint)
    : n_(gaussPoints), bits_(bits) {
    if (gaussPoints < 1 || gaussPoints > 200)
        throw std::invalid_argument("Gauss-Kronrod rule size");
    const std::int32_t n = n_;
    const std::int32_t work = CheckedPrecisionBits(std::int64_t{bits} + 32);
    const std::vector<Rational> exact = StieltjesCoefficients(n, checkpoint);
    std::vector<Real> c;
    std::vector<double> cd;
    for (const Rational& q : exact) {
        Check(checkpoint);
        Real r(work);
        mpfr_set_q(r.Mpfr(), q.Get(), MPFR_RNDN);
        cd.push_back(mpfr_get_d(r.Mpfr(), MPFR_RNDN));
        c.push_back(std::move(r));
    }

    // The positive Gauss nodes in double, from the largest down.
    std::vector<double> gauss;
    const double pi = std::acos(-1.0);
    for (std::int32_t i = 1; i <= n / 2; ++i) {
        double x = std::cos(pi * (i - 0.25) / (n + 0.5));
        for (std::int32_t k = 0; k < 100; ++k) {
            const Values<double> v = Evaluate(x, cd, n);
            const double dx = v.p / v.dp;
            x -= dx;
            if (std::fabs(dx) < 1e-17)
                break;
        }
        gauss.push_back(x);
    }
    // The Kronrod nodes interlace with them: one above the largest, one
    // between each pair, and (for even n) 0 below the smallest.
    std::vector<double> half;
    double upper = 1.0;
    for (double g : gauss) {
        half.push_back(Bisect(g, upper, cd, n));
        half.push_back(g);
        upper = g;
    }
    if (n % 2 == 1)
        half.push_back(Bisect(0.0, upper, cd, n));
    half.push_back(0.0);

    const Real two(work, 2);
    // lead(E) / lead(P_n) times the square norm of P_n.
    const Real scale = Real(work, 2) / Real(work, n + 1);
    for (std::size_t k = 0; k < half.size(); ++k) {
        const bool isGauss = k % 2 == 1;
        Real x = half[k] == 0.0 ? Real(work, 0) : Polish(half[k], isGauss, c, n, work, checkpoint);
        const Values<Real> v = Evaluate(x, c, n, checkpoint);
        Real wk(work), wg(work, 0);
        if (isGauss) {
            // 2 / ((1 - x^2) P_n'^2), then the Kronrod weight from it.
            Real t(work);
            mpfr_sqr(t.Mpfr(), x.Mpfr(), MPFR_RNDN);
            mpfr_ui_sub(t.Mpfr(), 1, t.Mpfr(), MPFR_RNDN);
            Real d2(work);
            mpfr_sqr(d2.Mpfr(), v.dp.Mpfr(), MPFR_RNDN);
            mpfr_mul(t.Mpfr(), t.Mpfr(), d2.Mpfr(), MPFR_RNDN);
            mpfr_div(wg.Mpfr(), two.Mpfr(), t.Mpfr(), MPFR_RNDN);
            mpfr_mul(t.Mpfr(), v.dp.Mpfr(), v.e.Mpfr(), MPFR_RNDN);
            mpfr_div(wk.Mpfr(), scale.Mpfr(), t.Mpfr(), MPFR_RNDN);
            mpfr_add(wk.Mpfr(), wk.Mpfr(), wg.Mpfr(), MPFR_RNDN);
        } else {
            Real t(work);
            mpfr_mul(t.Mpfr(), v.p.Mpfr(), v.de.Mpfr(), MPFR_RNDN);
            mpfr_div(wk.Mpfr(), scale.Mpfr(), t.Mpfr(), MPFR_RNDN);
        }
        x.SetPrecisionBits(bits);
        wk.SetPrecisionBits(bits);
        wg.SetPrecisionBits(bits);
        nodes_.push_back(std::move(x));
        kronrod_.push_back(std::move(wk));
        gauss_.push_back(std::move(wg));
    }
}

}  // namespace tq
