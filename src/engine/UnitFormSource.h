#pragma once
// The unit forms of a measure as a result's display, the unit-conversion
// panel and the unit-choice dialog ask for them, for one number type (Real,
// Integer, Rational or Complex). The
// engine answers from its symbol table, one question under its table lock
// at a time; tests list forms of their own. Precisions are in decimal digits.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/CoeffMeasure.h"
#include "numbers/NumberMeasure.h"

namespace tq {

// The string id of the name of the built-in unit category.
inline constexpr std::int32_t kBuiltinUnitCategoryString = 383;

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

    // Every unit category of the table, in key order.
    virtual std::vector<std::u16string> ListUnitCategories() = 0;

    // Category name -> forms, in the ordinal order of the names.
    using CategoryForms = std::map<std::u16string, std::vector<CoeffMeasure<Number>>>;
    // For each category of the table named in `names` (in key order; other
    // names are ignored), an entry of `out`, appended to, holding the direct
    // forms of the measure (at most `limit` units searched) and then the
    // forms led by a compound unit, every one of them, restricted to units
    // valued in `target` when it is not empty. All under one table lock.
    // Returns 0, or the engine's failure code with `out` left empty.
    virtual std::int32_t CollectUnitFormsByCategory(std::int32_t position, std::int32_t digits,
                                                    const CompoundNumberMeasure& measure,
                                                    const std::vector<std::u16string>& names,
                                                    CategoryForms& out,
                                                    const CompoundNumberMeasure& target,
                                                    std::int32_t limit) = 0;

    enum class Definition { kNone, kUnvalued, kValued };
    // The unit definition of the name in the category seen at the position:
    // kValued puts its value at `digits`, without units, into `value`.
    virtual Definition FindUnitValue(std::int32_t position, std::int32_t digits,
                                     const std::u16string& category, std::u16string_view name,
                                     Number& value) = 0;

protected:
    UnitFormSource() = default;
    UnitFormSource(const UnitFormSource&) = default;
    UnitFormSource& operator=(const UnitFormSource&) = default;
};

}  // namespace tq
