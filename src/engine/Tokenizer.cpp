// The tokenizer of an expression's text: its tokens, its place and the
// brackets it finds (see Tokenizer.h).

#include "engine/Tokenizer.h"

#include <algorithm>
#include <utility>

#include "text/CharClass.h"

namespace tq {
namespace {

bool IsNameMark(char16_t c) {
    return c == u'\'' || c == u'_' || c == u'\u00B0';
}

// The character classes with ASCII decided here: nearly every character of
// an expression is ASCII, and the classes agree with these there.
bool IsDigit(char16_t c) {
    return c < 0x80 ? c >= u'0' && c <= u'9' : IsDigitChar(c);
}

bool IsLetter(char16_t c) {
    return c < 0x80 ? (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') : IsLetterChar(c);
}

// The characters that are a token by themselves.
TokenKind OperatorKind(char16_t c) {
    switch (c) {
        case u'+':
            return TokenKind::Plus;
        case u'-':
            return TokenKind::Minus;
        case u'*':
            return TokenKind::Times;
        case u'/':
            return TokenKind::Divide;
        case u'(':
            return TokenKind::OpenParenthesis;
        case u')':
            return TokenKind::CloseParenthesis;
        case u'[':
            return TokenKind::OpenBracket;
        case u']':
            return TokenKind::CloseBracket;
        case u'{':
            return TokenKind::OpenBrace;
        case u'}':
            return TokenKind::CloseBrace;
        case u',':
            return TokenKind::Comma;
        default:
            return TokenKind::Other;
    }
}

// One token of `text` at `position`. Other leaves the position on the
// character; every other kind moves past the token. A number or name token's
// text begins at `start` and ends at the position; every other kind leaves
// `start` at the position.
TokenKind ScanToken(std::u16string_view text, std::int32_t& position, std::int32_t& start) {
    const auto length = static_cast<std::int32_t>(text.size());
    while (position < length && text[static_cast<std::size_t>(position)] == u' ')
        ++position;
    start = position;
    if (position >= length)
        return TokenKind::End;

    auto at = [&](std::int32_t i) { return text[static_cast<std::size_t>(i)]; };
    const char16_t c = at(position);
    if (const TokenKind op = OperatorKind(c); op != TokenKind::Other) {
        start = ++position;
        return op;
    }
    if (IsDigit(c) || c == u'.') {
        bool runOn = false;
        while (position < length) {
            const char16_t d = at(position);
            if (IsLetter(d) || d == u'_')
                runOn = true;
            else if (!IsDigit(d) && d != u'.')
                break;
            ++position;
        }
        return runOn ? TokenKind::NumberWithLetters : TokenKind::Number;
    }
    if (IsLetter(c) || IsNameMark(c)) {
        while (position < length &&
               (IsLetter(at(position)) || IsDigit(at(position)) || IsNameMark(at(position))))
            ++position;
        return TokenKind::Name;
    }
    // Also the character 0: were it the end, whatever follows it would be
    // silently dropped from the expression.
    return TokenKind::Other;
}

}  // namespace

void Tokenizer::SetInput(const ParserString& text) {
    // Copied into the storage of the text before: the passes of one
    // evaluation read the same text, and a text of a million characters
    // would otherwise take fresh pages at each, a step no break can stop.
    // The same text again (the next pass, or the same formula evaluated
    // again) is compared, not copied, and keeps the tokens it remembered:
    // they depend on the text alone.
    if (!(input_ == text)) {
        input_ = text;
        scanned_.reset();
    }
    position_ = 0;
    TakeTextEndingHere(0);
    kind_ = TokenKind::End;
}

void Tokenizer::TakeTextEndingHere(std::int32_t length) {
    textStart_ = position_ - length;
    textLength_ = length;
    ownText_.reset();
}

void Tokenizer::SetPosition(std::int32_t position) {
    position_ = std::clamp(position, 0, input_.GetLength());
}

void Tokenizer::NextToken() {
    std::int32_t start = 0;
    if (!scanned_) {
        kind_ = ScanToken(input_.GetText(), position_, start);
        TakeTextEndingHere(position_ - start);
        return;
    }
    Scanned& at = ScannedAt(position_);
    if (at.end < 0) {
        kind_ = ScanToken(input_.GetText(), position_, start);
        TakeTextEndingHere(position_ - start);
        at = {position_, textLength_, kind_};
        return;
    }
    kind_ = at.kind;
    position_ = at.end;
    TakeTextEndingHere(at.textLength);
}

void Tokenizer::RememberTokens() {
    if (!scanned_)
        scanned_ = std::make_shared<std::vector<std::unique_ptr<ScannedBlock>>>(
            static_cast<std::size_t>(input_.GetLength()) / kScannedBlock + 1);
}

Tokenizer::Scanned& Tokenizer::ScannedAt(std::int32_t position) {
    std::unique_ptr<ScannedBlock>& block =
        (*scanned_)[static_cast<std::size_t>(position) / kScannedBlock];
    if (!block)
        block = std::make_unique<ScannedBlock>();
    return (*block)[static_cast<std::size_t>(position) % kScannedBlock];
}

std::int32_t Tokenizer::FindNameStart(std::u16string_view name) const {
    const std::u16string& text = input_.GetText();
    const auto length = static_cast<std::int64_t>(text.size());
    const auto nameLength = static_cast<std::int64_t>(name.size());
    if (nameLength == 0)
        return -1;
    for (std::int64_t i = std::int64_t{position_} - nameLength + 1; i >= 0; --i) {
        if (i + nameLength <= length &&
            std::u16string_view(text).substr(static_cast<std::size_t>(i),
                                             static_cast<std::size_t>(nameLength)) == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t Tokenizer::FindCloser(char16_t opener, char16_t closer) const {
    const std::u16string& text = input_.GetText();
    std::int32_t depth = 0;
    for (auto i = static_cast<std::size_t>(position_); i < text.size(); ++i) {
        if (text[i] == opener) {
            ++depth;
        } else if (text[i] == closer) {
            if (depth == 0)
                return static_cast<std::int32_t>(i);
            --depth;
        }
    }
    return -1;
}

std::int32_t Tokenizer::FindClosingBracket() const {
    return FindCloser(u'[', u']');
}

std::int32_t Tokenizer::FindClosingParenthesis() const {
    return FindCloser(u'(', u')');
}

std::int32_t Tokenizer::FindClosingBrace() const {
    return FindCloser(u'{', u'}');
}

TokenKind NextDefinitionToken(std::u16string_view text, std::int32_t& position,
                              std::u16string& tokenText) {
    position = std::clamp(position, 0, static_cast<std::int32_t>(text.size()));
    std::int32_t start = 0;
    const TokenKind kind = ScanToken(text, position, start);
    tokenText.assign(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(position - start)));
    return kind == TokenKind::Other ? TokenKind::End : kind;
}

}  // namespace tq
