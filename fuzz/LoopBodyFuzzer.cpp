// Any text as the body of a Real sum, product or integral, or of a user
// function of one parameter, at any digits and angle measure: read once into
// a compact form, every term and every call must come out as the grammar
// reading every term makes it (the same bits, precision and units of the
// value; the same error, node and position of a failure). A function's body
// is made compact at its first call and taken at the calls after, in the same
// evaluation and the next.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzEngine.h"
#include "support/EvaluationOutcome.h"

namespace {

using namespace tq;

// An outcome, or none where the deadline broke the evaluation.
struct Outcome {
    bool broken = false;
    test::EvaluationOutcome shown;

    bool operator==(const Outcome&) const = default;
};

Outcome Evaluate(fuzz::FuzzEngine& engine, bool compact, const std::u16string& text,
                 std::int32_t digits, AngleMeasure angle) {
    engine.Get().SetCompactLoopBodies(compact);
    Outcome out;
    out.broken = engine.Evaluate(NUMBER_TYPE_REAL, text, digits, kNotationDecimal, angle);
    engine.Get().SetCompactLoopBodies(true);
    if (out.broken)
        return out;
    ParserExpression result;
    fuzz::Check(engine.Get().GetResult(ExpressionKey{fuzz::kExpressionKey, 1}, result));
    out.shown = test::OutcomeOf(result, NUMBER_TYPE_REAL, digits + 4);
    fuzz::Check(!out.shown.missing);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    static constexpr const char16_t* kLoops[] = {u"sum", u"prod", u"int", u"q"};
    static constexpr const char16_t* kLowers[] = {u"1", u"0", u"-3", u"0.5", u"(-1/3)"};
    const std::u16string loop = kLoops[input.Choice(std::size(kLoops))];
    const std::u16string lower = kLowers[input.Choice(std::size(kLowers))];
    const auto count = static_cast<char16_t>(u'0' + input.Choice(10));
    const std::int32_t digits = 1 + static_cast<std::int32_t>(input.Choice(60));
    const auto angle = static_cast<AngleMeasure>(input.Choice(3));
    fuzz::FuzzEngine& engine = fuzz::TheEngine();
    engine.Next();
    std::u16string text;
    if (loop == u"q") {
        engine.Get().AnnounceFormulas({fuzz::kFirstFuzzedDefinition});
        engine.Define(fuzz::kFirstFuzzedDefinition, u"q[n]", input.RestAsText(),
                      EXPRESSION_USER_VARIABLE);
        text = u"q[" + lower + u"+" + count + u"] - q[" + lower + u"]";
    } else {
        text = loop + u"(n, " + lower + u", (" + lower + u"+" + count + u"), " +
               input.RestAsText() + u")";
    }
    const Outcome grammar = Evaluate(engine, false, text, digits, angle);
    const Outcome compact = Evaluate(engine, true, text, digits, angle);
    const Outcome again = Evaluate(engine, true, text, digits, angle);
    // A loop the deadline broke says nothing of the other reading.
    if (!grammar.broken && !compact.broken)
        fuzz::Check(grammar == compact);
    if (!grammar.broken && !again.broken)
        fuzz::Check(grammar == again);
    return fuzz::Verdict(grammar.broken || compact.broken || again.broken);
}
