// An automatic result's expression: its options per number type and the
// type tried last (see AutoExpression.h).

#include "engine/AutoExpression.h"

#include "engine/ResultTypeCodes.h"

namespace tq {

// Holds a node whose number type is still open and turns it into a plain record of one number type
// on request. Both constructors give the base class the automatic type with fixed options, so the
// node's own options sit in the four parameter sets until MakeTypedExpression picks from one of
// them. The record it returns has this one's window, key, kind and text.
AutoExpression::AutoExpression()
    : ParserExpression(FormulaWindowRef(), -1, -1, EXPRESSION_RESULT, NUMBER_TYPE_AUTO,
                       ParserString(), -1, kNotationDecimal, ANGLE_RADIANS) {}

AutoExpression::AutoExpression(FormulaWindowRef window, std::int32_t formulaKey,
                               std::int32_t nodeId, ExpressionKind kind, ParserString text,
                               const RealResultTypeParams& realParams,
                               const IntegerResultTypeParams& integerParams,
                               const RationalResultTypeParams& rationalParams,
                               const ComplexResultTypeParams& complexParams)
    : ParserExpression(std::move(window), formulaKey, nodeId, kind, NUMBER_TYPE_AUTO,
                       std::move(text), -1, kNotationDecimal, ANGLE_RADIANS),
      realParams_(realParams),
      integerParams_(integerParams),
      rationalParams_(rationalParams),
      complexParams_(complexParams) {}

std::unique_ptr<ParserExpression> AutoExpression::Clone() const {
    // The copy takes the four option sets and the last type along.
    return std::make_unique<AutoExpression>(*this);
}

ParserExpression AutoExpression::MakeTypedExpression(std::int32_t resultType) {
    // Stored before the switch replaces an unlisted code: for 0 the record made is Complex, yet
    // GetLastType still returns 0.
    lastType_ = resultType;
    // The options are the records' numbers, as the settings and documents
    // keep them.
    std::int32_t precision = complexParams_.Precision;
    std::int32_t notation = kNotationDecimal;
    std::int32_t angle = complexParams_.AngleMeasure;
    switch (resultType) {
        case RESULT_TYPE_REAL:
            precision = realParams_.Precision;
            angle = realParams_.AngleMeasure;
            break;
        case RESULT_TYPE_INTEGER:
            // Integer and Rational set precision and angle to 0, or the Complex options preset
            // above would end up in their records.
            precision = 0;
            notation = integerParams_.Notation;
            angle = 0;
            break;
        case RESULT_TYPE_RATIONAL:
            precision = 0;
            angle = 0;
            break;
        default:
            // From here on an unlisted code counts as Complex, whose options are already set.
            resultType = RESULT_TYPE_COMPLEX;
            break;
    }
    const NumberType numberType = NumberTypeOfResult(resultType);
    return ParserExpression(GetWindow(), GetKey().formulaKey, GetKey().nodeId, GetKind(),
                            numberType, GetText(), precision, static_cast<Notation>(notation),
                            static_cast<AngleMeasure>(angle));
}

}  // namespace tq
