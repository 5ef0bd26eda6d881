#pragma once
// The text helpers behind the input and output forms of node symbols. In a
// form an argument is a placeholder of three characters: a double quote, one
// character naming the argument (a digit 1 to 9; anything else names 0) and a
// closing character that is not examined.

#include <cstdint>
#include <string>
#include <string_view>

namespace tq {

// A copy without U+0020 characters; other white space stays.
std::u16string RemoveSpaces(std::u16string_view text);

// The position of the placeholder of argument n, or -1.
std::int32_t FindPlaceholder(std::u16string_view text, std::int32_t n);

// Removes the leftmost placeholder from the text, sets n to its argument
// number and returns its position; -1 (text and n unchanged) when there is
// none. A double quote that ends the text is no placeholder.
std::int32_t ExtractPlaceholder(std::u16string& text, std::int32_t& n);

}  // namespace tq
