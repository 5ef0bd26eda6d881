#pragma once
// The engine's tokenizer: reads the linear text of an expression one token at
// a time, in place, for the recursive-descent evaluators; and the tokenizer of
// definition heads, which reads a plain text with a position of its own.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ParserString.h"

namespace tq {

enum class TokenKind : std::int32_t {
    End = 0,
    Number = 1,             // digits and "."
    Name = 2,               // a letter, "'", "_" or a degree sign, then those or digits
    NumberWithLetters = 3,  // a number run on with letters or "_", such as 2x or 0x1F
    Plus = 4,
    Minus = 5,
    Times = 6,
    Divide = 7,
    OpenParenthesis = 8,
    CloseParenthesis = 9,
    OpenBracket = 10,
    CloseBracket = 11,
    OpenBrace = 12,
    CloseBrace = 13,
    Comma = 14,
    // A character no token can hold ("^", "=", a control character). The
    // position stays on it, so a grammar that rejects the kind reports the
    // error at that character, and no rule can loop on it.
    Other = 15,
};

class Tokenizer {
public:
    // Reading starts at the beginning: position 0, kind End, no token text.
    void SetInput(const ParserString& text);
    const ParserString& GetInput() const { return input_; }

    // The index of the next character; the length of the text is its end.
    std::int32_t GetPosition() const { return position_; }
    // Kept within 0 .. length.
    void SetPosition(std::int32_t position);
    TokenKind GetKind() const { return kind_; }
    void SetKind(TokenKind kind) { kind_ = kind; }
    // The characters of a number or name token; empty for every other kind.
    // A view into the input (a token is read for every operand, and a copy
    // of each cost more than its reading), valid until the input or the
    // token changes.
    std::u16string_view GetTokenText() const {
        if (ownText_)
            return *ownText_;
        return {input_.GetText().data() + textStart_, static_cast<std::size_t>(textLength_)};
    }
    // For routines that find a record by the current token's text; the text
    // is kept until the next token.
    void SetTokenText(std::u16string text) { ownText_ = std::move(text); }

    // Reads the next token and moves past it; spaces (U+0020 only) before it
    // are skipped. At the end every call gives End with an empty text.
    void NextToken();
    // From now until the input changes, each token is scanned once and read
    // from a table after that: loops read their body's text for every term,
    // the check reads the text at each precision, and a formula is read
    // again whenever what it uses changes. Copies of the tokenizer with the
    // same input share the table.
    void RememberTokens();

    // Where `name`, just read, begins: the largest i from position - length +
    // 1 down to 0 at which the text holds the name; -1 when none.
    std::int32_t FindNameStart(std::u16string_view name) const;
    // The index of the closer that ends the group the position lies in,
    // counting nested pairs of the same kind; -1 when the text ends first.
    std::int32_t FindClosingBracket() const;
    std::int32_t FindClosingParenthesis() const;
    std::int32_t FindClosingBrace() const;

private:
    std::int32_t FindCloser(char16_t opener, char16_t closer) const;

    // What NextToken gives at a position: the position after the token, the
    // length of its text (which ends there) and its kind.
    struct Scanned {
        std::int32_t end = -1;  // -1 while not yet scanned
        std::int32_t textLength = 0;
        TokenKind kind = TokenKind::End;
    };

    // By the position a token starts at, in blocks made as tokens are met:
    // a table of every character at once would cost a long literal's length
    // in fresh pages at every pass, a step no break can stop.
    static constexpr std::size_t kScannedBlock = 256;
    using ScannedBlock = std::array<Scanned, kScannedBlock>;
    Scanned& ScannedAt(std::int32_t position);

    // Sets the token's text to the characters of the input that end at the
    // position.
    void TakeTextEndingHere(std::int32_t length);

    ParserString input_;
    std::shared_ptr<std::vector<std::unique_ptr<ScannedBlock>>> scanned_;
    std::int32_t position_ = 0;
    // Where the token's text lies in the input, unless a text was set.
    std::int32_t textStart_ = 0;
    std::int32_t textLength_ = 0;
    std::optional<std::u16string> ownText_;
    TokenKind kind_ = TokenKind::End;
};

// The same rules over the plain text of a definition head, at `position`,
// which it advances; the token text goes to `tokenText`. A character no token
// can hold ends the head: End, with the position left on it.
TokenKind NextDefinitionToken(std::u16string_view text, std::int32_t& position,
                              std::u16string& tokenText);

}  // namespace tq
