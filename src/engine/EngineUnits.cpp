// CCalcEngine: the values of units (built-in units filed directly, user
// units evaluated once per working precision and number type) and the test
// whether a bracketed quotient names units.

#include <mpfr.h>

#include <type_traits>

#include "engine/BuiltinFunctions.h"
#include "engine/CCalcEngine.h"
#include "engine/EngineGuards.h"
#include "engine/EngineNumberTraits.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Precision.h"

namespace tq {

template <>
std::vector<std::int32_t>& CCalcEngine::UnitPrecisions<Real>() {
    return unitPrecisions_[0];
}
template <>
std::vector<std::int32_t>& CCalcEngine::UnitPrecisions<Rational>() {
    return unitPrecisions_[2];
}
template <>
std::vector<std::int32_t>& CCalcEngine::UnitPrecisions<Complex>() {
    return unitPrecisions_[3];
}

// Every number type's built-in units are filed, so that the unit forms of
// Rational and Complex values find them too before an expression of that
// type has named them.
void CCalcEngine::RecomputeBuiltinUnits() {
    const std::int32_t d = BitsToDigits(static_cast<std::int32_t>(mpfr_get_default_prec()));
    const std::int32_t bits = DigitsToBits(d + 1);
    CriticalSectionGuard lock(tableLock_);
    std::vector<CVariableExpression> builtins;
    table_.CollectBuiltinUnits(builtins);
    for (const CVariableExpression& copy : builtins) {
        const std::u16string& name = copy.GetNameText();
        CVariableExpression* unit = table_.FindBuiltinUnit(name, copy.GetNumberType());
        if (unit == nullptr)
            continue;
        switch (copy.GetNumberType()) {
            case NUMBER_TYPE_REAL:
                if (unit->FindRealValue(d + 1) == nullptr)
                    unit->StoreRealRange(d, d + 1, UnitOneReal(name, bits));
                break;
            case NUMBER_TYPE_RATIONAL:
                if (unit->FindRationalValue(d + 1) == nullptr)
                    unit->StoreRationalRange(d, d + 1, UnitOneRational(name));
                break;
            case NUMBER_TYPE_COMPLEX:
                if (unit->FindComplexValue(d + 1) == nullptr)
                    unit->StoreComplexRange(d, d + 1, UnitOneComplex(name, bits));
                break;
            default:
                break;
        }
    }
}

template <typename Number>
void CCalcEngine::RecomputeUserUnits() {
    std::vector<CVariableExpression> units;
    std::uint64_t generation = 0;
    {
        CriticalSectionGuard lock(tableLock_);
        if (!IsUnitPrecisionMissing(UnitPrecisions<Number>())) {
            lastUnitMeasure_ = CompoundNumberMeasure();
            return;
        }
        table_.CollectUserUnits(units);
        generation = unitGeneration_;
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
        CriticalSectionGuard lock(tableLock_);
        if (generation == unitGeneration_)
            NoteUnitPrecision(UnitPrecisions<Number>(), false);
    }
    lastUnitMeasure_ = CompoundNumberMeasure();
}

template <typename Number>
void CCalcEngine::StoreUnitValue(const CVariableExpression& definition, Number value) {
    CriticalSectionGuard lock(tableLock_);
    CVariableExpression* unit =
        definition.GetKind() == EXPRESSION_BUILTIN_UNIT
            ? table_.FindBuiltinUnit(definition.GetNameText(), EngineNumber<Number>::kType)
            : table_.FindUnitAt(definition.GetKey());
    if (unit == nullptr)
        return;
    bool notice = current_.GetKey().nodeId != -1;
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
        NoteCalcState(window, key.formulaKey, key.nodeId, false);
    PostFormulaResult(window, key.formulaKey, 0, 1);
}

// The forms the test caches are those of the quotient's category at the
// working precision; they are dropped on every way out.
template <typename Number>
bool CCalcEngine::NamesUnitQuotient(const Number& x, const Number& y, const Number& z) {
    CriticalSectionGuard lock(tableLock_);
    const std::int32_t digits = working_;
    const std::u16string category = unitCategoryText_;
    bool named = false;
    try {
        named = (table_.MatchesUnitCoefficient<Number>(currentPosition_, digits, category, x) &&
                 table_.MatchesUnitCoefficient<Number>(currentPosition_, digits, category, y)) ||
                table_.MatchesUnitCoefficient<Number>(currentPosition_, digits, category, z);
    } catch (...) {
        table_.DropUnitForms<Number>(digits, category);
        throw;
    }
    table_.DropUnitForms<Number>(digits, category);
    return named;
}

#define TQ_INSTANTIATE_UNITS(Number)                                                       \
    template void CCalcEngine::RecomputeUserUnits<Number>();                               \
    template void CCalcEngine::StoreUnitValue<Number>(const CVariableExpression&, Number); \
    template bool CCalcEngine::NamesUnitQuotient<Number>(const Number&, const Number&,     \
                                                         const Number&);

TQ_INSTANTIATE_UNITS(Real)
TQ_INSTANTIATE_UNITS(Rational)
TQ_INSTANTIATE_UNITS(Complex)

}  // namespace tq
