// The engine's unit-form source: each question asks the symbol table under
// the table lock and copies its answer out.

#include <algorithm>
#include <new>
#include <type_traits>

#include "engine/CCalcEngine.h"
#include "engine/UnitFormSource.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"

namespace tq {

namespace {

// Puts the engine's symbol table behind the `UnitFormSource` interface, one instance per number
// type. A question passes from the virtual method through the table lock to the table's query for
// `Number`, and its answer comes back by return value or in the caller's own object. The object
// keeps no state but the engine reference, so the answers follow the table as it stands at each
// call. The factories at the end choose the number type by a tag argument and give the caller
// ownership.
template <typename Number>
class EngineUnitForms final : public UnitFormSource<Number> {
public:
    using Definition = typename UnitFormSource<Number>::Definition;

    explicit EngineUnitForms(CCalcEngine& engine) : engine_(engine) {}

    // Nothing is caught here or in the two listings below: an exception from the table reaches the
    // caller, unlike in `CollectUnitFormsByCategory`, which turns some into a return code.
    void GetMeasureFactor(std::int32_t position, std::int32_t digits,
                          const CompoundNumberMeasure& units, const std::u16string& category,
                          CoeffMeasure<Number>& out) override {
        CriticalSectionGuard lock(engine_.TableLock());
        engine_.Table().GetMeasureFactor<Number>(position, digits, units, category, out);
    }
    void ListAllForms(std::int32_t position, std::int32_t digits,
                      const CompoundNumberMeasure& measure, const std::u16string& category,
                      std::vector<CoeffMeasure<Number>>& out) override {
        CriticalSectionGuard lock(engine_.TableLock());
        engine_.Table().ListAllUnitForms<Number>(position, digits, measure, category, out);
    }
    void EnsureForms(std::int32_t position, std::int32_t digits,
                     const CompoundNumberMeasure& measure, const std::u16string& category,
                     std::vector<CoeffMeasure<Number>>& out) override {
        CriticalSectionGuard lock(engine_.TableLock());
        engine_.Table().EnsureUnitForms<Number>(position, digits, measure, category, out);
    }
    bool IsBuiltinUnit(std::u16string_view name) override {
        CriticalSectionGuard lock(engine_.TableLock());
        // Only the yes or no leaves the lock, not the pointer into the table.
        return engine_.Table().FindBuiltinUnitByName(name) != nullptr;
    }
    std::vector<std::u16string> ListUnitCategories() override {
        std::vector<std::u16string> names;
        CriticalSectionGuard lock(engine_.TableLock());
        engine_.Table().ListUnitCategories(names);
        return names;
    }
    // Returns 0 on success, otherwise a nonzero error code with `out` emptied, so a caller never
    // sees the categories listed before the failure.
    std::int32_t CollectUnitFormsByCategory(std::int32_t position, std::int32_t digits,
                                            const CompoundNumberMeasure& measure,
                                            const std::vector<std::u16string>& names,
                                            typename UnitFormSource<Number>::CategoryForms& out,
                                            const CompoundNumberMeasure& target,
                                            std::int32_t limit) override {
        // Held over the whole walk, so that the category list and the forms of each category come
        // from one state of the table.
        CriticalSectionGuard lock(engine_.TableLock());
        CSymbolTable& table = engine_.Table();
        std::vector<std::u16string> categories;
        table.ListUnitCategories(categories);
        try {
            for (const std::u16string& category : categories) {
                // The table's list drives the walk, not `names`: with table categories A, B, C and
                // names C, A, X, A is handled first, then C, while X is ignored. A name given
                // twice still lists its category once.
                if (std::find(names.begin(), names.end(), category) == names.end())
                    continue;
                std::vector<CoeffMeasure<Number>>& forms = out[category];
                std::vector<UnitFormRecord<Number>> direct;
                table.ListUnitForms<Number>(position, digits, measure, category, direct, false,
                                            limit);
                // The direct forms go in first, stripped of their records; the collecting call
                // below then receives the same vector with them already in it.
                for (UnitFormRecord<Number>& r : direct)
                    forms.push_back(std::move(r.form));
                table.CollectUnitFormsFor<Number>(position, digits, measure, category, target,
                                                  forms, limit);
            }
        } catch (const ParserException& e) {
            // A unit's value the listing cannot read at these digits, or a
            // power beyond the numbers' range: nothing is listed.
            out.clear();
            // 0 would read as success, so a code that is not positive is replaced.
            return e.Code() > 0 ? e.Code() : err::kOutOfRange;
        } catch (const std::bad_alloc&) {
            out.clear();
            return err::kOutOfRange;
        }
        return 0;
    }
    Definition FindUnitValue(std::int32_t position, std::int32_t digits,
                             const std::u16string& category, std::u16string_view name,
                             Number& value) override {
        CriticalSectionGuard lock(engine_.TableLock());
        // Points into the table, so the lock must stay held until the value has been copied out.
        const CVariableExpression* unit =
            engine_.Table().FindUnitDefinition<Number>(position, digits, category, name);
        if (unit == nullptr)
            return Definition::kNone;
        const Number* found = nullptr;
        if constexpr (std::is_same_v<Number, Real>)
            found = unit->FindRealValue(digits);
        else if constexpr (std::is_same_v<Number, Integer>)
            found = unit->FindIntegerValue(digits);
        else if constexpr (std::is_same_v<Number, Rational>)
            found = unit->FindRationalValue(digits);
        else
            found = unit->FindComplexValue(digits);
        // The unit exists but has no value stored for these digits, which the caller can tell from
        // `kNone`. In both cases `value` is left untouched.
        if (found == nullptr)
            return Definition::kUnvalued;
        // Either branch hands out the bare number without units; an Integer is copied first and
        // its measure then emptied.
        if constexpr (std::is_same_v<Number, Integer>) {
            value = *found;
            value.SetMeasure(CompoundNumberMeasure());
        } else {
            value = found->WithoutMeasure();
        }
        return Definition::kValued;
    }

private:
    // Not owned: the engine must outlive every source made from it.
    CCalcEngine& engine_;
};

}  // namespace

// The tag carries no data; it is there because overloads cannot differ by return type alone.
std::unique_ptr<UnitFormSource<Real>> CCalcEngine::MakeUnitFormSourceOf(std::type_identity<Real>) {
    return std::make_unique<EngineUnitForms<Real>>(*this);
}

std::unique_ptr<UnitFormSource<Integer>> CCalcEngine::MakeUnitFormSourceOf(
    std::type_identity<Integer>) {
    return std::make_unique<EngineUnitForms<Integer>>(*this);
}

std::unique_ptr<UnitFormSource<Rational>> CCalcEngine::MakeUnitFormSourceOf(
    std::type_identity<Rational>) {
    return std::make_unique<EngineUnitForms<Rational>>(*this);
}

std::unique_ptr<UnitFormSource<Complex>> CCalcEngine::MakeUnitFormSourceOf(
    std::type_identity<Complex>) {
    return std::make_unique<EngineUnitForms<Complex>>(*this);
}

}  // namespace tq
