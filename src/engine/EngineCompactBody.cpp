// Evaluation: the body of a Real sum, product or integral read once into a
// compact form (see CompactBody), and each term's value taken from it or,
// where it cannot give the grammar's result, read by the grammar; a
// derivative's body read so for its series.

#include <algorithm>
#include <cassert>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "engine/CompactBody.h"
#include "engine/EngineGuards.h"
#include "engine/Evaluation.h"
#include "engine/TemporaryBindings.h"
#include "numbers/Precision.h"

namespace tq {

// Reads the body's tokens as the grammar's computing pass reads them for a
// Real value, making a node for each operation it would perform. Only a body
// made of number literals, the variable, other bound names, built-in
// constants, + - * /, signs, brackets and Real built-in functions of one
// or two arguments but frac is made compact; anything else (a user name, a
// unit, a call that reads its own arguments, a number written against a
// bracket or a name) leaves the body to the grammar. A user function's body
// has no other bound name that holds still, and no built-in call: a call
// outside a loop may note an absorbed argument. A derivative's body has no
// other bound name either, no literal that notes its bits, and only calls
// of functions with a series rule.
class Evaluation::BodyCompiler {
public:
    enum class Use : std::uint8_t { Loop, Function, Derivative };

    BodyCompiler(Evaluation& evaluation, const std::u16string& variable, Use use)
        : evaluation_(evaluation),
          tokens_(evaluation.tokens_),
          variable_(variable),
          function_(use == Use::Function),
          derivative_(use == Use::Derivative),
          body_(std::make_unique<CompactBody>(evaluation.workingBits_)) {}

    // The deepest nesting of factors the last Compile read.
    std::int32_t PeakDepth() const { return peakDepth_; }

    std::unique_ptr<CompactBody> Compile(std::int32_t start) {
        tokens_.SetPosition(start);
        bodyBits_ = evaluation_.workingBits_;
        try {
            Expression({evaluation_.working_, evaluation_.workingBits_});
        } catch (const Unsupported&) {
            return nullptr;
        } catch (const ParserException&) {
            return nullptr;
        }
        body_->SetMeasureEffect(last_, written_);
        return std::move(body_);
    }

private:
    struct Unsupported {};
    // The working precision the grammar has where a node is read.
    struct Precision {
        std::int32_t digits;
        std::int32_t bits;
    };
    using Node = CompactBody::Node;
    using MeasureSource = CompactBody::MeasureSource;

    TokenKind Kind() const { return tokens_.GetKind(); }
    void Next() { tokens_.NextToken(); }

    Node Expression(Precision at) {
        Node value = Term(at);
        for (TokenKind kind = Kind(); kind == TokenKind::Plus || kind == TokenKind::Minus;
             kind = Kind()) {
            last_ = MeasureSource::Empty;
            const Node term = Term(at);
            value = body_->Arithmetic(kind == TokenKind::Plus ? CompactBody::Operation::Add
                                                              : CompactBody::Operation::Subtract,
                                      value, term);
        }
        return value;
    }

    Node Term(Precision at) {
        Node value = Factor(at);
        for (;;) {
            const TokenKind kind = Kind();
            if (kind == TokenKind::Times || kind == TokenKind::Divide) {
                const Node factor = Factor(at);
                value =
                    body_->Arithmetic(kind == TokenKind::Divide ? CompactBody::Operation::Divide
                                                                : CompactBody::Operation::Multiply,
                                      value, factor);
                if (kind == TokenKind::Divide)
                    written_ = last_ == MeasureSource::Unchanged ? MeasureSource::LastBefore
                                                                 : MeasureSource::Empty;
                last_ = MeasureSource::Empty;
            } else if (kind == TokenKind::Name || kind == TokenKind::OpenParenthesis) {
                // A product by juxtaposition, or a mixed number.
                throw Unsupported{};
            } else {
                return value;
            }
        }
    }

    Node Factor(Precision at) {
        if (++depth_ > kMaxNestingDepth)
            throw Unsupported{};
        peakDepth_ = std::max(peakDepth_, depth_);
        Next();
        Node node = -1;
        switch (Kind()) {
            case TokenKind::Number: {
                bool rounded = false;
                Real value = Literal(at, rounded);
                node = body_->Constant(std::move(value), rounded);
                Next();
                break;
            }
            case TokenKind::Name:
                node = Name(at);
                Next();
                break;
            case TokenKind::Plus:
                node = Factor(at);
                break;
            case TokenKind::Minus:
                node = body_->Negate(Factor(at));
                break;
            case TokenKind::OpenParenthesis:
                node = Bracketed(at, TokenKind::CloseParenthesis);
                break;
            case TokenKind::OpenBracket:
                node = Bracketed(at, TokenKind::CloseBracket);
                break;
            case TokenKind::OpenBrace:
                node = Bracketed(at, TokenKind::CloseBrace);
                break;
            default:
                throw Unsupported{};
        }
        --depth_;
        return node;
    }

    Node Bracketed(Precision at, TokenKind closer) {
        const Node value = Expression(at);
        if (Kind() != closer)
            throw Unsupported{};
        Next();
        return value;
    }

    // The literal as the grammar reads it at this precision, and whether that
    // rounds it; the bits it notes count for the argument being read.
    Real Literal(Precision at, bool& rounded) {
        Evaluation& e = evaluation_;
        const std::int32_t savedLiteral = std::exchange(e.pass_.literalBits, 0);
        const std::int32_t savedPass = e.pass_.passLiteralBits;
        auto restore = [&] {
            e.pass_.literalBits = savedLiteral;
            e.pass_.passLiteralBits = savedPass;
        };
        try {
            WorkingPrecisionGuard precision(e, at.digits);
            ArgumentExactness exactness;
            Real value = e.ReadNumberToken<Real>(tokens_.GetTokenText());
            rounded = !exactness.Exact();
            // A literal that a call could cut, whose cut depends on each
            // term's argument, is left to the grammar: every call inside
            // works at the body's bits or more, and cuts nothing below them
            // and the margin.
            if (e.pass_.literalBits > bodyBits_ + kArgumentMarginBits / 2 ||
                (derivative_ && e.pass_.literalBits > 0))
                throw Unsupported{};
            literalBits_ = std::max(literalBits_, e.pass_.literalBits);
            restore();
            return value;
        } catch (...) {
            restore();
            throw;
        }
    }

    // What a name calls or reads: a built-in function, or a constant.
    using Callee = std::variant<std::monostate, UnaryFunction<Real>, AngleFunction<Real>,
                                BinaryFunction<Real>, ConstantGetter<Real>>;

    // A name as LookUpName resolves it in the computing pass: a called
    // function first, then a binding, then a variable or unit.
    Node Name(Precision at) {
        Evaluation& e = evaluation_;
        const std::u16string name(tokens_.GetTokenText());
        Callee callee;
        FastChange fastChange = FastChange::None;
        SeriesRule series = SeriesRule::None;
        {
            CriticalSectionGuard lock(e.engine_.TableLock());
            CSymbolTable& table = e.engine_.Table();
            const std::int32_t position = e.CurrentPosition();
            if (const CFunctionExpression* f =
                    table.FindCalledFunction(name, NUMBER_TYPE_REAL, position)) {
                callee = FunctionCallee(*f);
                fastChange = f->GetFastChange();
                series = f->GetSeriesRule();
                if (derivative_ && series == SeriesRule::None)
                    throw Unsupported{};
            } else if (CVariableExpression* binding =
                           table.FindBinding(e.Current().GetKey(), name)) {
                return Binding(*binding, name, at);
            } else {
                callee = ConstantCallee(table, name, position);
            }
        }
        if (auto* getter = std::get_if<ConstantGetter<Real>>(&callee)) {
            Real value(at.bits);
            (*getter)(value, at.bits);
            // As the grammar reads it: a kept constant's copy is rounded
            // unless whole.
            const bool rounded = !mpfr_integer_p(value.Mpfr());
            return body_->Constant(std::move(value), rounded);
        }
        return Call(std::move(callee), fastChange, series, at);
    }

    // A built-in function the compact form can call: of one Real argument
    // (but the fraction), of an angle, or of two.
    Callee FunctionCallee(const CFunctionExpression& f) const {
        if (function_)
            throw Unsupported{};
        const FunctionCallback& c = f.GetCallback();
        Callee callee;
        switch (f.GetSignatureTag()) {
            case SIGNATURE_ONE_ARGUMENT:
                // The fraction notes the precision its rounded argument's
                // whole digits need, which the grammar tells from that
                // argument's own rounding.
                if (const auto* g = std::get_if<UnaryFunction<Real>>(&c);
                    g && *g && !IsFraction(*g))
                    callee = *g;
                break;
            case SIGNATURE_ONE_ARGUMENT_ANGLE:
                if (const auto* g = std::get_if<AngleFunction<Real>>(&c); g && *g)
                    callee = *g;
                break;
            case SIGNATURE_TWO_ARGUMENTS:
                if (const auto* g = std::get_if<BinaryFunction<Real>>(&c); g && *g)
                    callee = *g;
                break;
            default:
                break;
        }
        if (callee.index() == 0)
            throw Unsupported{};
        return callee;
    }

    // A Real binding: the loop's variable, or another that holds still.
    Node Binding(CVariableExpression& binding, const std::u16string& name, Precision at) {
        if (binding.GetNumberType() != NUMBER_TYPE_REAL)
            throw Unsupported{};
        if (name == variable_)
            return body_->Variable(at.digits);
        if (function_ || derivative_)
            throw Unsupported{};
        // Another loop's variable, or a derivative's: it holds still while
        // this body runs.
        ArgumentExactness exactness;
        Real value = binding.ReadValue<Real>(at.digits);
        return body_->Constant(std::move(value), !exactness.Exact());
    }

    // Of the variables and units, only a built-in constant.
    static Callee ConstantCallee(CSymbolTable& table, const std::u16string& name,
                                 std::int32_t position) {
        const CVariableExpression* v = table.FindVariableOrUnit(name, NUMBER_TYPE_REAL, position);
        if (v == nullptr || v->GetKind() != EXPRESSION_BUILTIN_CONSTANT)
            throw Unsupported{};
        const auto* getter = std::get_if<ConstantGetter<Real>>(&v->GetGetter());
        if (getter == nullptr || !*getter)
            throw Unsupported{};
        return *getter;
    }

    // The call's argument list, the name's token current: two arguments
    // as read, or one a digit above, rounded back, keeping its literals.
    Node Call(Callee callee, FastChange fastChange, SeriesRule series, Precision at) {
        Next();
        const TokenKind opener = Kind();
        const TokenKind closer = opener == TokenKind::OpenBracket ? TokenKind::CloseBracket
                                 : opener == TokenKind::OpenParenthesis
                                     ? TokenKind::CloseParenthesis
                                     : TokenKind::End;
        if (closer == TokenKind::End)
            throw Unsupported{};
        if (auto* binary = std::get_if<BinaryFunction<Real>>(&callee)) {
            const Node x = Expression(at);
            if (Kind() != TokenKind::Comma)
                throw Unsupported{};
            const Node y = Expression(at);
            if (Kind() != closer)
                throw Unsupported{};
            return body_->Call(std::move(*binary), x, y, series);
        }
        const std::int32_t outerLiteral = std::exchange(literalBits_, 0);
        const std::int32_t digits = at.digits + 1;
        const Node argument = Expression({digits, DigitsToBits(std::max(digits, 1))});
        if (Kind() != closer)
            throw Unsupported{};
        const std::int32_t argumentLiteral =
            std::exchange(literalBits_, std::max(outerLiteral, literalBits_));
        if (auto* unary = std::get_if<UnaryFunction<Real>>(&callee))
            return body_->Call(std::move(*unary), argument, at.bits, argumentLiteral, fastChange,
                               series);
        return body_->Call(std::move(std::get<AngleFunction<Real>>(callee)),
                           evaluation_.angleMeasure_, argument, at.bits, argumentLiteral,
                           fastChange, series);
    }

    Evaluation& evaluation_;
    Tokenizer& tokens_;
    const std::u16string& variable_;
    const bool function_;
    const bool derivative_;
    std::unique_ptr<CompactBody> body_;
    std::int32_t depth_ = 0;
    std::int32_t peakDepth_ = 0;
    // The most bits of a literal in the argument being read.
    std::int32_t literalBits_ = 0;
    // The working bits at the body's top.
    std::int32_t bodyBits_ = 0;
    MeasureSource last_ = MeasureSource::Unchanged;
    MeasureSource written_ = MeasureSource::Unchanged;
};

std::unique_ptr<CompactBody> Evaluation::CompileBody(std::int32_t start,
                                                     const std::u16string& variable, bool counted) {
    // Only loops of the computing pass, which hold the messages back, make
    // one: there the built-ins never note an absorbed argument. After a
    // literal was cut, the grammar notes what its sums cancel. Where the
    // grammar reads every term, a counted loop's body still counts them, so
    // that both readings bound alike.
    if ((!compactBodies_ && !counted) || !pass_.computing || reading_.postingHolds == 0 ||
        attemptNotes_.cutLiteralBits > 0)
        return nullptr;
    // The grammar's place in the text is left as it was.
    const std::int32_t position = tokens_.GetPosition();
    const TokenKind kind = tokens_.GetKind();
    const std::u16string text(tokens_.GetTokenText());
    std::unique_ptr<CompactBody> body =
        BodyCompiler(*this, variable, BodyCompiler::Use::Loop).Compile(start);
    if (body && reading_.integralHolds == 0)
        body->NoteSaturations(ShownBits());
    tokens_.SetPosition(position);
    tokens_.SetKind(kind);
    tokens_.SetTokenText(text);
    return body;
}

std::unique_ptr<CompactBody> Evaluation::CompileDerivativeBody(std::int32_t start,
                                                               const std::u16string& variable,
                                                               std::int32_t& peakDepth) {
    BodyCompiler compiler(*this, variable, BodyCompiler::Use::Derivative);
    std::unique_ptr<CompactBody> body = compiler.Compile(start);
    peakDepth = compiler.PeakDepth();
    return body;
}

void Evaluation::NoteCompactEvaluation(const CompactBody& body) {
    // Most terms saturate nothing and note no sum: told without a call.
    if (body.Saturation().resolution == Resolution::Saturated)
        NoteSaturation(body.Saturation());
    if (const std::optional<std::int64_t>& largest = body.LargestExponent()) {
        if (!pass_.saw[0] || *largest > pass_.largest[0])
            pass_.largest[0] = *largest;
        pass_.saw[0] = true;
    }
    if (!body.Sums().empty())
        NoteCompactSums(body);
    using Source = CompactBody::MeasureSource;
    if (body.WrittenMeasureEffect() == Source::LastBefore)
        passUnits_.writtenMeasure = passUnits_.lastUnitMeasure;
    else if (body.WrittenMeasureEffect() == Source::Empty && !passUnits_.writtenMeasure.IsEmpty())
        passUnits_.writtenMeasure.Clear();
    if (body.LastMeasureEffect() == Source::Empty && !passUnits_.lastUnitMeasure.IsEmpty())
        passUnits_.lastUnitMeasure.Clear();
}

[[gnu::noinline]] void Evaluation::NoteCompactSums(const CompactBody& body) {
    for (const CompactBody::SumNote& sum : body.Sums())
        NoteSumTops(sum.value, {std::max(sum.x, sum.y), std::min(sum.x, sum.y), {}, sum.rounded});
}

const Real& Evaluation::LoopBodyValue(LoopBody& body, BindingScope& binding, const Real& value,
                                      double* count) {
    if (body.compact && value.GetMeasure().IsEmpty()) {
        // Evaluate gives every counted term its count.
        try {
            const Real& result = EvaluateCompact(*body.compact, value, count);
            if (compactBodies_) {
                NoteCompactEvaluation(*body.compact);
                return result;
            }
        } catch (const ParserException&) {
            // The grammar reads this term again, so that the failure, and
            // where it is marked, are its own.
            if (count != nullptr)
                *count = CompactBody::kNoCount;
        }
    } else if (count != nullptr) {
        *count = kGrammarReadTerm;
    }
    return ReadLoopBody(body, binding, value, count != nullptr);
}

// Kept apart, so that the compact form's term saves no registers for it.
[[gnu::noinline]] const Real& Evaluation::ReadLoopBody(LoopBody& body, BindingScope& binding,
                                                       const Real& value, bool counted) {
    binding.Bind(body.variable, value);
    tokens_.SetPosition(body.start);
    body.parsed = ParseExpression<Real>();
    if (!body.compiled) {
        body.compiled = true;
        body.compact = CompileBody(body.start, body.variable, counted);
    }
    return body.parsed;
}

std::unique_ptr<CompactBody> Evaluation::CompileFunctionBody(const std::u16string& parameter) {
    if (!compactBodies_ || !pass_.computing)
        return nullptr;
    return BodyCompiler(*this, parameter, BodyCompiler::Use::Function).Compile(0);
}

const Real& Evaluation::EvaluateCompact(CompactBody& body, const Real& variable, double* count) {
    assert(body.WorkingBits() == workingBits_);
    return body.Evaluate(variable, reading_.postingHolds != 0, count);
}

void Evaluation::FollowFunctionBodies() {
    std::uint64_t generation = 0;
    {
        CriticalSectionGuard lock(engine_.TableLock());
        generation = engine_.Table().GetDefinitionGeneration();
    }
    functionBodies_.Follow(generation);
}

const FunctionBodies::Body* Evaluation::FindFunctionBody(const ExpressionKey& key) const {
    return functionBodies_.Find({key, working_, workingBits_});
}

// What the grammar's reading of the body does, in its order: the definition
// depth, the started notice, the nesting and literals the body reached, the
// magnitudes and unit measures of its operations, the store of the value.
// Where the compact form fails, the grammar reads the body, so that the
// failure, and where it is marked, are its own.
bool Evaluation::CallCompactFunction(const CFunctionExpression& function, const Real& argument,
                                     Real& value) {
    if (!pass_.computing || !compactBodies_ || !argument.GetMeasure().IsEmpty() ||
        attemptNotes_.cutLiteralBits > 0)
        return false;
    FollowFunctionBodies();
    const ExpressionKey& key = function.GetKey();
    const FunctionBodies::Body* body = FindFunctionBody(key);
    if (body == nullptr || !body->compact || reading_.definitionDepth >= kMaxDefinitionDepth ||
        pass_.depth + body->depth > kMaxNestingDepth)
        return false;
    BreakTest();
    try {
        value = EvaluateCompact(*body->compact, argument);
    } catch (const ParserException&) {
        return false;
    }
    peakDefinitionDepth_ = std::max(peakDefinitionDepth_, reading_.definitionDepth + 1);
    engine_.NotifyCalcStarted(key.formulaKey, key.nodeId, function.GetWindow());
    peakDepth_ = std::max(peakDepth_, pass_.depth + body->depth);
    pass_.literalBits = std::max(pass_.literalBits, body->literalBits);
    pass_.passLiteralBits = std::max(pass_.passLiteralBits, body->passLiteralBits);
    NoteCompactEvaluation(*body->compact);
    BreakTest();
    StoreFunctionValue<Real>(key, value);
    return true;
}

bool Evaluation::CheckCompactFunction(const CFunctionExpression& function) {
    if (pass_.computing || !compactBodies_)
        return false;
    FollowFunctionBodies();
    const ExpressionKey& key = function.GetKey();
    const FunctionBodies::Body* body = functionBodies_.FindCompact(key);
    if (body == nullptr || reading_.definitionDepth >= kMaxDefinitionDepth ||
        pass_.depth + body->depth > kMaxNestingDepth)
        return false;
    BreakTest();
    peakDefinitionDepth_ = std::max(peakDefinitionDepth_, reading_.definitionDepth + 1);
    engine_.NotifyCalcStarted(key.formulaKey, key.nodeId, function.GetWindow());
    peakDepth_ = std::max(peakDepth_, pass_.depth + body->depth);
    BreakTest();
    engine_.NoteCalcState(function.GetWindow(), key.formulaKey, key.nodeId, false);
    return true;
}

}  // namespace tq
