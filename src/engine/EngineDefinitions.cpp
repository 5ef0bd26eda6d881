// CCalcEngine: the value of a user variable or unit when its name is used,
// its text evaluated in its own context, and the calls of user functions.

#include <type_traits>

#include "engine/CCalcEngine.h"
#include "engine/EngineNumberTraits.h"
#include "numbers/ErrorCodes.h"

namespace tq {

// Puts the evaluation that used a name back as it was: its expression, its
// text with the tokenizer's place in it, its notation and angle measure.
class CCalcEngine::StateGuard {
public:
    explicit StateGuard(CCalcEngine& engine) : engine_(engine), tokens_(engine.tokens_) {
        CriticalSectionGuard lock(engine_.tableLock_);
        expression_ = engine_.current_;
        position_ = engine_.currentPosition_;
    }
    ~StateGuard() {
        {
            CriticalSectionGuard lock(engine_.tableLock_);
            engine_.current_ = std::move(expression_);
            engine_.currentPosition_ = position_;
        }
        engine_.notation_ = engine_.current_.GetNotation();
        engine_.angleMeasure_ = engine_.current_.GetAngleMeasure();
        engine_.tokens_ = std::move(tokens_);
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    CCalcEngine& engine_;
    Tokenizer tokens_;
    ParserExpression expression_;
    std::int32_t position_ = 0;
};

template <typename Number>
Number CCalcEngine::EvaluateDefinition(const CVariableExpression& definition) {
    std::optional<ParserException> failure;
    {
        StateGuard restore(*this);
        SetCurrentExpression(definition);
        tokens_.SetInput(definition.GetText());
        notation_ = definition.GetNotation();
        angleMeasure_ = definition.GetAngleMeasure();
        try {
            if (definition.GetText().GetLength() == 0)
                throw SyntaxError(err::kEmptyDefinition);
            NotifyCalcStarted(definition.GetKey().formulaKey, definition.GetKey().nodeId,
                              definition.GetWindow());
            Number value = ParseExpression<Number>();
            const std::int32_t kind = definition.GetKind();
            if (kind == EXPRESSION_BUILTIN_UNIT || kind == EXPRESSION_USER_UNIT)
                lastUnitMeasure_ = CompoundNumberMeasure(definition.GetNameText(), 1);
            CheckEnd();
            tokens_.SetPosition(0);
            tokens_.SetKind(TokenKind::End);
            StoreVariableValue<Number>(value);
            return value;
        } catch (const SyntaxError& e) {
            StoreDefinitionError(e, GetPosition());
            failure = e;
        } catch (const MathException& e) {
            StoreDefinitionError(e, GetPosition());
            failure = e;
        }
    }
    // The caller learns the innermost definition that failed.
    throw MathException(err::kErrorInDefinition,
                        failure->Key().IsNone() ? definition.GetKey() : failure->Key());
}

template <typename Number>
Number CCalcEngine::CallUserFunction(const CFunctionExpression&) {
    // A user function needs its parameters bound to the arguments of the
    // call; without that protocol the name means nothing here.
    throw SyntaxError(err::kUnknownName);
}

#define TQ_INSTANTIATE_DEFINITIONS(Number)                                               \
    template Number CCalcEngine::EvaluateDefinition<Number>(const CVariableExpression&); \
    template Number CCalcEngine::CallUserFunction<Number>(const CFunctionExpression&);

TQ_INSTANTIATE_DEFINITIONS(Real)
TQ_INSTANTIATE_DEFINITIONS(Integer)
TQ_INSTANTIATE_DEFINITIONS(Rational)
TQ_INSTANTIATE_DEFINITIONS(Complex)

}  // namespace tq
