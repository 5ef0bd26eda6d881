#pragma once
// The picture of a formula window: the back buffer it is drawn into, kept
// from paint to paint and made anew only when the window's size changes,
// and one paint of the client area: the background, the visible formulas,
// the caret and the mouse caret.

#include <cstdint>

#include "platform/ArgbImage.h"

namespace tq {

namespace gfx {
class Graphics;
}

class FormulaWindowState;
class MouseCaret;

class WindowBackBuffer {
public:
    // Keeps the image when it has that size, else makes one; false when no
    // image of that size can be held (nothing is painted then).
    bool Ensure(std::int32_t width, std::int32_t height);
    ArgbImage& Image() { return image_; }
    const ArgbImage& Image() const { return image_; }
    // Images made so far: one per size the window took.
    std::int32_t GetGeneration() const { return generation_; }

private:
    ArgbImage image_;
    std::int32_t generation_ = 0;
};

// Under the window lock: the client area filled with the background colour,
// each visible formula from its cached picture (its restyle mark cleared),
// the caret when `withCaret`, and the mouse caret when one is given.
void PaintFormulaWindow(FormulaWindowState& window, gfx::Graphics& target, std::int32_t width,
                        std::int32_t height, bool withCaret,
                        const MouseCaret* mouseCaret = nullptr);

}  // namespace tq
