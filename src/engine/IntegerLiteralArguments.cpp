// The Integer built-ins that read one literal as raw text (see
// IntegerLiteralArguments.h).

#include "engine/IntegerLiteralArguments.h"

#include <optional>

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"

namespace tq {
namespace {

// Each step checks the current token before moving on, so a failure leaves the tokenizer at the
// token that was refused. The four entry points differ only in the reader, which gets the token's
// raw text, and in whether letters may appear.
template <typename Reader>
Integer ParseLiteralArgument(Tokenizer& tokens, bool takesLetters, Reader read) {
    tokens.NextToken();
    if (tokens.GetKind() != TokenKind::OpenParenthesis)
        throw SyntaxError(err::kUnexpectedSymbol);
    tokens.NextToken();
    const TokenKind kind = tokens.GetKind();
    // Only the kind of token is judged here, not its digits: for hex, ff comes as a name and is
    // let through, and the reader decides on the letters.
    const bool literal =
        kind == TokenKind::Number ||
        (takesLetters && (kind == TokenKind::Name || kind == TokenKind::NumberWithLetters));
    if (!literal)
        throw MathException(err::kBadNumberText);
    std::optional<Integer> value = read(tokens.GetTokenText());
    // An empty result means the reader refused the text, such as a 9 in base 8. This comes before
    // the parenthesis check, so a bad digit is reported ahead of a missing ")".
    if (!value)
        throw MathException(err::kBadNumberText);
    tokens.NextToken();
    if (tokens.GetKind() != TokenKind::CloseParenthesis)
        throw SyntaxError(err::kUnexpectedSymbol);
    return std::move(*value);
}

}  // namespace

Integer ParseIntegerArgumentBinary(Tokenizer& tokens) {
    return ParseLiteralArgument(tokens, false, ParseBinaryInteger);
}

Integer ParseIntegerArgumentOctal(Tokenizer& tokens) {
    return ParseLiteralArgument(tokens, false, ParseOctalInteger);
}

Integer ParseIntegerArgumentDecimal(Tokenizer& tokens) {
    return ParseLiteralArgument(tokens, false, ParseDecimalInteger);
}

Integer ParseIntegerArgumentHex(Tokenizer& tokens) {
    return ParseLiteralArgument(tokens, true, ParseHexInteger);
}

}  // namespace tq
