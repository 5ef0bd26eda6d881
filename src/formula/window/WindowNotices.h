#pragma once
// What a formula window does with the notices posted to it, without a
// screen: a stored or requested result (the formula laid out again, those
// below placed anew when the document's height changed, the visible ones
// announced again), a restyle after a definition changed, error marks
// cleared, the caret entering another formula (with automatic calculation
// off, the visible formulas without a result calculated), and the marks of
// an evaluation under way. Notices for formulas the window does not show,
// or no longer holds, change nothing. GUI thread.

#include <cstdint>

#include "engine/EngineMessages.h"
#include "formula/nodes/NodeRect.h"
#include "platform/WindowMessages.h"

namespace tq {

class FormulaPlacement;
class FormulaWindowState;
class MouseCaret;

class WindowNotices {
public:
    // The key that names every document formula in a result notice.
    // In a restyle: every document formula.
    static constexpr std::int32_t kRestyleAll = 0;

    WindowNotices(FormulaWindowState& window, FormulaPlacement& placement, MouseCaret& mouse)
        : window_(window), placement_(placement), mouse_(mouse) {}
    WindowNotices(const WindowNotices&) = delete;
    WindowNotices& operator=(const WindowNotices&) = delete;

    // Any of the notices above; true when the window must be drawn again
    // (its scroll bars with it). Other messages are left alone (false).
    bool Handle(const WindowMessage& message);

    // Each takes the window lock (but the caret's, which leaves the locks to
    // the formulas it calculates) and returns as Handle does.
    bool OnFormulaResult(std::int32_t formulaKey, FormulaResultNotice notice);
    bool OnFormulaRestyle(std::int32_t formulaKey);
    bool OnClearErrorMarks(std::int32_t formulaKey);
    bool OnCaretFormulaChanged();
    bool OnCalculating(std::int32_t formulaKey, std::int32_t nodeId, bool calculating);

private:
    // The caret's line stands within the client area.
    bool CaretInView() const;

    FormulaWindowState& window_;
    FormulaPlacement& placement_;
    MouseCaret& mouse_;
    // The document's extent at the last result notice.
    NodeRect lastDocumentRect_{};
};

}  // namespace tq
