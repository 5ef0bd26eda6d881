#pragma once
// A named value: a built-in constant or unit, a user variable or unit, or the
// temporary binding of a function parameter or loop variable. Lookups by name
// compare the name text and, where they say so, the first alias.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/BuiltinCallbacks.h"
#include "engine/ParserExpression.h"

namespace tq {

class CVariableExpression : public ParserExpression {
public:
    CVariableExpression() = default;

    // Kind 2, no key; the getter computes the value at a precision.
    static CVariableExpression BuiltinConstant(FormulaWindowRef window, NumberType numberType,
                                               std::u16string nameText, ParserString text,
                                               ValueGetter getter);
    // Kind 3 (given), no key, filed under `category`.
    static CVariableExpression BuiltinUnit(FormulaWindowRef window, NumberType numberType,
                                           ExpressionKind kind, std::u16string category,
                                           std::u16string nameText, ParserString text,
                                           ValueGetter getter);
    // Kind 5, keyed by the expression being evaluated.
    static CVariableExpression Binding(FormulaWindowRef window, NumberType numberType,
                                       std::int32_t formulaKey, std::int32_t nodeId,
                                       std::u16string nameText);
    // Kind 7 (given) with its definition text as body.
    static CVariableExpression UserVariable(FormulaWindowRef window, std::int32_t formulaKey,
                                            std::int32_t nodeId, ExpressionKind kind,
                                            NumberType numberType, ParserString name,
                                            std::u16string firstAlias, std::u16string secondAlias,
                                            ParserString body);
    // Kind 8 (given), filed under the text of `category`.
    static CVariableExpression UserUnit(FormulaWindowRef window, std::int32_t formulaKey,
                                        std::int32_t nodeId, ExpressionKind kind,
                                        NumberType numberType, ParserString name,
                                        std::u16string firstAlias, const ParserString& category,
                                        ParserString body);

    std::unique_ptr<ParserExpression> Clone() const override;
    // The record without its value caches (see ParserExpression).
    CVariableExpression WithoutValues() const;

    // The name as written, each character tagged with the defining node.
    const ParserString& GetName() const { return name_; }
    const std::u16string& GetNameText() const { return nameText_; }
    // Units only: the category the unit is filed under.
    const std::u16string& GetCategory() const { return category_; }
    const std::u16string& GetFirstAlias() const { return firstAlias_; }
    // Kept with the record; no lookup compares it.
    const std::u16string& GetSecondAlias() const { return secondAlias_; }
    const ValueGetter& GetGetter() const { return getter_; }

    bool HasName(std::u16string_view name) const { return nameText_ == name; }
    bool HasNameOrAlias(std::u16string_view name) const {
        return nameText_ == name || (!firstAlias_.empty() && firstAlias_ == name);
    }

private:
    CVariableExpression(ParserExpression base, ParserString name, std::u16string nameText,
                        std::u16string category, std::u16string firstAlias,
                        std::u16string secondAlias, ValueGetter getter);

    ParserString name_;
    std::u16string nameText_;
    std::u16string category_;
    std::u16string firstAlias_;
    std::u16string secondAlias_;
    ValueGetter getter_;
};

}  // namespace tq
