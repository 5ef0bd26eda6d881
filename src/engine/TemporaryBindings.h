#pragma once
// The temporary bindings of one evaluation (function parameters and the
// variables of sums, products, integrals and derivatives): binding a value of
// any number type, and a scope that removes what it bound on every way out.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/CCalcEngine.h"
#include "engine/EngineNumberTraits.h"

namespace tq {

// Binds (or rebinds) `name` for `key`; the caller holds the table lock. A
// binding that exists takes the new value in place of all it held.
template <typename Number>
void BindValue(CSymbolTable& table, const FormulaWindowRef& window, const ExpressionKey& key,
               std::u16string_view name, const Number& value) {
    if (CVariableExpression* bound = table.FindBinding(key, name);
        bound != nullptr && bound->GetNumberType() == EngineNumber<Number>::kType) {
        bound->ClearValueCaches();
        if constexpr (std::is_same_v<Number, Real> || std::is_same_v<Number, Complex>) {
            if constexpr (std::is_same_v<Number, Real>)
                bound->SetRealValue(value.GetPrecisionDigits(), value);
            else
                bound->SetComplexValue(value.GetPrecisionDigits(), value);
        } else if constexpr (std::is_same_v<Number, Integer>) {
            bound->SetIntegerValue(0, value);
        } else {
            bound->SetRationalValue(0, value);
        }
        return;
    }
    if constexpr (std::is_same_v<Number, Real>)
        table.BindReal(window, key.formulaKey, key.nodeId, name, value);
    else if constexpr (std::is_same_v<Number, Integer>)
        table.BindInteger(window, key.formulaKey, key.nodeId, name, value);
    else if constexpr (std::is_same_v<Number, Rational>)
        table.BindRational(window, key.formulaKey, key.nodeId, name, value);
    else
        table.BindComplex(window, key.formulaKey, key.nodeId, name, value);
}

class BindingScope {
public:
    BindingScope(CCalcEngine& engine, FormulaWindowRef window, ExpressionKey key)
        : engine_(engine), window_(std::move(window)), key_(key) {}
    ~BindingScope() {
        CriticalSectionGuard lock(engine_.TableLock());
        for (const std::u16string& name : names_)
            engine_.Table().RemoveBinding(key_, name);
    }
    BindingScope(const BindingScope&) = delete;
    BindingScope& operator=(const BindingScope&) = delete;

    template <typename Number>
    void Bind(std::u16string_view name, const Number& value) {
        CriticalSectionGuard lock(engine_.TableLock());
        BindValue(engine_.Table(), window_, key_, name, value);
        for (const std::u16string& n : names_) {
            if (n == name)
                return;
        }
        names_.emplace_back(name);
    }

private:
    CCalcEngine& engine_;
    FormulaWindowRef window_;
    ExpressionKey key_;
    std::vector<std::u16string> names_;
};

}  // namespace tq
