// Any text evaluated in any number type at 1 to 1000 digits, in any notation
// and angle measure, beside a few user definitions: it ends with a value or
// one of the engine's own errors, and an evaluation still running after the
// deadline ends promptly once the break is asked for (the run's -timeout
// catches one that does not). A Real, Integer or Rational result comes out
// of the computing pass alone (where the text is simple) as it comes out of
// both passes: the same value with its bits and units, the same error, node
// and position.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzEngine.h"
#include "support/EvaluationOutcome.h"

namespace {

// An outcome, or none where the deadline broke the evaluation.
struct Outcome {
    bool broken = false;
    tq::test::EvaluationOutcome shown;

    bool operator==(const Outcome&) const = default;
};

Outcome Evaluate(tq::fuzz::FuzzEngine& engine, bool alone, tq::NumberType type,
                 std::u16string_view text, std::int32_t digits, tq::Notation notation,
                 tq::AngleMeasure angle) {
    using namespace tq;
    engine.Get().SetComputingAlone(alone);
    Outcome out;
    out.broken = engine.Evaluate(type, text, digits, notation, angle);
    engine.Get().SetComputingAlone(true);
    if (out.broken)
        return out;
    ParserExpression result;
    fuzz::Check(engine.Get().GetResult(ExpressionKey{fuzz::kExpressionKey, 1}, result));
    out.shown = test::OutcomeOf(result, type, type == NUMBER_TYPE_REAL ? digits + 4 : digits);
    fuzz::Check(!out.shown.missing);
    return out;
}

constexpr tq::NumberType kNumberTypes[] = {tq::NUMBER_TYPE_REAL, tq::NUMBER_TYPE_INTEGER,
                                           tq::NUMBER_TYPE_RATIONAL, tq::NUMBER_TYPE_COMPLEX};

// Mostly the few digits formulas use; now and then up to 1000.
std::int32_t Digits(tq::fuzz::Input& input) {
    const std::uint8_t high = input.Byte();
    const std::uint8_t low = input.Byte();
    if (high == 0)
        return 15;
    if (high < 192)
        return 1 + high % 40;
    return 1 + ((high << 8) | low) % 1000;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const tq::NumberType type = kNumberTypes[input.Choice(std::size(kNumberTypes))];
    const std::int32_t digits = Digits(input);
    const auto notation = static_cast<tq::Notation>(input.Choice(4));
    const auto angle = static_cast<tq::AngleMeasure>(input.Choice(3));
    tq::fuzz::FuzzEngine& engine = tq::fuzz::TheEngine();
    engine.Next();
    const std::u16string text = input.RestAsText();
    if (type == tq::NUMBER_TYPE_COMPLEX)
        return tq::fuzz::Verdict(engine.Evaluate(type, text, digits, notation, angle));
    // Both passes first: the first evaluation at a precision values the user
    // units, which the computing pass alone leaves to them.
    const Outcome both = Evaluate(engine, false, type, text, digits, notation, angle);
    const Outcome alone = Evaluate(engine, true, type, text, digits, notation, angle);
    // An evaluation the deadline broke says nothing of the other.
    if (!both.broken && !alone.broken)
        tq::fuzz::Check(both == alone);
    return tq::fuzz::Verdict(both.broken || alone.broken);
}
