#pragma once
// The unit forms a result may be shown in, per category, as the unit
// interface lists them: the engine's forms of the measure and, when its
// powers share a divisor n > 1, the forms of the measure's n-th root shown
// raised to n, without repeats, each list sorted for display. One instance
// per number type (Real, Integer, Rational, Complex). GUI thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/UnitFormSource.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/NumberMeasure.h"

namespace tq {

// One listed unit: `form`'s measure raised to `power` (at least 1). The
// coefficient is the value of that whole product in base units.
template <typename Number>
struct PoweredForm {
    std::int32_t power = 1;
    CoeffMeasure<Number> form;
};

// The unit a powered form stands for: its measure with every power
// multiplied by `power`, and its coefficient.
template <typename Number>
CoeffMeasure<Number> PoweredUnit(const PoweredForm<Number>& powered);

// Category name -> its sorted forms, in the ordinal order of the names.
template <typename Number>
using PoweredFormMap = std::map<std::u16string, std::vector<PoweredForm<Number>>>;

// Stable: by power, then by the number of units of the stored measure,
// else in the order given.
template <typename Number>
void SortPoweredForms(std::vector<PoweredForm<Number>>& forms);

// The engine's search looks at measures of at most this many units.
inline constexpr std::int32_t kUnitFormFactorLimit = 3;

// The forms of `measure` in each named category the engine knows (an entry
// for each, possibly empty). The search of `measure` itself keeps the units
// valued in `target` (when not empty) and combines at most `limit` units;
// that of its root keeps any, at most kUnitFormFactorLimit. Returns 0, or
// the failure code with `out` left empty.
template <typename Number>
std::int32_t CollectPoweredForms(UnitFormSource<Number>& source, std::int32_t position,
                                 std::int32_t digits, const CompoundNumberMeasure& measure,
                                 const std::vector<std::u16string>& names,
                                 PoweredFormMap<Number>& out,
                                 const CompoundNumberMeasure& target = {},
                                 std::int32_t limit = kUnitFormFactorLimit);

}  // namespace tq
