/*
 * Gathers the unit forms of a measure from up to two engine searches, the second for the measure's
 * root, and merges them per category. Forms of the first search are split into a base measure and
 * a power; those of the second are added at the root's power unless their base measure is already
 * listed. Both go straight into the caller's map, which is sorted at the end and emptied on a
 * reported failure. PoweredUnit turns an entry back into the full product.
 */
#include "units/PoweredForms.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <set>
#include <type_traits>
#include <utility>

#include "numbers/Complex.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Integer.h"
#include "numbers/ParserException.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"
#include "numbers/RealFunctions.h"

namespace tq {

namespace {

// The coefficient of a product raised to k >= 1.
template <typename Number>
Number RaisedCoefficient(const Number& x, std::int32_t k) {
    // Integer's Pow is given an unsigned exponent; k is at least 1, so the cast keeps its value.
    if constexpr (std::is_same_v<Number, Integer>)
        return Pow(x, static_cast<std::uint32_t>(k));
    else
        return Pow(x, k);
}

template <typename Number>
std::size_t UnitCount(const PoweredForm<Number>& p) {
    return p.form.measure.GetCount();
}

// A measure's units in name order: equal for equal measures, whatever the
// order they are stored in, so that a category's thousands of forms are
// told apart by one look-up each.
using MeasureKey = std::vector<std::pair<std::u16string, std::int32_t>>;

MeasureKey KeyOf(const CompoundNumberMeasure& m) {
    MeasureKey key;
    key.reserve(m.GetCount());
    for (const NumberMeasure& u : m)
        key.emplace_back(u.name, u.power);
    // Pairs sort by name, then power, so m·s⁻¹ and s⁻¹·m both give (m, 1), (s, -1).
    std::sort(key.begin(), key.end());
    return key;
}

}  // namespace

template <typename Number>
CoeffMeasure<Number> PoweredUnit(const PoweredForm<Number>& powered) {
    CoeffMeasure<Number> unit = powered.form;
    // The coefficient is left alone: it already holds the value of the raised product, and raising
    // it here would count the power twice.
    if (powered.power != 1)
        unit.measure.ScalePowers(powered.power);
    return unit;
}

template <typename Number>
void SortPoweredForms(std::vector<PoweredForm<Number>>& forms) {
    // Stability keeps the engine's order among forms of equal power and unit count, with those of
    // the first search ahead of those of the second.
    std::stable_sort(forms.begin(), forms.end(),
                     [](const PoweredForm<Number>& a, const PoweredForm<Number>& b) {
                         if (a.power != b.power)
                             return a.power < b.power;
                         return UnitCount(a) < UnitCount(b);
                     });
}

template <typename Number>
std::int32_t CollectPoweredForms(UnitFormSource<Number>& source, std::int32_t position,
                                 std::int32_t digits, const CompoundNumberMeasure& measure,
                                 const std::vector<std::u16string>& names,
                                 PoweredFormMap<Number>& out, const CompoundNumberMeasure& target,
                                 std::int32_t limit) {
    using CategoryForms = typename UnitFormSource<Number>::CategoryForms;
    const auto fail = [&](std::int32_t code) {
        out.clear();
        return code;
    };
    try {
        const std::int32_t divisor = std::abs(measure.GetPowerGcd());
        CategoryForms first;
        if (const std::int32_t code = source.CollectUnitFormsByCategory(
                position, digits, measure, names, first, target, limit))
            return fail(code);
        for (auto& [category, forms] : first) {
            // Indexing creates the category's entry even when no form follows.
            std::vector<PoweredForm<Number>>& list = out[category];
            for (CoeffMeasure<Number>& f : forms) {
                const std::int32_t g = f.measure.GetPowerGcd();
                // A form in m²·s⁻² has the divisor 2 and is stored as m·s⁻¹ at power 2, its
                // coefficient unchanged.
                if (g <= 1)
                    list.push_back({1, std::move(f)});
                else
                    list.push_back({g, {std::move(f.coefficient), f.measure.DividePowers(g)}});
            }
        }
        if (divisor > 1) {
            const CompoundNumberMeasure reduced = measure.DividePowers(divisor);
            // For m⁴ the divisor is 4 and the root is m, so k is 4. The lower bound of 1 keeps the
            // division away from zero.
            const std::int32_t k = divisor / std::max(reduced.GetPowerGcd(), 1);
            CategoryForms second;
            if (const std::int32_t code = source.CollectUnitFormsByCategory(
                    position, digits, reduced, names, second, {}, kUnitFormFactorLimit))
                return fail(code);
            for (auto& [category, forms] : second) {
                std::vector<PoweredForm<Number>>& list = out[category];
                std::set<MeasureKey> listed;
                for (const PoweredForm<Number>& p : list)
                    listed.insert(KeyOf(p.form.measure));
                for (CoeffMeasure<Number>& f : forms) {
                    // The insertion also records the new key, so a repeat within the second search
                    // is dropped as well.
                    if (!listed.insert(KeyOf(f.measure)).second)
                        continue;
                    // The value of the whole product it is shown as.
                    f.coefficient = RaisedCoefficient(f.coefficient, k);
                    // With k = 2, a root form of coefficient 1000 is stored with 1000000, while
                    // its measure stays unraised.
                    list.push_back({k, std::move(f)});
                }
            }
        }
    } catch (const ParserException& e) {
        // A code of 0 would read as success, so a code that is not positive is replaced.
        return fail(e.Code() > 0 ? e.Code() : err::kOutOfRange);
    } catch (const std::bad_alloc&) {
        return fail(err::kOutOfRange);
    }
    for (auto& [category, list] : out)
        SortPoweredForms(list);
    return 0;
}

#define TQ_INSTANTIATE_POWERED_FORMS(Number)                                                       \
    template CoeffMeasure<Number> PoweredUnit<Number>(const PoweredForm<Number>&);                 \
    template void SortPoweredForms<Number>(std::vector<PoweredForm<Number>>&);                     \
    template std::int32_t CollectPoweredForms<Number>(                                             \
        UnitFormSource<Number>&, std::int32_t, std::int32_t, const CompoundNumberMeasure&,         \
        const std::vector<std::u16string>&, PoweredFormMap<Number>&, const CompoundNumberMeasure&, \
        std::int32_t);

// The templates are defined in this source file, so other files can link only against the number
// types instantiated here.
TQ_INSTANTIATE_POWERED_FORMS(Real)
TQ_INSTANTIATE_POWERED_FORMS(Integer)
TQ_INSTANTIATE_POWERED_FORMS(Rational)
TQ_INSTANTIATE_POWERED_FORMS(Complex)

}  // namespace tq
