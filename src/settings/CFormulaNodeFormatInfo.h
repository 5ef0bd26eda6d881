#pragma once
// The font of formula text: face, the sizes of the three size levels (normal,
// first and second script level), colour and style.

#include <cstdint>
#include <string>

#include "platform/ColorRef.h"

namespace tq {

class CFormulaNodeFormatInfo {
public:
    static constexpr std::uint8_t kDefaultCharset = 204;

    // The script sizes start at 0; the settings fill them before any use.
    CFormulaNodeFormatInfo(std::u16string fontName, std::int32_t size, ColorRef textColor,
                           std::int32_t bold, std::int32_t italic, std::int32_t underline,
                           std::uint8_t charset);
    CFormulaNodeFormatInfo(const CFormulaNodeFormatInfo&) = default;
    CFormulaNodeFormatInfo& operator=(const CFormulaNodeFormatInfo&) = default;
    virtual ~CFormulaNodeFormatInfo() = default;

    bool operator==(const CFormulaNodeFormatInfo&) const = default;

    std::u16string FontName;
    std::int32_t Size;
    std::int32_t SubSize = 0;
    std::int32_t SubSubSize = 0;
    ColorRef TextColor;
    std::int32_t Bold;
    std::int32_t Italic;
    std::int32_t Underline;
    std::uint8_t Charset;
};

}  // namespace tq
