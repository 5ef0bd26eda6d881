#include "formula/window/WindowNotices.h"

#include <vector>

#include "engine/EngineMessages.h"
#include "formula/document/ArchivedFormula.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/kinds/CAssignmentFormulaNodes.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/MouseCaret.h"

namespace tq {

namespace {

RelayoutReason ReasonOf(FormulaResultNotice notice) {
    if (notice.recalculate)
        return RelayoutReason::Calculate;
    return notice.stored ? RelayoutReason::StoredResult : RelayoutReason::Layout;
}

}  // namespace

bool WindowNotices::CaretInView() const {
    const CaretStop* stop = window_.GetCaret().GetCurrentStop();
    if (!stop)
        return false;
    const NodeRect line = stop->GetCaretLine().RoundedPixels();
    return line.top >= 0 && line.bottom <= placement_.GetClientHeight();
}

bool WindowNotices::Handle(const WindowMessage& message) {
    const std::int32_t key = KeyOfParam(message.wParam);
    switch (message.id) {
        case WM_FORMULA_RESULT:
            return OnFormulaResult(key, DecodeFormulaResult(message.lParam));
        case WM_FORMULA_RESTYLE:
            return OnFormulaRestyle(key);
        case WM_FORMULA_CLEAR_MARKS:
            return OnClearErrorMarks(key);
        case WM_CARET_FORMULA_CHANGED:
            return OnCaretFormulaChanged();
        case WM_FORMULA_CALC_STARTED:
        case WM_FORMULA_CALC_FINISHED:
            return OnCalculating(key, KeyOfParam(message.lParam),
                                 message.id == WM_FORMULA_CALC_STARTED);
        default:
            return false;
    }
}

bool WindowNotices::OnFormulaResult(std::int32_t formulaKey, FormulaResultNotice notice) {
    // The preview's results are the result tooltip's.
    if (formulaKey == kPreviewKey)
        return false;
    CriticalSectionGuard guard(window_.GetLock());
    const RelayoutReason reason = ReasonOf(notice);
    const bool caretShown = CaretInView();
    mouse_.Clear();
    if (formulaKey == kAllFormulas) {
        window_.RelayoutFormulas(0, window_.GetFormulaCount() - 1, reason);
        placement_.UpdateScrollBars();
    } else {
        // Include formulas are never shown; the single formula's key names
        // the formula of the single formula's window, which the engine
        // places after every document formula, and elsewhere the first.
        if (!IsDocumentFormulaKey(formulaKey) && formulaKey != kSingleFormulaKey)
            return false;
        std::int32_t index = window_.DocumentIndexOf(formulaKey);
        if ((index < 0 && !window_.GetFormulaIndex(formulaKey, index)) || index < 0 ||
            index >= window_.GetFormulaCount())
            return false;
        const NodeRect before = window_.GetFormula(index)->GetRect();
        window_.RelayoutFormulas(index, index, reason);
        // Arrived results would otherwise leave a save of a long document
        // every formula to write.
        PrepareSavedForm(*window_.GetFormula(index));
        const NodeRect after = window_.GetFormula(index)->GetRect();
        // The document's extent, a walk of every formula, changes only with
        // the formula's: most results arrive at the size they replace.
        if (after.Width() != before.Width() || after.Height() != before.Height() ||
            lastDocumentRect_.Height() == 0) {
            placement_.UpdateScrollBars();
            const NodeRect document = placement_.GetDocumentRect();
            if (document.Height() != lastDocumentRect_.Height() && document.Height() != 0) {
                placement_.PlaceAll();
                lastDocumentRect_ = document;
            }
        }
    }
    placement_.RefreshPlacement();
    // A result that grew above the caret pushed it down (or one that shrank
    // pulled it up): the view follows a caret that was in view.
    if (caretShown && !CaretInView())
        placement_.ScrollToCaret(false);
    return true;
}

bool WindowNotices::OnFormulaRestyle(std::int32_t formulaKey) {
    CriticalSectionGuard guard(window_.GetLock());
    if (formulaKey == kRestyleAll) {
        // Every definition laid out asks for this: the formulas out of view
        // take their styles when next arranged or painted, so that the cost
        // follows the view, not the document.
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i) {
            CFormulaTree& tree = *window_.GetFormula(i);
            tree.MarkStylePending();
            tree.MarkRestyled();
        }
        for (CFormulaTree* tree : window_.GetVisibleFormulas())
            tree->ApplyPendingStyle();
        return window_.GetFormulaCount() > 0;
    }
    CFormulaTree* tree = window_.FindDocumentFormula(formulaKey);
    if (!tree)
        return false;
    tree->MarkRestyled();
    return true;
}

bool WindowNotices::OnClearErrorMarks(std::int32_t formulaKey) {
    CriticalSectionGuard guard(window_.GetLock());
    if (CFormulaTree* tree = window_.FindDocumentFormula(formulaKey))
        tree->ClearErrorMarks();
    return false;
}

bool WindowNotices::OnCaretFormulaChanged() {
    const CSettings* settings = window_.GetSettings();
    if (!settings || settings->AutoCalc)
        return false;
    // A copy: each formula's calculation takes the window lock itself, and
    // the list is not to be read without it.
    std::vector<CFormulaTree*> visible;
    {
        CriticalSectionGuard guard(window_.GetLock());
        visible = window_.GetVisibleFormulas();
    }
    CalcService& engine = window_.GetEngine();
    std::vector<std::int32_t> calculated;
    for (CFormulaTree* tree : visible) {
        if (engine.HasResult(tree->GetKey()))
            continue;
        tree->Calculate();
        calculated.push_back(tree->GetKey());
    }
    engine.AnnounceFormulas(calculated);
    return false;
}

bool WindowNotices::OnCalculating(std::int32_t formulaKey, std::int32_t nodeId, bool calculating) {
    CriticalSectionGuard guard(window_.GetLock());
    CFormulaTree* tree = window_.FindDocumentFormula(formulaKey);
    for (CFormulaNode* node = tree ? tree->FindNode(nodeId) : nullptr; node;
         node = node->GetParent()) {
        if (node->GetType() == NODE_TYPE_EQUATION) {
            static_cast<CEquationFormulaNode*>(node)->SetCalculating(calculating);
            return true;
        }
        if (node->GetType() == NODE_TYPE_ASSIGNMENT) {
            static_cast<CAssignmentFormulaNode*>(node)->SetCalculating(calculating);
            return true;
        }
    }
    return false;
}

}  // namespace tq
