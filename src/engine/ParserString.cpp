// The engine's input text with the node id of each character (see
// ParserString.h).

#include "engine/ParserString.h"

#include <functional>

namespace tq {

ParserString::ParserString(ParserExpressionSymbol symbol) {
    Append(symbol);
}

ParserString::ParserString(std::u16string_view text, std::int32_t source) {
    Append(text, source);
}

ParserString::ParserString(const char16_t* chars, std::int32_t count, std::int32_t source) {
    Append(chars, count, source);
}

void ParserString::Append(const ParserString& other) {
    if (&other == this) {
        const ParserString copy(other);
        Append(copy);
        return;
    }
    text_ += other.text_;
    sources_.insert(sources_.end(), other.sources_.begin(), other.sources_.end());
}

void ParserString::Append(ParserExpressionSymbol symbol) {
    text_.push_back(symbol.character);
    sources_.push_back(symbol.source);
}

void ParserString::Append(std::u16string_view text, std::int32_t source) {
    // A view into this string's own text must be read before it grows; any
    // other (the engine text is built from many short pieces) is appended
    // without a copy.
    const std::less<const char16_t*> before;
    const char16_t* own = text_.data();
    if (!text.empty() && !before(text.data(), own) && before(text.data(), own + text_.size())) {
        const std::u16string copy(text);
        Append(copy, source);
        return;
    }
    text_ += text;
    sources_.insert(sources_.end(), text.size(), source);
}

void ParserString::Append(const char16_t* chars, std::int32_t count, std::int32_t source) {
    if (chars == nullptr || count <= 0)
        return;
    Append(std::u16string_view(chars, static_cast<std::size_t>(count)), source);
}

void ParserString::Clear() {
    text_.clear();
    sources_.clear();
}

void ParserString::Assign(std::u16string_view text, std::int32_t source) {
    const std::u16string copy(text);
    Clear();
    Append(copy, source);
}

}  // namespace tq
