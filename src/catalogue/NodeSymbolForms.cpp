#include "catalogue/NodeSymbolForms.h"

#include <algorithm>
#include <map>
#include <vector>

#include "catalogue/NodeSymbol.h"

namespace tq {
namespace {

constexpr std::size_t kPlaceholderLength = 3;

std::int32_t ArgumentNumber(char16_t c) {
    return c >= u'1' && c <= u'9' ? c - u'0' : 0;
}

struct Placeholder {
    std::int32_t argument;
    std::int32_t at;
};

// Takes every placeholder out of the text in one pass, left to right: the same
// outcome as ExtractPlaceholder until it finds none, without the cost that
// grows with the square of the length of a form read from the profile. The
// text before a placeholder holds no quote, so each search goes on where the
// last one stopped.
std::vector<Placeholder> ExtractAllPlaceholders(std::u16string& text) {
    std::vector<Placeholder> found;
    std::size_t kept = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'"' && i + 1 < text.size()) {
            found.push_back({ArgumentNumber(text[i + 1]), static_cast<std::int32_t>(kept)});
            i += std::min(kPlaceholderLength, text.size() - i);
            continue;
        }
        text[kept++] = text[i++];
    }
    text.resize(kept);
    return found;
}

}  // namespace

std::u16string RemoveSpaces(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (c != u' ')
            result += c;
    }
    return result;
}

std::int32_t FindPlaceholder(std::u16string_view text, std::int32_t n) {
    std::size_t i = 0;
    while (i + 1 < text.size()) {
        if (text[i] != u'"') {
            ++i;
            continue;
        }
        if (ArgumentNumber(text[i + 1]) == n)
            return static_cast<std::int32_t>(i);
        i += kPlaceholderLength;
    }
    return -1;
}

std::int32_t ExtractPlaceholder(std::u16string& text, std::int32_t& n) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'"') {
            n = ArgumentNumber(text[i + 1]);
            text.erase(i, kPlaceholderLength);
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void NodeSymbol::SetInputForm(std::u16string_view text) {
    inputForm_.assign(text);
    inputFormCompact_ = RemoveSpaces(text);
    inputPositions_.clear();
    inputArgumentPositions_.clear();
    inputAlternatives_.clear();

    // Alternatives end at a CR; the LF of a CR LF pair goes with it. A bare LF
    // is an ordinary character, and so is whatever follows a CR without LF.
    const std::u16string& compact = inputFormCompact_;
    std::size_t start = 0;
    while (start < compact.size()) {
        std::size_t cr = compact.find(u'\r', start);
        if (cr == std::u16string::npos) {
            inputAlternatives_.push_back(compact.substr(start));
            break;
        }
        inputAlternatives_.push_back(compact.substr(start, cr - start));
        start = cr + 1;
        if (start < compact.size() && compact[start] == u'\n')
            ++start;
    }

    for (std::u16string& alternative : inputAlternatives_) {
        std::map<std::int32_t, std::int32_t> byArgument;  // the leftmost place wins
        for (const Placeholder& placeholder : ExtractAllPlaceholders(alternative))
            byArgument.emplace(placeholder.argument, placeholder.at);
        std::vector<std::int32_t> positions;
        positions.reserve(byArgument.size());
        for (const auto& [argument, at] : byArgument)
            positions.push_back(at);
        inputPositions_.push_back(std::move(positions));
    }
}

void NodeSymbol::SetOutputForm(std::u16string_view text) {
    outputForm_.assign(text);
    outputFormCompact_ = RemoveSpaces(text);
    outputArgumentPositions_.clear();

    // The arguments are the run 1, 2, 3, ... of numbers the form holds.
    std::int32_t count = 0;
    while (FindPlaceholder(outputFormCompact_, count + 1) != -1)
        ++count;

    // The leftmost `count` placeholders leave the text. One that names no
    // argument of the run (0, or a number past it) gets no slot: a form read
    // from the profile must not choose where we write.
    outputArgumentPositions_.assign(count, -1);
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t argument = 0;
        std::int32_t at = ExtractPlaceholder(outputFormCompact_, argument);
        if (at == -1)
            break;
        if (argument >= 1 && argument <= count)
            outputArgumentPositions_[argument - 1] = at;
    }
}

std::int32_t NodeSymbol::GetOutputArgumentPos(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= outputArgumentPositions_.size())
        return -1;
    return outputArgumentPositions_[index];
}

std::int32_t NodeSymbol::FindInputArgument(std::int32_t value) const {
    for (std::size_t i = 0; i < inputArgumentPositions_.size(); ++i) {
        if (inputArgumentPositions_[i] == value)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

}  // namespace tq
