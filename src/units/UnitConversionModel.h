#pragma once
// What the unit-conversion bar lists, without a screen: the quantities by
// name, and for the chosen one its units by category, found by the engine's
// unit-form search at the bar's precision; and the conversion a pair of
// chosen units makes. Each listing either fills or stays empty with its
// failure code; nothing it does throws.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/UnitFormSource.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/Real.h"
#include "units/QuantityTable.h"

namespace tq {

// Copies of both chosen units and their categories, taken when the second
// is chosen: what the conversion inserts, whatever is chosen after.
struct UnitConversion {
    CoeffMeasure<Real> from;
    std::u16string fromCategory;
    CoeffMeasure<Real> to;
    std::u16string toCategory;
};

// A unit as a line of text in the order its tree shows it, the factors of
// positive power first: "km/h", "m^2", "1/s", "W/(m^2*K)".
std::u16string UnitText(const CompoundNumberMeasure& measure);

class UnitConversionModel {
public:
    // The 14 digits the default 53 bits hold, and two more.
    static constexpr std::int32_t kDigits = 16;

    // `text` gives the texts of string ids (the quantities' and base units'
    // names); `defaultCategory` names the category with the empty name.
    UnitConversionModel(const std::function<std::u16string(std::int32_t)>& text,
                        std::u16string defaultCategory);

    const QuantityMap& GetQuantities() const { return quantities_; }
    // The quantities' names in UTF-16 order.
    std::vector<std::u16string> GetQuantityNames() const;

    // The units of the named quantity by category, replacing those listed
    // before (a name not in the table lists none). Returns 0, or the
    // engine's failure code with nothing listed.
    std::int32_t ListQuantity(UnitFormSource<Real>& source, const std::u16string& name);
    // Drops the units listed.
    void Clear() { units_.clear(); }

    // The categories holding a unit, in key order.
    std::vector<std::u16string> GetCategories() const;
    // The category's units in list order; none for a category not listed.
    const std::vector<CoeffMeasure<Real>>& GetUnits(const std::u16string& category) const;
    // Null for an index outside the category's units.
    const CoeffMeasure<Real>* GetUnit(const std::u16string& category, std::int32_t index) const;

private:
    QuantityMap quantities_;
    std::u16string defaultCategory_;
    std::map<std::u16string, std::vector<CoeffMeasure<Real>>> units_;
};

}  // namespace tq
