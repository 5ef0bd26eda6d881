/*
 * Turns a pointer position into a marker rectangle with a stop kind, and paints that marker on
 * request. Update finds the caret stop nearest to the point and derives the rectangle from its
 * caret line and the size of its node. Draw takes no lock and searches nothing, it only reads what
 * the last Update left. A kind of 0 means there is no marker, and the rectangle may then hold old
 * values.
 */
#include "formula/window/MouseCaret.h"

#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "platform/gfx/Colour.h"
#include "platform/gfx/Graphics.h"

namespace tq {

bool MouseCaret::IsShown() const {
    const CSettings* settings = window_.GetSettings();
    return settings && settings->ShowMouseCursor;
}

void MouseCaret::Update(gfx::Point point) {
    // Cleared first, so that each early return below leaves no marker from an earlier position.
    kind_ = 0;
    if (!IsShown())
        return;
    CriticalSectionGuard guard(window_.GetLock());
    const CFormulaTree* tree = placement_.FormulaFromPoint(point, true);
    CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* stop = tree ? caret.FindNearestStop(*tree, point) : nullptr;
    if (!stop || stop == caret.GetCurrentStop() || !stop->GetNode())
        return;
    const NodeRect line = stop->GetCaretLine().RoundedPixels();
    const NodeRect node = stop->GetNode()->GetSubtreeRect().RoundedPixels();
    const std::int32_t w = node.Width();
    const std::int32_t h = node.Height();
    NodeRect& m = marker_;
    switch (stop->GetKind()) {
        // With a caret line at left 10, top 5 and a node 20 wide and 12 high, the marker runs from
        // (9, 4) to (30, 17).
        case CARET_BEFORE:
            m.left = line.left - 1;
            m.top = line.top - 1;
            m.right = m.left + 1 + w;
            m.bottom = m.top + h + 1;
            break;
        case CARET_ON_GLYPH:
            m = {line.left - 1, line.top - 1, line.right - 2, line.bottom};
            break;
        case CARET_IN_TEXT:
            m.left = line.left - 1;
            m.top = line.top - 1;
            m.right = line.left + 1;
            m.bottom = m.top + h + 1;
            break;
        // Mirrors the case before the node: the bar stands at the caret line and the dotted line
        // runs back over the node's width.
        case CARET_AFTER:
            m.right = line.left;
            m.left = m.right - w;
            m.top = line.top - 1;
            m.bottom = m.top + h + 1;
            break;
        default:
            return;
    }
    // Set last, once the rectangle is complete; an unknown kind has returned above with 0 still in
    // place.
    kind_ = stop->GetKind();
}

void MouseCaret::Draw(gfx::Graphics& target) const {
    // The option is asked again because it may have been turned off since Update. This also
    // ensures that the settings read below are not null.
    if (kind_ == 0 || !IsShown())
        return;
    const gfx::Argb colour = gfx::ArgbFromColorRef(window_.GetSettings()->MouseCursorColor);
    const gfx::Pen solid{colour};
    const gfx::Pen dotted{colour, gfx::PenStyle::Dotted};
    const auto at = [](std::int32_t x, std::int32_t y) {
        return gfx::PointF{static_cast<double>(x), static_cast<double>(y)};
    };
    const NodeRect& m = marker_;
    switch (kind_) {
        case CARET_IN_TEXT:
            target.DrawLine(solid, at(m.left, m.top), at(m.left, m.bottom));
            break;
        case CARET_AFTER:
            target.DrawLine(solid, at(m.right, m.top), at(m.right, m.bottom));
            target.DrawLine(dotted, at(m.right, m.bottom), at(m.left, m.bottom));
            break;
        default:
            target.DrawLine(solid, at(m.left, m.top), at(m.left, m.bottom));
            target.DrawLine(dotted, at(m.left, m.bottom), at(m.right, m.bottom));
            break;
    }
}

}  // namespace tq
