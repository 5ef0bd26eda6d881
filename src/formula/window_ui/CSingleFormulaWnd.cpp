/*
 * Adapts the general formula window to a single formula and reports to its owner through one
 * callback. Input, messages, loss of focus, loading and recalculation first take their full effect
 * and then call Changed(), so the callback sees the new state.
 */
#include "formula/window_ui/CSingleFormulaWnd.h"

#include <QEvent>
#include <QFocusEvent>

namespace tq {

CSingleFormulaWnd::CSingleFormulaWnd(QWidget* parent)
    : CFormulaWnd(parent, FormulaWindowKind::kSingleFormula,
                  WindowClipboard::Rules::kSingleFormula) {}

bool CSingleFormulaWnd::LoadSingleFormula(const std::optional<std::filesystem::path>& path) {
    const bool read = document_.Load(path);
    ShowDocument();
    Changed();
    return read;
}

void CSingleFormulaWnd::Recalculate() {
    GetState().RelayoutFormulas(0, 0, RelayoutReason::Calculate);
    ShowDocument();
    Changed();
}

NodeRect CSingleFormulaWnd::GetFormulaRect() {
    FormulaWindowState& state = GetState();
    // The rectangle is copied out under the lock, so the caller may use it after the lock is gone.
    CriticalSectionGuard guard(state.GetLock());
    const CFormulaTree* formula = state.GetFormula(0);
    return formula ? formula->GetRect() : NodeRect{};
}

NodeRect CSingleFormulaWnd::GetDocumentExtent() {
    NodeRect extent = GetPlacement().GetDocumentRect();
    extent.right += 10;
    extent.bottom += 10;
    return extent;
}

void CSingleFormulaWnd::Changed() {
    if (changed_)
        changed_();
}

bool CSingleFormulaWnd::event(QEvent* event) {
    // The type is noted before the base class handles the event, and the callback runs whether or
    // not the event was handled.
    const QEvent::Type type = event->type();
    const bool handled = CFormulaWnd::event(event);
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonRelease:
            Changed();
            break;
        default:
            break;
    }
    return handled;
}

void CSingleFormulaWnd::resizeEvent(QResizeEvent* event) {
    // Calls QWidget's handler directly, passing over CFormulaWnd's. Changed() is not called, as
    // the callback's own fit causes resizes.
    QWidget::resizeEvent(event);
    ShowDocument();
}

void CSingleFormulaWnd::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::PopupFocusReason)
        GetState().HideSuggestions();
    CFormulaWnd::focusOutEvent(event);
    Changed();
}

void CSingleFormulaWnd::HandleMessage(const WindowMessage& message) {
    CFormulaWnd::HandleMessage(message);
    Changed();
}

}  // namespace tq
