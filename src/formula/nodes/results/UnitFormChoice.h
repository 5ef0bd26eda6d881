#pragma once
// The unit form in which a result that carries units is shown: the display
// unit the user chose while it still fits the value, else the simplest of the
// forms the engine lists for the value's measure (fewest units, smallest
// powers, positive powers before negative ones, the units the user divided
// by), with a coefficient that suits the size of the value. One algorithm
// for Real, Rational and Complex results.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/nodes/results/ResultDisplay.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/NumberMeasure.h"

namespace tq {

class CCalcEngine;

// What the choice asks of the engine, for one number type. Precisions are in
// decimal digits. The engine's source holds the table lock around each
// question; tests list forms of their own.
template <typename Number>
class UnitFormSource {
public:
    virtual ~UnitFormSource() = default;

    // The value of one product of named units in base units: the coefficient
    // carries the base units, `out`'s measure becomes `units`.
    virtual void GetMeasureFactor(std::int32_t position, std::int32_t digits,
                                  const CompoundNumberMeasure& units,
                                  const std::u16string& category, CoeffMeasure<Number>& out) = 0;
    // Every form of the measure in the category, searched without the cache.
    virtual void ListAllForms(std::int32_t position, std::int32_t digits,
                              const CompoundNumberMeasure& measure, const std::u16string& category,
                              std::vector<CoeffMeasure<Number>>& out) = 0;
    // The forms visible at the position, from the engine's cache.
    virtual void EnsureForms(std::int32_t position, std::int32_t digits,
                             const CompoundNumberMeasure& measure, const std::u16string& category,
                             std::vector<CoeffMeasure<Number>>& out) = 0;
    virtual bool IsBuiltinUnit(std::u16string_view name) = 0;

    enum class Definition { kNone, kUnvalued, kValued };
    // The unit definition of the name in the category seen at the position:
    // kValued puts its value at `digits`, without units, into `value`.
    virtual Definition FindUnitValue(std::int32_t position, std::int32_t digits,
                                     const std::u16string& category, std::u16string_view name,
                                     Number& value) = 0;
};

// The source that asks the engine's symbol table.
template <typename Number>
std::unique_ptr<UnitFormSource<Number>> MakeEngineUnitFormSource(CCalcEngine& engine);

// What one choice reads of the result besides its value.
struct UnitFormQuery {
    // Precision of the unit values looked up.
    std::int32_t digits = 0;
    // Position of the node's formula: which user units it sees (-1: none).
    std::int32_t position = -1;
    // Position of the result's formula, for the unit definitions of
    // compound forms.
    std::int32_t resultPosition = 0;
    // Category of the units the expression used; empty when none.
    std::u16string resultCategory;
    // The unit the user divided by, when the expression divides by one.
    CompoundNumberMeasure divisorUnits;
    // The engine's name of the built-in unit category.
    std::u16string builtinCategory;
};

// Leaves `chosen` untouched when the measure is empty or no form is found.
// Changes the state only as the choice says: the unit type when the stored
// display unit fits, the unit text when the named category has no forms.
// A MathException of the number operations passes to the caller.
template <typename Number>
void ChooseUnitForm(UnitFormSource<Number>& source, ResultDisplayState& state,
                    const UnitFormQuery& query, const CompoundNumberMeasure& measure,
                    const Number& value, CoeffMeasure<Number>& chosen);

}  // namespace tq
