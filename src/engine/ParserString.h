#pragma once
// The engine's input text: UTF-16 characters, each tagged with the id of the
// formula node it came from, so that an error position in the text can be
// mapped back to the node the window marks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// One tagged character; source -1 names no node.
struct ParserExpressionSymbol {
    char16_t character = 0;
    std::int32_t source = -1;

    friend bool operator==(const ParserExpressionSymbol&, const ParserExpressionSymbol&) = default;
};

class ParserString {
public:
    ParserString() = default;
    explicit ParserString(ParserExpressionSymbol symbol);
    // Every character of the text with the one source.
    ParserString(std::u16string_view text, std::int32_t source);
    // The first `count` characters (0 included); nothing for a count of 0 or
    // less or a null pointer.
    ParserString(const char16_t* chars, std::int32_t count, std::int32_t source);

    // Each keeps the sources the appended characters have or are given; the
    // string may be appended to itself.
    void Append(const ParserString& other);
    void Append(ParserExpressionSymbol symbol);
    void Append(std::u16string_view text, std::int32_t source);
    void Append(const char16_t* chars, std::int32_t count, std::int32_t source);

    void Clear();
    void Assign(std::u16string_view text, std::int32_t source);

    std::int32_t GetLength() const { return static_cast<std::int32_t>(text_.size()); }
    // The index must lie in 0 .. length - 1.
    char16_t GetChar(std::int32_t index) const { return text_[static_cast<std::size_t>(index)]; }
    std::int32_t GetSource(std::int32_t index) const {
        return sources_[static_cast<std::size_t>(index)];
    }
    ParserExpressionSymbol GetSymbol(std::int32_t index) const {
        return {GetChar(index), GetSource(index)};
    }
    // The characters without their sources.
    const std::u16string& GetText() const { return text_; }

    // Same characters with the same sources.
    friend bool operator==(const ParserString&, const ParserString&) = default;

private:
    // text_[i] and sources_[i] together are symbol i.
    std::u16string text_;
    std::vector<std::int32_t> sources_;
};

}  // namespace tq
