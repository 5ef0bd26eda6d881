#pragma once
// A font as the drawing layer takes it: face name, size in points (at 96
// pixels per inch) and style bits. A face that no installed font provides
// falls back to the generic sans-serif face; a size that is not positive
// measures and draws nothing.

#include <string>

namespace tq::gfx {

struct Font {
    // The same bits as the formula font's style bits of the settings.
    enum Style : int { kRegular = 0, kBold = 1, kItalic = 2, kUnderline = 4 };

    std::u16string face;
    double points = 0;
    int style = kRegular;

    bool operator==(const Font&) const = default;
};

}  // namespace tq::gfx
