// Evaluation: an Integer or Rational text made only of number literals,
// + - * /, signs and parentheses, read once into its compiled form (see
// CompiledForm) and computed from it at every later evaluation of the same
// text. Anything else, and every failure, is the grammar's.

#include <string>
#include <string_view>

#include "engine/CompiledForm.h"
#include "engine/Evaluation.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"

namespace tq {
namespace {

// Longer texts are read by the grammar: the forms kept stay small.
constexpr std::size_t kMaxCompiledText = 256;
// Well inside the grammar's nesting limit, so that no text the form takes
// fails there.
constexpr std::int32_t kMaxCompiledDepth = 64;

bool MayCompile(std::u16string_view text) {
    if (text.size() > kMaxCompiledText)
        return false;
    for (const char16_t c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        if (!digit && c != u'.' && c != u'+' && c != u'-' && c != u'*' && c != u'/' && c != u'(' &&
            c != u')' && c != u' ')
            return false;
    }
    return true;
}

}  // namespace

// Reads the tokens as the grammar's computing pass reads them (ParseExpression,
// ParseTerm, ParseFactor), making a step for each operation it would apply.
// What the grammar would read otherwise (a number before a bracket, a name,
// any other bracket) or would fail on is refused, and left to it.
template <typename Number>
class Evaluation::FormCompiler {
public:
    explicit FormCompiler(Evaluation& evaluation) : evaluation_(evaluation) {}

    std::optional<CompiledForm<Number>> Compile() {
        try {
            Expression();
            if (Kind() != TokenKind::End)
                return std::nullopt;
        } catch (const Refused&) {
            return std::nullopt;
        } catch (const ParserException&) {
            return std::nullopt;
        }
        return std::move(form_);
    }

private:
    struct Refused {};
    using Operation = typename CompiledForm<Number>::Operation;

    TokenKind Kind() const { return evaluation_.GetTokenKind(); }

    void Expression() {
        Term();
        for (TokenKind kind = Kind(); kind == TokenKind::Plus || kind == TokenKind::Minus;
             kind = Kind()) {
            Term();
            form_.Apply(kind == TokenKind::Plus ? Operation::Add : Operation::Subtract);
        }
    }

    void Term() {
        Factor();
        for (TokenKind kind = Kind(); kind == TokenKind::Times || kind == TokenKind::Divide;
             kind = Kind()) {
            Factor();
            form_.Apply(kind == TokenKind::Times ? Operation::Multiply : Operation::Divide);
        }
        // A mixed number, a product written without its sign, an operator
        // name: the grammar's.
        if (Kind() == TokenKind::OpenParenthesis || Kind() == TokenKind::Name)
            throw Refused{};
    }

    void Factor() {
        if (++depth_ > kMaxCompiledDepth)
            throw Refused{};
        evaluation_.NextToken();
        switch (Kind()) {
            case TokenKind::Number:
                form_.Literal(evaluation_.ReadNumberToken<Number>(evaluation_.GetTokenText()));
                evaluation_.NextToken();
                break;
            case TokenKind::Plus:
                Factor();
                break;
            case TokenKind::Minus:
                Factor();
                form_.Apply(Operation::Negate);
                break;
            case TokenKind::OpenParenthesis:
                Expression();
                if (Kind() != TokenKind::CloseParenthesis)
                    throw Refused{};
                evaluation_.NextToken();
                break;
            default:
                throw Refused{};
        }
        --depth_;
    }

    Evaluation& evaluation_;
    CompiledForm<Number> form_;
    std::int32_t depth_ = 0;
};

template <typename Number>
CompiledForms<Number>& Evaluation::FormsOf() {
    if constexpr (std::is_same_v<Number, Integer>)
        return integerForms_;
    else
        return rationalForms_;
}

template <typename Number>
Number Evaluation::ComputeExact() {
    const std::u16string& text = Current().GetText().GetText();
    if (compiledForms_ && MayCompile(text)) {
        CompiledForm<Number>* form = nullptr;
        if (const auto found = FormsOf<Number>().Find(text, notation_)) {
            form = found->form;
        } else {
            std::optional<CompiledForm<Number>> compiled = FormCompiler<Number>(*this).Compile();
            // The grammar reads it from the start; a text refused is not
            // tried again while it is kept.
            StartComputingPass();
            form = FormsOf<Number>().Keep(text, notation_, std::move(compiled));
        }
        if (form != nullptr)
            return form->Run([this] { BreakTest(); });
    }
    Number value = ParseExpression<Number>();
    CheckEnd();
    return value;
}

template Integer Evaluation::ComputeExact<Integer>();
template Rational Evaluation::ComputeExact<Rational>();

}  // namespace tq
