// Any text as the body of a Real sum, product or integral, or of a user
// function of one parameter, at any digits and angle measure: read once into
// a compact form, every term and every call must come out as the grammar
// reading every term makes it (the same bits, precision and units of the
// value; the same error, node and position of a failure). A function's body
// is made compact at its first call and taken at the calls after, in the same
// evaluation and the next. Where the first evaluation of a sum or product
// vouched for its digits by the loop's own error bound, an evaluation far
// more precise shows the same digits.

#include <mpfr.h>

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

// The value's `digits` significant digits, rounded to nearest.
std::string DigitsOf(const Real& value, std::int32_t digits) {
    mpfr_exp_t exponent = 0;
    char* text = mpfr_get_str(nullptr, &exponent, 10, static_cast<std::size_t>(digits),
                              value.Mpfr(), MPFR_RNDN);
    std::string out = std::string(text) + "e" + std::to_string(exponent);
    mpfr_free_str(text);
    return out;
}

// The digits a first evaluation showed without a second one hold: an
// evaluation 40 digits more precise rounds to them too.
void CheckVouchedDigits(fuzz::FuzzEngine& engine, const std::u16string& text, std::int32_t digits,
                        AngleMeasure angle) {
    constexpr std::int32_t kMore = 40;
    CCalcEngine& e = engine.Get();
    const std::int64_t before = e.ConfirmingEvaluations();
    if (engine.Evaluate(NUMBER_TYPE_REAL, text, digits, kNotationDecimal, angle))
        return;
    ParserExpression first;
    fuzz::Check(e.GetResult(ExpressionKey{fuzz::kExpressionKey, 1}, first));
    const Real* vouched = first.IsFailed() ? nullptr : first.FindRealValue(digits + 4);
    if (vouched == nullptr || e.ConfirmingEvaluations() != before ||
        !mpfr_number_p(vouched->Mpfr()))
        return;
    const std::string shown = DigitsOf(*vouched, digits);
    if (engine.Evaluate(NUMBER_TYPE_REAL, text, digits + kMore, kNotationDecimal, angle))
        return;
    ParserExpression precise;
    fuzz::Check(e.GetResult(ExpressionKey{fuzz::kExpressionKey, 1}, precise));
    if (precise.IsFailed())
        return;
    const Real* value = precise.FindRealValue(digits + kMore + 4);
    fuzz::Check(value != nullptr);
    fuzz::Check(DigitsOf(*value, digits) == shown);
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
    if (loop == u"sum" || loop == u"prod")
        CheckVouchedDigits(engine, text, digits, angle);
    return fuzz::Verdict(grammar.broken || compact.broken || again.broken);
}
