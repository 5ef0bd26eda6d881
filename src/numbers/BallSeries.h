#pragma once
// A truncated Taylor series in t whose coefficients are balls (intervals that
// hold the exact ones): a body's value and first derivatives at a point, or
// at every point of an interval at once, from which the derivative takes its
// value and the proof that a difference quotient would give the same.

#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace tq {

// How a built-in function carries a series through itself; None where it is
// not smooth everywhere it is defined, or is not taken so.
enum class SeriesRule : std::uint8_t { None, Sin, Cos, Tan, Exp, Ln, Sqrt, Power };

class BallSeries {
public:
    BallSeries();
    ~BallSeries();
    BallSeries(BallSeries&&) noexcept;
    BallSeries& operator=(BallSeries&&) noexcept;
    BallSeries(const BallSeries&) = delete;
    BallSeries& operator=(const BallSeries&) = delete;

    // x + t of `length` terms: x exactly `center`, or with `radiusExponent`
    // every point within 2^radiusExponent of it.
    static BallSeries Variable(mpfr_srcptr center, std::optional<std::int64_t> radiusExponent,
                               std::int32_t length);
    // An exact constant of `length` terms.
    static BallSeries Constant(mpfr_srcptr value, std::int32_t length);
    BallSeries Copy() const;

    // Each at `bits`, of the operands' length.
    static BallSeries Negate(const BallSeries& x);
    static BallSeries Add(const BallSeries& x, const BallSeries& y, std::int64_t bits);
    static BallSeries Subtract(const BallSeries& x, const BallSeries& y, std::int64_t bits);
    static BallSeries Multiply(const BallSeries& x, const BallSeries& y, std::int64_t bits);
    static BallSeries Divide(const BallSeries& x, const BallSeries& y, std::int64_t bits);
    // A one-argument rule (not Power).
    static BallSeries Apply(SeriesRule rule, const BallSeries& x, std::int64_t bits);
    // x^y; a constant whole y of moderate size by repeated products, any
    // other through exp(y ln x), which needs x > 0.
    static BallSeries Power(const BallSeries& x, const BallSeries& y, std::int64_t bits);

    // Widens each coefficient by 2^exponent of its own size.
    void WidenRelative(std::int64_t exponent);

    std::int32_t Length() const;
    // Every coefficient finite, and within 2^(+-2^24) in size where it holds
    // no 0 (far inside MPFR's range).
    bool Finite() const;
    // +1 where every point of coefficient k is positive, -1 where every one
    // is negative, 0 otherwise.
    int Sign(std::int32_t k) const;
    // Whether coefficient k holds no 0; holds only 0; is a whole number,
    // exactly.
    bool ExcludesZero(std::int32_t k) const;
    bool IsExactInteger(std::int32_t k) const;
    // log2 of an upper bound of |coefficient k| (of a lower bound, where it
    // holds no 0); nothing for 0 or a non-finite ball.
    std::optional<double> Log2Upper(std::int32_t k) const;
    std::optional<double> Log2Lower(std::int32_t k) const;
    // log2 of coefficient k's radius; nothing where it is exact.
    std::optional<double> Log2Radius(std::int32_t k) const;
    // Whether every point of coefficient k lies in one binade [2^e, 2^(e+1))
    // in size, at least 2^(e - marginBits) inside both its ends.
    bool InsideBinade(std::int32_t k, std::int32_t marginBits) const;
    // Whether coefficient k excludes `value` (a small whole number).
    bool Excludes(std::int32_t k, long value) const;
    // Coefficient k's midpoint rounded to nearest into out.
    void Midpoint(std::int32_t k, mpfr_ptr out) const;

private:
    // Coefficient 0 a ball that holds every number: no value.
    void MakeIndeterminate();

    struct Poly;
    std::unique_ptr<Poly> poly_;
};

}  // namespace tq
