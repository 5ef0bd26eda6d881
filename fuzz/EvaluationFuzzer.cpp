// Any text evaluated in any number type at 1 to 1000 digits, in any notation
// and angle measure, beside a few user definitions: it ends with a value or
// one of the engine's own errors, and an evaluation still running after the
// deadline ends promptly once the break is asked for (the run's -timeout
// catches one that does not).

#include <cstddef>
#include <cstdint>

#include "FuzzEngine.h"

namespace {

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
    return tq::fuzz::Verdict(engine.Evaluate(type, input.RestAsText(), digits, notation, angle));
}
