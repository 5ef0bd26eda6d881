#pragma once
// A function: a built-in, whose signature tag says how its arguments are read
// and passed to its callback, or a user function with its parameter names
// and its body as text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BuiltinCallbacks.h"
#include "engine/ParserExpression.h"
#include "engine/PartBounds.h"
#include "numbers/BallSeries.h"
#include "numbers/Condition.h"
#include "numbers/FastChange.h"

namespace tq {

// How a built-in's arguments are read (0 for user functions).
enum SignatureTag : std::int32_t {
    SIGNATURE_USER = 0,
    SIGNATURE_READS_OWN_ARGUMENTS = 1,
    SIGNATURE_ONE_ARGUMENT = 2,
    SIGNATURE_ONE_ARGUMENT_BRANCHED = 3,  // Complex: angle measure and branch selector
    SIGNATURE_TWO_ARGUMENTS = 4,
    SIGNATURE_TWO_ARGUMENTS_BRANCHED = 5,  // Complex: angle measure and branch selector
    SIGNATURE_INTEGER_OPERATOR = 8,        // may stand between two Integer operands
    SIGNATURE_ONE_ARGUMENT_ANGLE = 9,      // Real: with the angle measure
};

class CFunctionExpression : public ParserExpression {
public:
    CFunctionExpression() = default;

    // Kind 1, no key, empty text.
    static CFunctionExpression Builtin(FormulaWindowRef window, NumberType numberType,
                                       std::u16string nameText, std::int32_t signatureTag,
                                       FunctionCallback callback,
                                       FastChange fastChange = FastChange::None,
                                       Condition condition = Condition::Unknown,
                                       PartsRule partsRule = PartsRule::None,
                                       SeriesRule series = SeriesRule::None);
    // Kind 4, number type 0. Its names used start with its parameter names.
    static CFunctionExpression UserFunction(FormulaWindowRef window, std::int32_t formulaKey,
                                            std::int32_t nodeId, ParserString name,
                                            std::u16string firstAlias, std::u16string secondAlias,
                                            ParserString body,
                                            std::vector<std::u16string> parameters);

    std::unique_ptr<ParserExpression> Clone() const override;
    // The record without its value caches (see ParserExpression).
    CFunctionExpression WithoutValues() const;

    const ParserString& GetName() const { return name_; }
    const std::u16string& GetNameText() const { return nameText_; }
    const std::u16string& GetFirstAlias() const { return firstAlias_; }
    const std::u16string& GetSecondAlias() const { return secondAlias_; }
    const std::vector<std::u16string>& GetParameters() const { return parameters_; }
    std::int32_t GetSignatureTag() const { return signatureTag_; }
    const FunctionCallback& GetCallback() const { return callback_; }
    FastChange GetFastChange() const { return fastChange_; }
    Condition GetCondition() const { return condition_; }
    PartsRule GetPartsRule() const { return partsRule_; }
    SeriesRule GetSeriesRule() const { return series_; }

    bool HasName(std::u16string_view name) const { return nameText_ == name; }
    bool HasNameOrAlias(std::u16string_view name) const {
        return nameText_ == name || (!firstAlias_.empty() && firstAlias_ == name);
    }

private:
    ParserString name_;
    std::u16string nameText_;
    std::u16string firstAlias_;
    std::u16string secondAlias_;
    std::vector<std::u16string> parameters_;
    std::int32_t signatureTag_ = SIGNATURE_USER;
    FunctionCallback callback_;
    FastChange fastChange_ = FastChange::None;
    Condition condition_ = Condition::Unknown;
    PartsRule partsRule_ = PartsRule::None;
    SeriesRule series_ = SeriesRule::None;
};

}  // namespace tq
