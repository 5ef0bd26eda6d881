// Evaluation: the values of the user units, once per working precision and
// number type, the filing of unit values, and the test whether a quotient
// with units names unit coefficients.

#include <type_traits>

#include "engine/EngineGuards.h"
#include "engine/EngineNumberTraits.h"
#include "engine/Evaluation.h"
#include "numbers/ErrorCodes.h"

namespace tq {

template <typename Number>
void Evaluation::RecomputeUserUnits() {
    std::vector<CVariableExpression> units;
    std::uint64_t generation = 0;
    {
        CriticalSectionGuard lock(engine_.TableLock());
        if (!engine_.IsUnitPrecisionMissing(EngineNumber<Number>::kType, working_)) {
            lastUnitMeasure_ = CompoundNumberMeasure();
            return;
        }
        engine_.Table().CollectUserUnits(units);
        generation = engine_.GetUnitGeneration();
    }
    {
        WorkingPrecisionGuard raised(*this, working_ + 1);
        for (const CVariableExpression& unit : units) {
            EvaluateUnitDefinition<Number>(unit);
            BreakTest();
        }
    }
    {
        // A unit defined or removed meanwhile was not valued here: the next
        // evaluation at this precision runs the pass again.
        CriticalSectionGuard lock(engine_.TableLock());
        if (generation == engine_.GetUnitGeneration())
            engine_.NoteUnitPrecision(EngineNumber<Number>::kType, working_);
    }
    lastUnitMeasure_ = CompoundNumberMeasure();
}

template <typename Number>
void Evaluation::StoreUnitValue(const CVariableExpression& definition, Number value) {
    CriticalSectionGuard lock(engine_.TableLock());
    CVariableExpression* unit =
        definition.GetKind() == EXPRESSION_BUILTIN_UNIT
            ? engine_.Table().FindBuiltinUnit(definition.GetNameText(), EngineNumber<Number>::kType)
            : engine_.Table().FindUnitAt(definition.GetKey());
    if (unit == nullptr)
        return;
    bool notice = Current().GetKey().nodeId != -1;
    if constexpr (std::is_same_v<Number, Real>) {
        unit->StoreRealRange(storage_, working_, std::move(value));
    } else if constexpr (std::is_same_v<Number, Rational>) {
        unit->StoreRationalRange(storage_, working_ + 2, std::move(value));
        notice = false;
    } else {
        unit->StoreComplexRange(storage_, working_, std::move(value));
    }
    const ExpressionKey key = unit->GetKey();
    const FormulaWindowRef window = unit->GetWindow();
    if (notice)
        engine_.NoteCalcState(window, key.formulaKey, key.nodeId, false);
    engine_.PostFormulaResult(window, key.formulaKey, 0, 1);
}

// The forms the test caches are those of the quotient's category at the
// working precision; they are dropped on every way out.
template <typename Number>
bool Evaluation::NamesUnitQuotient(const Number& x, const Number& y, const Number& z) {
    CriticalSectionGuard lock(engine_.TableLock());
    const std::int32_t digits = working_;
    const std::u16string category = unitCategoryText_;
    bool named = false;
    try {
        named =
            (engine_.Table().MatchesUnitCoefficient<Number>(CurrentPosition(), digits, category,
                                                            x) &&
             engine_.Table().MatchesUnitCoefficient<Number>(CurrentPosition(), digits, category,
                                                            y)) ||
            engine_.Table().MatchesUnitCoefficient<Number>(CurrentPosition(), digits, category, z);
    } catch (...) {
        engine_.Table().DropUnitForms<Number>(digits, category);
        throw;
    }
    engine_.Table().DropUnitForms<Number>(digits, category);
    return named;
}

#define TQ_INSTANTIATE_UNITS(Number)                                                      \
    template void Evaluation::RecomputeUserUnits<Number>();                               \
    template void Evaluation::StoreUnitValue<Number>(const CVariableExpression&, Number); \
    template bool Evaluation::NamesUnitQuotient<Number>(const Number&, const Number&,     \
                                                        const Number&);

TQ_INSTANTIATE_UNITS(Real)
TQ_INSTANTIATE_UNITS(Rational)
TQ_INSTANTIATE_UNITS(Complex)

}  // namespace tq
