#pragma once
// The expression of an automatic result node: evaluated in each enabled
// number type in the order of the settings until one succeeds. It carries
// the node's options of every type and remembers the type tried last.

#include <cstdint>
#include <memory>

#include "engine/ParserExpression.h"
#include "settings/ResultTypeParams.h"

namespace tq {

class AutoExpression final : public ParserExpression {
public:
    AutoExpression();
    // Number type automatic, precision -1, decimal notation, radians.
    AutoExpression(FormulaWindowRef window, std::int32_t formulaKey, std::int32_t nodeId,
                   ExpressionKind kind, ParserString text, const RealResultTypeParams& realParams,
                   const IntegerResultTypeParams& integerParams,
                   const RationalResultTypeParams& rationalParams,
                   const ComplexResultTypeParams& complexParams);

    std::unique_ptr<ParserExpression> Clone() const override;
    bool IsAutomatic() const override { return true; }

    // A record of one number type, with the options of that type: the
    // ResultType code 2 Real, 3 Integer, 4 Rational, any other Complex. The
    // code becomes the type tried last.
    ParserExpression MakeTypedExpression(std::int32_t resultType);

    // The ResultType code of the last typed record made; 0 before any.
    std::int32_t GetLastType() const { return lastType_; }
    void SetLastType(std::int32_t resultType) { lastType_ = resultType; }

    const RealResultTypeParams& GetRealParams() const { return realParams_; }
    const IntegerResultTypeParams& GetIntegerParams() const { return integerParams_; }
    const RationalResultTypeParams& GetRationalParams() const { return rationalParams_; }
    const ComplexResultTypeParams& GetComplexParams() const { return complexParams_; }

private:
    RealResultTypeParams realParams_;
    IntegerResultTypeParams integerParams_;
    RationalResultTypeParams rationalParams_;
    ComplexResultTypeParams complexParams_;
    std::int32_t lastType_ = 0;
};

}  // namespace tq
