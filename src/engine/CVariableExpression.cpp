// A named value's record and its name comparisons (see
// CVariableExpression.h).

#include "engine/CVariableExpression.h"

namespace tq {

// Builds the records for named values. The static factories all funnel into this private
// constructor, which moves a ready-made expression base and the naming fields into place, and they
// differ in what they leave blank. Built-ins carry -1 for both formula key and node id and rely on
// a getter, while bindings and user definitions carry the caller's key and node id with an empty
// getter. Every factory starts its record in decimal notation and radians.
CVariableExpression::CVariableExpression(ParserExpression base, ParserString name,
                                         std::u16string nameText, std::u16string category,
                                         std::u16string firstAlias, std::u16string secondAlias,
                                         ValueGetter getter)
    : ParserExpression(std::move(base)),
      name_(std::move(name)),
      nameText_(std::move(nameText)),
      category_(std::move(category)),
      firstAlias_(std::move(firstAlias)),
      secondAlias_(std::move(secondAlias)),
      getter_(std::move(getter)) {}

// The tagged name stays default-constructed, so a built-in is found through its name text. With an
// empty first alias, HasNameOrAlias gives the same answer as HasName.
CVariableExpression CVariableExpression::BuiltinConstant(FormulaWindowRef window,
                                                         NumberType numberType,
                                                         std::u16string nameText, ParserString text,
                                                         ValueGetter getter) {
    return CVariableExpression(
        ParserExpression(std::move(window), -1, -1, EXPRESSION_BUILTIN_CONSTANT, numberType,
                         std::move(text), -1, kNotationDecimal, ANGLE_RADIANS),
        ParserString(), std::move(nameText), u"", u"", u"", std::move(getter));
}

CVariableExpression CVariableExpression::BuiltinUnit(FormulaWindowRef window, NumberType numberType,
                                                     ExpressionKind kind, std::u16string category,
                                                     std::u16string nameText, ParserString text,
                                                     ValueGetter getter) {
    // The kind comes from the caller here, whereas BuiltinConstant fixes its own. The category is
    // the only naming field filled besides the name text.
    return CVariableExpression(
        ParserExpression(std::move(window), -1, -1, kind, numberType, std::move(text), -1,
                         kNotationDecimal, ANGLE_RADIANS),
        ParserString(), std::move(nameText), std::move(category), u"", u"", std::move(getter));
}

CVariableExpression CVariableExpression::Binding(FormulaWindowRef window, NumberType numberType,
                                                 std::int32_t formulaKey, std::int32_t nodeId,
                                                 std::u16string nameText) {
    // Body and getter are both left empty, so neither can yield the bound value. The record
    // identifies the binding by name text, key and node id.
    return CVariableExpression(
        ParserExpression(std::move(window), formulaKey, nodeId, EXPRESSION_BINDING, numberType,
                         ParserString(), -1, kNotationDecimal, ANGLE_RADIANS),
        ParserString(), std::move(nameText), u"", u"", u"", {});
}

CVariableExpression CVariableExpression::UserVariable(FormulaWindowRef window,
                                                      std::int32_t formulaKey, std::int32_t nodeId,
                                                      ExpressionKind kind, NumberType numberType,
                                                      ParserString name, std::u16string firstAlias,
                                                      std::u16string secondAlias,
                                                      ParserString body) {
    // Take the text before the call below moves `name`. Argument evaluation order is unspecified,
    // so reading it inside that call could see a moved-from string.
    std::u16string nameText = name.GetText();
    return CVariableExpression(
        ParserExpression(std::move(window), formulaKey, nodeId, kind, numberType, std::move(body),
                         -1, kNotationDecimal, ANGLE_RADIANS),
        std::move(name), std::move(nameText), u"", std::move(firstAlias), std::move(secondAlias),
        {});
}

CVariableExpression CVariableExpression::UserUnit(FormulaWindowRef window, std::int32_t formulaKey,
                                                  std::int32_t nodeId, ExpressionKind kind,
                                                  NumberType numberType, ParserString name,
                                                  std::u16string firstAlias,
                                                  const ParserString& category, ParserString body) {
    // As in UserVariable, this copy must precede the move of `name`. `category` is only read, so
    // its text can be taken inside the call.
    std::u16string nameText = name.GetText();
    return CVariableExpression(
        ParserExpression(std::move(window), formulaKey, nodeId, kind, numberType, std::move(body),
                         -1, kNotationDecimal, ANGLE_RADIANS),
        std::move(name), std::move(nameText), category.GetText(), std::move(firstAlias), u"", {});
}

// The qualified base call matters: unqualified, it would recurse into this method. Names, aliases
// and getter are copied across, so a stripped built-in can still compute its value.
CVariableExpression CVariableExpression::WithoutValues() const {
    return CVariableExpression(ParserExpression::WithoutValues(), name_, nameText_, category_,
                               firstAlias_, secondAlias_, getter_);
}

// Copies the full derived record, so cloning through a ParserExpression pointer keeps the names,
// category and getter. The caller owns the result.
std::unique_ptr<ParserExpression> CVariableExpression::Clone() const {
    return std::make_unique<CVariableExpression>(*this);
}

}  // namespace tq
