// Any definition heads (of user variables, functions and units) with any
// bodies, filed below the fixed definitions, then one expression evaluated
// below them all: every definition is filed with its name or its head's
// error, the evaluation ends as the evaluation target requires, and removing
// the definitions leaves nothing at their keys.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzEngine.h"

namespace {

using tq::CCalcEngine;
using tq::ExpressionKey;

bool AnythingAt(CCalcEngine& engine, const ExpressionKey& key) {
    tq::CVariableExpression variable;
    tq::CFunctionExpression function;
    return engine.GetVariableDefinition(key, variable) ||
           engine.GetFunctionDefinition(key, function) || engine.GetUnitDefinition(key, variable);
}

// The text split at line breaks into `count` parts (missing ones empty).
std::vector<std::u16string> Lines(const std::u16string& text, std::size_t count) {
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\n' && lines.size() < count)
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    lines.resize(count);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const std::size_t count = 1 + input.Choice(3);
    const std::uint8_t kinds = input.Byte();
    const auto lines = Lines(input.RestAsText(), 2 * count + 1);
    tq::fuzz::FuzzEngine& engine = tq::fuzz::TheEngine();
    CCalcEngine& calc = engine.Next();
    std::vector<std::int32_t> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t key = tq::fuzz::kFirstFuzzedDefinition + static_cast<std::int32_t>(i);
        const tq::ExpressionKind kind =
            (kinds >> i) & 1 ? tq::EXPRESSION_USER_UNIT : tq::EXPRESSION_USER_VARIABLE;
        engine.Define(key, lines[2 * i], lines[2 * i + 1], kind);
        // Filed by its name, or a record that carries the head's error.
        tq::fuzz::Check(AnythingAt(calc, ExpressionKey{key, 1}));
        keys.push_back(key);
    }
    calc.AnnounceFormulas(keys);
    const bool broken = engine.Evaluate(tq::NUMBER_TYPE_REAL, lines.back(), 15,
                                        tq::kNotationDecimal, tq::ANGLE_RADIANS);
    for (const std::int32_t key : keys) {
        // A head that failed after its placeholder was filed may leave a
        // record of each kind; each removal takes one.
        for (int round = 0; round < 3 && AnythingAt(calc, ExpressionKey{key, 1}); ++round)
            calc.RemoveDefinition(ExpressionKey{key, 1}, true);
        tq::fuzz::Check(!AnythingAt(calc, ExpressionKey{key, 1}));
    }
    return tq::fuzz::Verdict(broken);
}
