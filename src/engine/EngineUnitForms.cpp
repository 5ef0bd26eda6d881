// The engine's unit-form source: each question asks the symbol table under
// the table lock and copies its answer out.

#include <type_traits>

#include "engine/CCalcEngine.h"
#include "engine/UnitFormSource.h"

namespace tq {

namespace {

template <typename Number>
class EngineUnitForms final : public UnitFormSource<Number> {
public:
    using Definition = typename UnitFormSource<Number>::Definition;

    explicit EngineUnitForms(CCalcEngine& engine) : engine_(engine) {}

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
        return engine_.Table().FindBuiltinUnitByName(name) != nullptr;
    }
    Definition FindUnitValue(std::int32_t position, std::int32_t digits,
                             const std::u16string& category, std::u16string_view name,
                             Number& value) override {
        CriticalSectionGuard lock(engine_.TableLock());
        const CVariableExpression* unit =
            engine_.Table().FindUnitDefinition<Number>(position, digits, category, name);
        if (unit == nullptr)
            return Definition::kNone;
        const Number* found = nullptr;
        if constexpr (std::is_same_v<Number, Real>)
            found = unit->FindRealValue(digits);
        else if constexpr (std::is_same_v<Number, Rational>)
            found = unit->FindRationalValue(digits);
        else
            found = unit->FindComplexValue(digits);
        if (found == nullptr)
            return Definition::kUnvalued;
        value = found->WithoutMeasure();
        return Definition::kValued;
    }

private:
    CCalcEngine& engine_;
};

}  // namespace

std::unique_ptr<UnitFormSource<Real>> CCalcEngine::MakeUnitFormSourceOf(std::type_identity<Real>) {
    return std::make_unique<EngineUnitForms<Real>>(*this);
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
