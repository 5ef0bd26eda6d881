#pragma once
// The unit form in which a result that carries units is shown: the display
// unit the user chose while it still fits the value, else the simplest of the
// forms the engine lists for the value's measure (fewest units, smallest
// powers, positive powers before negative ones, the units the user divided
// by), with a coefficient that suits the size of the value. One algorithm
// for Real, Rational and Complex results, over the engine's unit-form
// source (or a test's).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/UnitFormSource.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/NumberMeasure.h"

namespace tq {

struct ResultDisplayState;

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
