#pragma once
// One unit form of a value as the unit converter finds it (a coefficient
// times a product of known units of one category), and the shape of the
// caches that keep the forms already found, one per number type.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "numbers/CoeffMeasure.h"
#include "numbers/NumberMeasure.h"

namespace tq {

class CVariableExpression;

template <typename Number>
struct UnitFormRecord {
    // Every unit of the form's product, to decide where the form may be
    // shown. They point into the symbol table's unit lists, which empty
    // every cache whenever they change.
    std::vector<const CVariableExpression*> unitsUsed;
    CoeffMeasure<Number> form;
};

// Category -> searched measure -> precision -> the forms found.
template <typename Number>
using UnitFormCache =
    std::map<std::u16string, std::map<CompoundNumberMeasure,
                                      std::map<std::int32_t, std::vector<UnitFormRecord<Number>>>>>;

// The order in which forms are offered: forms of one unit to the power 1 (or
// of equal units) by coefficient, so m comes before km; all others by their
// units (fewer first, then greater powers, then names). For Real, Rational
// and Complex.
template <typename Number>
bool CoeffMeasureLess(const CoeffMeasure<Number>& a, const CoeffMeasure<Number>& b);

}  // namespace tq
