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
            passUnits_.lastUnitMeasure.Clear();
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
    passUnits_.lastUnitMeasure.Clear();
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
    engine_.NoteStored(
        unit->GetWindow(), key.formulaKey, key.nodeId,
        notice ? CCalcEngine::FinishedNotice::Before : CCalcEngine::FinishedNotice::Left);
}

namespace {

// Drops, on every way out, the unit forms that the unit-coefficient test
// caches for one category and precision; the caller holds the table lock.
template <typename Number>
class UnitFormsDrop {
public:
    UnitFormsDrop(CSymbolTable& table, std::int32_t precision, const std::u16string& category)
        : table_(table), precision_(precision), category_(category) {}
    ~UnitFormsDrop() { table_.DropUnitForms<Number>(precision_, category_); }
    UnitFormsDrop(const UnitFormsDrop&) = delete;
    UnitFormsDrop& operator=(const UnitFormsDrop&) = delete;

private:
    CSymbolTable& table_;
    std::int32_t precision_;
    const std::u16string& category_;
};

}  // namespace

// The forms the test caches are those of the quotient's category at the
// working precision; they are dropped on every way out.
template <typename Number>
bool Evaluation::NamesUnitQuotient(const Number& x, const Number& y, const Number& z) {
    CriticalSectionGuard lock(engine_.TableLock());
    CSymbolTable& table = engine_.Table();
    const std::int32_t digits = working_;
    const std::u16string category = passUnits_.unitCategoryText;
    const std::int32_t position = CurrentPosition();
    const UnitFormsDrop<Number> drop(table, digits, category);
    return (table.MatchesUnitCoefficient<Number>(position, digits, category, x) &&
            table.MatchesUnitCoefficient<Number>(position, digits, category, y)) ||
           table.MatchesUnitCoefficient<Number>(position, digits, category, z);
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
