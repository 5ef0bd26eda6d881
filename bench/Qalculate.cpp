#include "Qalculate.h"

#include <libqalculate/qalculate.h>

namespace tq::bench {

struct Qalculate::State {
    // Deleting its calculator after the constant e was used frees e's value
    // twice (libqalculate 4.5): the calculator is left to the process's end.
    ~State() { static_cast<void>(calculator.release()); }

    // Its constructor sets the CALCULATOR global that the library reads.
    std::unique_ptr<Calculator> calculator = std::make_unique<Calculator>(true);
    EvaluationOptions approximate;
    EvaluationOptions exact;
    MathStructure last;
};

Qalculate& Qalculate::Get() {
    static Qalculate qalculate;
    return qalculate;
}

Qalculate::Qalculate() : state_(std::make_unique<State>()) {
    // Its functions' and units' definitions (km, h).
    state_->calculator->loadGlobalDefinitions();
    for (EvaluationOptions* options : {&state_->approximate, &state_->exact}) {
        options->parse_options.angle_unit = ANGLE_UNIT_RADIANS;
        options->auto_post_conversion = POST_CONVERSION_BASE;
    }
    state_->approximate.approximation = APPROXIMATION_APPROXIMATE;
    state_->exact.approximation = APPROXIMATION_EXACT;
}

Qalculate::~Qalculate() = default;

void Qalculate::SetPrecision(std::int32_t digits) {
    state_->calculator->setPrecision(digits);
}

namespace {

// The number of a result, or of a result with units.
const MathStructure* NumberOf(const MathStructure& result) {
    if (result.isNumber())
        return &result;
    if (result.isMultiplication() && result.size() > 0 && result[0].isNumber())
        return &result[0];
    return nullptr;
}

}  // namespace

bool Qalculate::Evaluate(const std::string& text, QalculateMode mode) {
    // The overload without a time limit evaluates on this thread, so the
    // benchmark's CPU time holds all of it.
    state_->last = state_->calculator->calculate(
        text, mode == QalculateMode::kExact ? state_->exact : state_->approximate);
    // Its warnings would pile up over the iterations.
    state_->calculator->clearMessages();
    const MathStructure* number = NumberOf(state_->last);
    return number != nullptr && number->number().isReal();
}

bool Qalculate::Value(mpfr_ptr out) const {
    const MathStructure* number = NumberOf(state_->last);
    if (number == nullptr || !number->number().isReal())
        return false;
    const Number& n = number->number();
    if (n.isRational()) {
        mpfr_set_q(out, n.internalRational(), MPFR_RNDN);
        return true;
    }
    mpfr_add(out, n.internalLowerFloat(), n.internalUpperFloat(), MPFR_RNDN);
    mpfr_div_2ui(out, out, 1, MPFR_RNDN);
    return true;
}

bool Qalculate::ExactValue(mpq_ptr out) const {
    const MathStructure* number = NumberOf(state_->last);
    if (number == nullptr || !number->number().isRational())
        return false;
    mpq_set(out, number->number().internalRational());
    return true;
}

std::string Qalculate::Printed() const {
    PrintOptions options;
    options.interval_display = INTERVAL_DISPLAY_SIGNIFICANT_DIGITS;
    return state_->calculator->print(state_->last, 10000, options);
}

}  // namespace tq::bench
