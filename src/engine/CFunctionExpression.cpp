// A function's record: its signature, callback or parameters and body
// (see CFunctionExpression.h).

#include "engine/CFunctionExpression.h"

namespace tq {

// Builds and copies the records that describe callable functions. A built-in carries a signature
// tag and a callback, while a user function carries its names, parameters and body text. Both
// factories start from a default record, assign the shared base part as a whole and then fill in
// the function's own fields.
CFunctionExpression CFunctionExpression::Builtin(FormulaWindowRef window, NumberType numberType,
                                                 std::u16string nameText, std::int32_t signatureTag,
                                                 FunctionCallback callback, FastChange fastChange,
                                                 Condition condition, PartsRule partsRule,
                                                 SeriesRule series) {
    CFunctionExpression f;
    // The cast makes this assign the base part alone, so the function's own fields keep their
    // defaults until set below. Both keys are -1, which belongs to no shown formula, as those
    // count from 0.
    static_cast<ParserExpression&>(f) =
        ParserExpression(std::move(window), -1, -1, EXPRESSION_BUILTIN_FUNCTION, numberType,
                         ParserString(), -1, kNotationDecimal, ANGLE_RADIANS);
    f.nameText_ = std::move(nameText);
    f.signatureTag_ = signatureTag;
    f.callback_ = std::move(callback);
    f.fastChange_ = fastChange;
    f.condition_ = condition;
    f.partsRule_ = partsRule;
    f.series_ = series;
    return f;
}

CFunctionExpression CFunctionExpression::UserFunction(FormulaWindowRef window,
                                                      std::int32_t formulaKey, std::int32_t nodeId,
                                                      ParserString name, std::u16string firstAlias,
                                                      std::u16string secondAlias, ParserString body,
                                                      std::vector<std::u16string> parameters) {
    CFunctionExpression f;
    static_cast<ParserExpression&>(f) =
        ParserExpression(std::move(window), formulaKey, nodeId, EXPRESSION_USER_FUNCTION,
                         NUMBER_TYPE_NONE, std::move(body), -1, kNotationDecimal, ANGLE_RADIANS);
    // The text must be read before the next line moves the name away.
    f.nameText_ = name.GetText();
    f.name_ = std::move(name);
    f.firstAlias_ = std::move(firstAlias);
    f.secondAlias_ = std::move(secondAlias);
    // Each parameter is noted as a used name while the list is still intact; the move below would
    // leave nothing to walk. Without parameters the loop does nothing.
    for (const std::u16string& parameter : parameters)
        f.AddUsedName(parameter);
    f.parameters_ = std::move(parameters);
    return f;
}

// Returns a copy by value, its base part coming from the base class's own value-free copy, which
// knows nothing of names, parameters or callback; those are carried over here one by one.
CFunctionExpression CFunctionExpression::WithoutValues() const {
    CFunctionExpression copy;
    static_cast<ParserExpression&>(copy) = ParserExpression::WithoutValues();
    copy.name_ = name_;
    copy.nameText_ = nameText_;
    copy.firstAlias_ = firstAlias_;
    copy.secondAlias_ = secondAlias_;
    copy.parameters_ = parameters_;
    copy.signatureTag_ = signatureTag_;
    copy.callback_ = callback_;
    return copy;
}

// Goes through the copy constructor, so a holder of a base pointer gets a whole function record,
// which it then owns.
std::unique_ptr<ParserExpression> CFunctionExpression::Clone() const {
    return std::make_unique<CFunctionExpression>(*this);
}

}  // namespace tq
