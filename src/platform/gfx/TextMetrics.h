#pragma once
// Text measuring: the layout box of a one-line text and the box of each of
// its characters, both from the origin (0, 0). A character is one UTF-16 unit;
// the boxes stand side by side and are all one line high. Line breaks do not
// break the line.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace tq::gfx {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;

    // The advance width of the whole text and the line height; an empty text
    // gives an empty size.
    virtual SizeF MeasureString(const Font& font, std::u16string_view text) const = 0;
    // One box per character, in text order.
    virtual std::vector<RectF> CharacterBoxes(const Font& font, std::u16string_view text) const = 0;

    // The box of the character at `index`; an empty box outside the text.
    virtual RectF CharacterBox(const Font& font, std::u16string_view text, std::size_t index) const;
};

// Fixed metrics for exact layout tests: every character of a font of p points
// is p/2 wide, the blank and "." p/4, and a line is 3p/2 high, with no bearing
// and no padding.
class FakeTextMetrics final : public TextMetrics {
public:
    SizeF MeasureString(const Font& font, std::u16string_view text) const override;
    std::vector<RectF> CharacterBoxes(const Font& font, std::u16string_view text) const override;
};

}  // namespace tq::gfx
