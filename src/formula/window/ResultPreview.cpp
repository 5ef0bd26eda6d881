/*
 * Calculates the hovered part of a formula in a private one-node tree and has the result tooltip
 * draw that tree. HitTestNode records the target, the tooltip's request turns the target's
 * elements into engine text and starts the calculation, and a result notice for the preview key
 * lays the tree out again. The document is read under the window lock, which is left before the
 * tooltip is shown or hidden.
 */
#include "formula/window/ResultPreview.h"

#include <algorithm>
#include <utility>

#include "engine/EngineMessages.h"
#include "engine/ParserString.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/FormulaWindowState.h"

namespace tq {

ResultPreview::ResultPreview(FormulaWindowState& window, const WindowInput& input)
    : window_(window), input_(input) {
    CriticalSectionGuard guard(window_.GetLock());
    tree_ = std::make_unique<CFormulaTree>(&window_, kPreviewKey);
    CFormulaNode* root = tree_->CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    // Emptied first, so that the automatic result is the row's only element.
    row.DeleteAll();
    std::unique_ptr<CFormulaNode> node = tree_->CreateNode(root, NODE_TYPE_AUTO_ADVANCE, 0);
    static_cast<CAutoAdvanceFormulaNode&>(*node).CreateValueHolder();
    // Read before the move below, which leaves node null.
    nodeId_ = node->GetNodeId();
    row.Append(std::move(node));
}

ResultPreview::~ResultPreview() {
    CriticalSectionGuard guard(window_.GetLock());
    // Reset here because the member's own destruction would come after the guard has left the
    // lock.
    tree_.reset();
}

bool ResultPreview::HitTestNode(gfx::Point point) {
    // A miss clears the target too, so a later request finds nothing and hides the tooltip.
    target_ = input_.HitTestNode(point);
    return target_.has_value();
}

bool ResultPreview::Handle(const WindowMessage& message) {
    switch (message.id) {
        case WM_RESULT_TIP_REQUEST:
            OnPreviewResult();
            return true;
        case WM_RESULT_TIP_HIDDEN:
            OnCancelPreview();
            return true;
        case WM_FORMULA_RESULT:
            // Keys travel in the width of a pointer.
            if (KeyOfParam(message.wParam) != kPreviewKey)
                return false;
            OnPreviewNotice();
            return true;
        default:
            return false;
    }
}

// The options are copied again on each call, so changed settings reach the next calculation or
// layout. Without settings the node keeps the options it has.
CAutoAdvanceFormulaNode* ResultPreview::PreparedNode() {
    auto* node = static_cast<CAutoAdvanceFormulaNode*>(tree_->FindNode(nodeId_));
    if (const CSettings* settings = window_.GetSettings(); node && settings) {
        node->SetRealParams(settings->GetRealParams());
        node->SetIntegerParams(settings->GetIntegerParams());
        node->SetRationalParams(settings->GetRationalParams());
        node->SetComplexParams(settings->GetComplexParams());
    }
    return node;
}

void ResultPreview::OnPreviewResult() {
    ParserString text;
    CAutoAdvanceFormulaNode* node = nullptr;
    {
        CriticalSectionGuard guard(window_.GetLock());
        // The target is held by key and id, not by pointer: if its formula or node has gone since
        // the hover, one of these lookups gives null and node stays null.
        const CFormulaTree* formula =
            target_ ? window_.FindDocumentFormula(target_->formulaKey) : nullptr;
        const CFormulaNode* target = formula ? formula->FindNode(target_->nodeId) : nullptr;
        const CFormulaNode* parent = target ? target->GetParent() : nullptr;
        const NodeRow* row = parent ? parent->GetRows().FindRowOf(target) : nullptr;
        if (row) {
            // The selection may have ended short of what the tooltip saw.
            const std::int32_t first = row->IndexOf(target);
            // With first 2, an elementCount of 3 and a row of 4 elements, this is min(5, 3) = 3,
            // so elements 2 and 3 are taken. A negative count acts as 0 and leaves the target
            // alone.
            const std::int32_t last =
                std::min(first + std::max(target_->elementCount, 0), row->GetCount() - 1);
            for (std::int32_t i = first; i <= last; ++i)
                AppendEngineText(*row->GetAt(i), &text, &i);
            node = PreparedNode();
            // Before the expression reaches the engine, which asks where the
            // preview stands as soon as it evaluates.
            window_.SetPreviewTarget(formula->GetKey());
        }
    }
    if (!node) {
        window_.GetResultTip().Hide();
        return;
    }
    node->StartCalculation(&text);
    tree_->Relayout(RelayoutReason::Layout);
    window_.GetResultTip().Show(*tree_);
}

void ResultPreview::OnCancelPreview() {
    window_.GetEngine().RemoveExpression({kPreviewKey, nodeId_});
}

void ResultPreview::OnPreviewNotice() {
    {
        CriticalSectionGuard guard(window_.GetLock());
        // Called for the options it sets; the node itself is not needed here.
        PreparedNode();
        tree_->Relayout(RelayoutReason::Layout);
    }
    ResultTip& tip = window_.GetResultTip();
    // A result can arrive after the tooltip was hidden, and must not bring it back.
    if (tip.IsShown())
        tip.Show(*tree_);
}

}  // namespace tq
