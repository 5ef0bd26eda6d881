#pragma once
// The mouse caret: a thin marker showing where a click would put the caret,
// drawn at the caret stop nearest to the pointer in the formula under it.
// Nothing is computed or drawn while the ShowMouseCursor option is off.
// GUI thread, under the window lock.

#include <cstdint>

#include "formula/nodes/NodeRect.h"
#include "platform/gfx/Geometry.h"

namespace tq {

namespace gfx {
class Graphics;
}

class FormulaPlacement;
class FormulaWindowState;

class MouseCaret {
public:
    MouseCaret(FormulaWindowState& window, const FormulaPlacement& placement)
        : window_(window), placement_(placement) {}
    MouseCaret(const MouseCaret&) = delete;
    MouseCaret& operator=(const MouseCaret&) = delete;

    // At the stop nearest to the point, of that stop's kind; none beside the
    // formulas or on the caret's own stop.
    void Update(gfx::Point point);
    // The pointer left, the right button was pressed or a notice came.
    void Clear() { kind_ = 0; }
    // The stop kind marked; 0 for none.
    std::int32_t GetKind() const { return kind_; }
    // From (x1, y1) to (x2, y2): a solid bar and a dotted line along y2.
    const NodeRect& GetMarker() const { return marker_; }
    void Draw(gfx::Graphics& target) const;

private:
    bool IsShown() const;

    FormulaWindowState& window_;
    const FormulaPlacement& placement_;
    std::int32_t kind_ = 0;
    NodeRect marker_{};
};

}  // namespace tq
