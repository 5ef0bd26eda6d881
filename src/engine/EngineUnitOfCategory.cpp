// CCalcEngine: the built-in that names a unit together with its category
// (built-in 288 of the Real, Rational and Complex types).

#include <type_traits>

#include "engine/CCalcEngine.h"
#include "engine/EngineNumberTraits.h"
#include "numbers/ErrorCodes.h"

namespace tq {

template <typename Number>
Number CCalcEngine::UnitOfCategory() {
    NextToken();
    if (GetTokenKind() != TokenKind::OpenParenthesis)
        throw SyntaxError(err::kUnexpectedSymbol);
    NextToken();
    if (GetTokenKind() != TokenKind::Name)
        throw SyntaxError(err::kNameExpected);
    const std::u16string unitName = GetTokenText();
    NextToken();
    if (GetTokenKind() != TokenKind::Comma)
        throw SyntaxError(err::kUnexpectedSymbol);
    // The category may be any one token.
    NextToken();
    const std::u16string category = GetTokenText();
    NextToken();
    if (GetTokenKind() != TokenKind::CloseParenthesis)
        throw SyntaxError(err::kUnexpectedSymbol);
    CVariableExpression unit;
    {
        CriticalSectionGuard lock(tableLock_);
        const CVariableExpression* found =
            table_.FindUnit(unitName, category, currentPosition_, EngineNumber<Number>::kType);
        if (found == nullptr)
            throw SyntaxError(err::kUnknownName);
        unit = *found;
    }
    Number result = Placeholder<Number>();
    // The checking pass files nothing in the units' caches.
    if (computing_) {
        if (unit.GetKind() == EXPRESSION_BUILTIN_UNIT) {
            // The built-in unit's getter finds its unit by the token's text.
            tokens_.SetTokenText(unitName);
            result = GetBuiltinConstant<Number>(unit);
            tokens_.SetTokenText(std::u16string());
            unitNameText_ = unit.GetNameText();
        } else {
            result = EvaluateDefinition<Number>(unit);
        }
    }
    unitCategoryText_ = category;
    return result;
}

template Real CCalcEngine::UnitOfCategory<Real>();
template Rational CCalcEngine::UnitOfCategory<Rational>();
template Complex CCalcEngine::UnitOfCategory<Complex>();

}  // namespace tq
