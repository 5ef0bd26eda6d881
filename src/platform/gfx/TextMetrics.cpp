/*
 * Derives text sizes and character boxes from the font's point size by plain arithmetic. Measuring
 * and boxing share FakeWidth, so the measured width is the right edge of the last box.
 */
#include "platform/gfx/TextMetrics.h"

#include <cmath>

namespace tq::gfx {
namespace {

double Points(const Font& font) {
    // A NaN, infinite, zero or negative size counts as 0 and gives boxes without width or height.
    return std::isfinite(font.points) && font.points > 0 ? font.points : 0;
}

double FakeWidth(double points, char16_t c) {
    return c == u' ' || c == u'.' ? points / 4 : points / 2;
}

}  // namespace

RectF TextMetrics::CharacterBox(const Font& font, std::u16string_view text,
                                std::size_t index) const {
    if (index >= text.size())
        return {};
    return CharacterBoxes(font, text)[index];
}

SizeF FakeTextMetrics::MeasureString(const Font& font, std::u16string_view text) const {
    if (text.empty())
        return {};
    const double points = Points(font);
    double width = 0;
    for (char16_t c : text)
        width += FakeWidth(points, c);
    return {width, points * 3 / 2};
}

std::vector<RectF> FakeTextMetrics::CharacterBoxes(const Font& font,
                                                   std::u16string_view text) const {
    const double points = Points(font);
    std::vector<RectF> boxes;
    boxes.reserve(text.size());
    double x = 0;
    for (char16_t c : text) {
        const double width = FakeWidth(points, c);
        // At 12 points "a.b" gives x = 0, 6 and 9 with widths 6, 3 and 6, all 18 high.
        boxes.push_back({x, 0, width, points * 3 / 2});
        x += width;
    }
    return boxes;
}

}  // namespace tq::gfx
