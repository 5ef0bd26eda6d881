/*
 * Keeps the units of one quantity at a time, grouped by category. ListQuantity fills the groups
 * and the getters read them, so what GetUnits and GetUnit hand out refers into the model and is
 * good only until the next listing.
 */
#include "units_ui/UnitConversionModel.h"

#include <new>

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "units_ui/PoweredForms.h"

namespace tq {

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
    // The previous listing goes first, so an unknown name returns 0 with no units and a failure
    // leaves none of the old ones.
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
            // Units without a category go under the default name, and share its list if a category
            // is really called that.
            const std::u16string& key = category.empty() ? defaultCategory_ : category;
            for (const PoweredForm<Real>& p : list)
                if (!p.form.measure.IsEmpty())
                    units_[key].push_back(PoweredUnit(p));
        }
    } catch (const ParserException& e) {
        // A code of 0 or below would read as success or break the positive range, so it becomes
        // kOutOfRange.
        code = e.Code() > 0 ? e.Code() : err::kOutOfRange;
    } catch (const std::bad_alloc&) {
        code = err::kOutOfRange;
    }
    // An exception can come halfway through the groups; a partial listing is dropped.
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
    // Static, so the reference returned for an unknown category stays valid.
    static const std::vector<CoeffMeasure<Real>> kNone;
    const auto found = units_.find(category);
    return found == units_.end() ? kNone : found->second;
}

const CoeffMeasure<Real>* UnitConversionModel::GetUnit(const std::u16string& category,
                                                       std::int32_t index) const {
    const std::vector<CoeffMeasure<Real>>& units = GetUnits(category);
    // An index of -1, as a combo box with nothing chosen gives, yields null.
    if (index < 0 || static_cast<std::size_t>(index) >= units.size())
        return nullptr;
    return &units[static_cast<std::size_t>(index)];
}

}  // namespace tq
