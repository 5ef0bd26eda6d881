/*
 * Stores the given font values unchecked. The name is taken by value and moved in, so a caller
 * that passes a temporary string pays for no copy.
 */
#include "settings/CFormulaNodeFormatInfo.h"

#include <utility>

namespace tq {

CFormulaNodeFormatInfo::CFormulaNodeFormatInfo(std::u16string fontName, std::int32_t size,
                                               ColorRef textColor, std::int32_t bold,
                                               std::int32_t italic, std::int32_t underline,
                                               std::uint8_t charset)
    : FontName(std::move(fontName)),
      Size(size),
      TextColor(textColor),
      Bold(bold),
      Italic(italic),
      Underline(underline),
      Charset(charset) {}

}  // namespace tq
