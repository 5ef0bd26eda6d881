#pragma once
// Conversions between the program's UTF-16 text and the 8-bit text that GMP
// and MPFR read and write, case folding for comparisons, and substrings.

#include <cstddef>
#include <string>
#include <string_view>

namespace tq {

// Each code unit up to 255 becomes the byte of that value; any other unit
// becomes '@'. Number texts pass through unchanged.
std::string NarrowString(std::u16string_view text);
// Each byte becomes the code unit of the same value.
std::u16string WidenString(std::string_view text);
std::u16string WidenCString(const char* text);

// Lower-cases Latin and Cyrillic capitals as the Windows-1251 character set
// pairs them; every other code unit is kept as it is.
std::u16string ToLowerCase(std::u16string_view text);

// The first n code units (all of them when n is larger).
std::u16string LeftString(std::u16string_view text, std::size_t n);
// The last n code units; n larger than the text gives the whole text.
std::u16string RightString(std::u16string_view text, std::size_t n);
// count code units from start (fewer when the text ends first); a start past
// the end gives an empty text.
std::u16string MidString(std::u16string_view text, std::size_t start, std::size_t count);

// UTF-8 <-> UTF-16 for file names and files; malformed sequences become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace tq
