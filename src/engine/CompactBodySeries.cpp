// A compact body's Taylor series in its variable, in balls (see
// CompactBody::Series): the derivative's value and the proof of where it is
// smooth, from the same nodes the loops evaluate.

#include <optional>
#include <utility>
#include <vector>

#include "engine/CompactBody.h"

namespace tq {

// Nodes are worked in index order and each result lands in done at its node's own index, so
// operands must come before the nodes that use them. One node without a finite series ends the
// whole run with nullopt.
std::optional<BallSeries> CompactBody::Series(const BallSeries& variable, std::int64_t bits,
                                              std::optional<std::int64_t> widen,
                                              const SeriesCheck& check) const {
    std::vector<BallSeries> done;
    done.reserve(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        std::optional<BallSeries> s = SeriesStep(i, done, variable, bits, check);
        // Sums, products and quotients get their only finiteness test here, before a later node
        // can read them.
        if (!s || !s->Finite())
            return std::nullopt;
        // Widening before the push means later nodes compute from the widened balls, so it carries
        // through the body. Constants keep the ball they were made with.
        if (widen && nodes_[i].kind != Kind::Constant)
            s->WidenRelative(*widen);
        done.push_back(std::move(*s));
    }
    // A body without nodes has no last value, and back() needs one.
    if (done.empty())
        return std::nullopt;
    return std::move(done.back());
}

std::optional<BallSeries> CompactBody::SeriesStep(std::size_t i,
                                                  const std::vector<BallSeries>& done,
                                                  const BallSeries& variable, std::int64_t bits,
                                                  const SeriesCheck& check) const {
    const Step& step = nodes_[i];
    const auto operand = [&](Node n) -> const BallSeries& {
        return done[static_cast<std::size_t>(n)];
    };
    switch (step.kind) {
        case Kind::Constant:
            // The constant takes the variable's length so that it can be combined with series
            // built from the variable.
            return BallSeries::Constant(values_[i].Mpfr(), variable.Length());
        case Kind::Variable:
            return variable.Copy();
        case Kind::Negate:
            return BallSeries::Negate(operand(step.x));
        case Kind::Add:
            return BallSeries::Add(operand(step.x), operand(step.y), bits);
        case Kind::Subtract:
            return BallSeries::Subtract(operand(step.x), operand(step.y), bits);
        case Kind::Multiply:
            return BallSeries::Multiply(operand(step.x), operand(step.y), bits);
        case Kind::Divide:
            return BallSeries::Divide(operand(step.x), operand(step.y), bits);
        case Kind::CallUnary:
        case Kind::CallAngle: {
            // Power needs two operands, so it cannot serve a unary call. The rule is applied to
            // the operand without converting its angle, so only radians fit: in degrees the
            // derivative of a sine gains a factor of pi/180.
            if (step.series == SeriesRule::None || step.series == SeriesRule::Power ||
                (step.kind == Kind::CallAngle && step.angle != ANGLE_RADIANS))
                return std::nullopt;
            BallSeries value = BallSeries::Apply(step.series, operand(step.x), bits);
            // The finiteness test comes first, so check is never handed an unbounded value; its
            // refusal drops the series.
            if (!value.Finite() ||
                !check({step.series, step.fastChange, true, operand(step.x), nullptr, value}))
                return std::nullopt;
            return value;
        }
        case Kind::CallBinary: {
            if (step.series != SeriesRule::Power)
                return std::nullopt;
            BallSeries value = BallSeries::Power(operand(step.x), operand(step.y), bits);
            // The second operand goes by address into done, which stays unchanged until this step
            // returns.
            if (!value.Finite() || !check({step.series, step.fastChange, false, operand(step.x),
                                           &operand(step.y), value}))
                return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace tq
