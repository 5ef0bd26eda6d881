/*
 * Paints a formula window in layers, from the background up to the carets, and keeps an image that
 * is replaced only when its size changes. The paint holds the window lock throughout, since the
 * settings, trees and caret are all read from shared window state.
 */
#include "formula/window/WindowPainting.h"

#include "formula/window/FormulaWindowState.h"
#include "formula/window/MouseCaret.h"
#include "platform/gfx/Colour.h"
#include "platform/gfx/Graphics.h"

namespace tq {

bool WindowBackBuffer::Ensure(std::int32_t width, std::int32_t height) {
    // Tested before any change, so a refused size leaves the old image and generation as they
    // were.
    if (!gfx::IsPictureSize(width, height))
        return false;
    if (image_.width == width && image_.height == height && !image_.IsNull())
        return true;
    image_.width = width;
    image_.height = height;
    // Each side is widened first, so the product is not a signed 32-bit one.
    image_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    ++generation_;
    return true;
}

void PaintFormulaWindow(FormulaWindowState& window, gfx::Graphics& target, std::int32_t width,
                        std::int32_t height, bool withCaret, const MouseCaret* mouseCaret) {
    CriticalSectionGuard guard(window.GetLock());
    const CSettings* settings = window.GetSettings();
    const ColorRef background = settings ? settings->BackgroundColor : Rgb(255, 255, 255);
    target.FillRectangle(gfx::ArgbFromColorRef(background),
                         gfx::RectF(0, 0, static_cast<double>(width), static_cast<double>(height)));
    for (CFormulaTree* tree : window.GetVisibleFormulas()) {
        tree->Paint(target, background);
        tree->ClearRestyled();
    }
    // The carets come last, or the formulas would cover them.
    if (withCaret)
        window.GetCaret().DrawCaret(target);
    if (mouseCaret)
        mouseCaret->Draw(target);
}

}  // namespace tq
