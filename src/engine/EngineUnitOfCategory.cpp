// Evaluation: the built-in that names a unit together with its category
// (built-in 288 of the Real, Rational and Complex types).

#include <type_traits>

#include "engine/EngineNumberTraits.h"
#include "engine/Evaluation.h"
#include "numbers/ErrorCodes.h"

namespace tq {

template <typename Number>
Number Evaluation::UnitOfCategory() {
    OpaqueValue();
    const std::u16string unitName = OpeningName();
    NextToken();
    ExpectToken(TokenKind::Comma);
    // The category may be any one token.
    NextToken();
    const std::u16string category(GetTokenText());
    NextToken();
    ExpectToken(TokenKind::CloseParenthesis);
    CVariableExpression unit;
    {
        CriticalSectionGuard lock(engine_.TableLock());
        const CVariableExpression* found = engine_.Table().FindUnit(
            unitName, category, CurrentPosition(), EngineNumber<Number>::kType);
        if (found == nullptr)
            throw SyntaxError(err::kUnknownName);
        unit = found->WithoutValues();
    }
    Number result = Placeholder<Number>();
    // The checking pass files nothing in the units' caches.
    if (pass_.computing) {
        if (unit.GetKind() == EXPRESSION_BUILTIN_UNIT) {
            // The built-in unit's getter finds its unit by the token's text.
            tokens_.SetTokenText(unitName);
            result = GetBuiltinConstant<Number>(unit.GetGetter());
            tokens_.SetTokenText(std::u16string());
            passUnits_.unitNameText = unit.GetNameText();
        } else {
            result = EvaluateDefinition<Number>(unit);
        }
    }
    passUnits_.unitCategoryText = category;
    return result;
}

template Real Evaluation::UnitOfCategory<Real>();
template Rational Evaluation::UnitOfCategory<Rational>();
template Complex Evaluation::UnitOfCategory<Complex>();

}  // namespace tq
