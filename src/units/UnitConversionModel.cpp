/*
 * Turns a quantity's name into its units by category, and a unit's measure into a line of text.
 * The constructor builds the quantity table; ListQuantity looks the name up there, runs the form
 * search and refills units_, which the getters then read. What GetUnits and GetUnit hand out
 * points into units_, so it must not be kept past the next ListQuantity or Clear.
 */
#include "units/UnitConversionModel.h"

#include <new>
#include <string>

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "units/PoweredForms.h"

namespace tq {

namespace {

// Factors joined by "*", each raised to its power's magnitude unless 1; in
// brackets when there are several and `grouped`.
std::u16string FactorsText(const std::vector<NumberMeasure>& factors, bool grouped) {
    std::u16string text;
    // The sign of a power is dropped, as the caller has already chosen the side of the "/": m with
    // -2 and K with -1, grouped, give "(m^2*K)".
    for (const NumberMeasure& factor : factors) {
        if (!text.empty())
            text += u'*';
        text += factor.name;
        const std::int32_t power = factor.power < 0 ? -factor.power : factor.power;
        if (power != 1) {
            const std::string digits = std::to_string(power);
            text += u'^';
            text.append(digits.begin(), digits.end());
        }
    }
    return grouped && factors.size() > 1 ? u"(" + text + u")" : text;
}

}  // namespace

std::u16string UnitText(const CompoundNumberMeasure& measure) {
    std::vector<NumberMeasure> upper;
    std::vector<NumberMeasure> lower;
    for (const NumberMeasure& factor : measure)
        (factor.power >= 1 ? upper : lower).push_back(factor);
    // With factors only below the line a "1" stands above it, so s with power -1 gives "1/s"; an
    // empty measure gives an empty text.
    std::u16string text = upper.empty() && !lower.empty() ? u"1" : FactorsText(upper, false);
    if (!lower.empty())
        text += u"/" + FactorsText(lower, true);
    return text;
}

UnitConversionModel::UnitConversionModel(const std::function<std::u16string(std::int32_t)>& text,
                                         std::u16string defaultCategory)
    : quantities_(BuildQuantityTable(text)), defaultCategory_(std::move(defaultCategory)) {}

std::vector<std::u16string> UnitConversionModel::GetQuantityNames() const {
    std::vector<std::u16string> names;
    names.reserve(quantities_.size());
    for (const auto& [name, row] : quantities_)
        names.push_back(name);
    return names;
}

std::int32_t UnitConversionModel::ListQuantity(UnitFormSource<Real>& source,
                                               const std::u16string& name) {
    // Cleared before the lookup, so an unknown name returns 0 with nothing listed.
    units_.clear();
    const auto row = quantities_.find(name);
    if (row == quantities_.end())
        return 0;
    PoweredFormMap<Real> groups;
    std::int32_t code = 0;
    try {
        code = CollectPoweredForms(source, 0, kDigits, row->second.dimension,
                                   source.ListUnitCategories(), groups, row->second.measure,
                                   row->second.limit);
        if (code != 0)
            return code;
        for (const auto& [category, list] : groups) {
            // Units are appended under the shown name, so a category really called like the
            // default one would share its list.
            const std::u16string& key = category.empty() ? defaultCategory_ : category;
            // Forms with an empty measure are left out, and a key is made only when a unit goes
            // in.
            for (const PoweredForm<Real>& p : list)
                if (!p.form.measure.IsEmpty())
                    units_[key].push_back(PoweredUnit(p));
        }
    } catch (const ParserException& e) {
        // 0 would mean success, so an exception without a positive code is reported as out of
        // range.
        code = e.Code() > 0 ? e.Code() : err::kOutOfRange;
    } catch (const std::bad_alloc&) {
        code = err::kOutOfRange;
    }
    // An exception may come halfway through the filling; the part already listed is dropped.
    if (code != 0)
        units_.clear();
    return code;
}

std::vector<std::u16string> UnitConversionModel::GetCategories() const {
    std::vector<std::u16string> names;
    for (const auto& [name, units] : units_)
        if (!units.empty())
            names.push_back(name);
    return names;
}

const std::vector<CoeffMeasure<Real>>& UnitConversionModel::GetUnits(
    const std::u16string& category) const {
    // Static, because the reference returned must outlive the call.
    static const std::vector<CoeffMeasure<Real>> kNone;
    const auto found = units_.find(category);
    return found == units_.end() ? kNone : found->second;
}

const CoeffMeasure<Real>* UnitConversionModel::GetUnit(const std::u16string& category,
                                                       std::int32_t index) const {
    const std::vector<CoeffMeasure<Real>>& units = GetUnits(category);
    if (index < 0 || static_cast<std::size_t>(index) >= units.size())
        return nullptr;
    return &units[static_cast<std::size_t>(index)];
}

}  // namespace tq
