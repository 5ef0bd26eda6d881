#pragma once
// The temporary bindings of one evaluation (function parameters and the
// variables of sums, products, integrals and derivatives): binding a value of
// any number type, and a scope that undoes what it bound on every way out.

#include <algorithm>
#include <optional>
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
        if constexpr (EngineNumber<Number>::kFloating)
            bound->ReplaceValue(value.GetPrecisionDigits(), value);
        else
            bound->ReplaceValue(0, value);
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

// Binds names for one built-in call. A name already bound for the key (an
// enclosing derivative's variable) gets its earlier binding back at the end,
// so that the enclosing body reads its own value again.
class BindingScope {
public:
    BindingScope(CCalcEngine& engine, FormulaWindowRef window, ExpressionKey key)
        : engine_(engine), window_(std::move(window)), key_(key) {}
    ~BindingScope() {
        CriticalSectionGuard lock(engine_.TableLock());
        for (auto it = bound_.rbegin(); it != bound_.rend(); ++it) {
            if (!it->earlier) {
                engine_.Table().RemoveBinding(key_, it->name);
            } else if (CVariableExpression* binding = engine_.Table().FindBinding(key_, it->name)) {
                *binding = std::move(*it->earlier);
            }
        }
    }
    BindingScope(const BindingScope&) = delete;
    BindingScope& operator=(const BindingScope&) = delete;

    template <typename Number>
    void Bind(std::u16string_view name, const Number& value) {
        CriticalSectionGuard lock(engine_.TableLock());
        if (std::none_of(bound_.begin(), bound_.end(),
                         [&](const Bound& b) { return b.name == name; })) {
            Bound entry{std::u16string(name), std::nullopt};
            if (const CVariableExpression* earlier = engine_.Table().FindBinding(key_, name))
                entry.earlier = *earlier;
            bound_.push_back(std::move(entry));
        }
        BindValue(engine_.Table(), window_, key_, name, value);
    }

private:
    struct Bound {
        std::u16string name;
        std::optional<CVariableExpression> earlier;
    };

    CCalcEngine& engine_;
    FormulaWindowRef window_;
    ExpressionKey key_;
    std::vector<Bound> bound_;
};

}  // namespace tq
