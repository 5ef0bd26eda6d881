#include "formula/window/commands/CReplaceNodesCommand.h"

#include <algorithm>
#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/SubtreeWalks.h"

namespace tq {

CReplaceNodesCommand::CReplaceNodesCommand(FormulaCaret& caret, CFormulaNode& oldParent,
                                           std::unique_ptr<CFormulaNode> newParent,
                                           const CaretSnapshot& after)
    : CFormulaCommand(caret),
      after_(after),
      scopeId_(oldParent.GetNodeId()),
      edited_(std::move(newParent)) {
    const CFormulaNode* scope = edited_->GetReplaceScope();
    const NodeTree* formula = oldParent.GetTree();
    wholeFormula_ = !scope || scope == edited_.get() || scope->GetType() == NODE_TYPE_ROOT ||
                    (formula && &oldParent == formula->GetRoot());
}

CReplaceNodesCommand::~CReplaceNodesCommand() = default;

bool CReplaceNodesCommand::Execute() {
    CFormulaTree* formula = RefusedOrFormula();
    if (!formula)
        return false;
    if (edited_) {
        keptAfter_ = Hidden(edited_->Clone(formula));
        if (wholeFormula_)
            keptBefore_ = Hidden(formula->GetRoot()->Clone(formula));
        std::unique_ptr<CFormulaNode> replaced = Swap(*formula, std::move(edited_));
        // A copy is kept: what was replaced goes, and with it every result
        // and definition of it the formula no longer shows leaves the engine.
        if (!wholeFormula_ && replaced)
            keptBefore_ = Hidden(replaced->Clone(formula));
        replaced.reset();
        formula->GetRoot()->SetVisible(1);
        layoutCounter_ = formula->GetNodeIdCounter();
    } else {
        // Again from the formula as it was before the first run, laid out
        // with the same counter, so that what the layout adds (brackets)
        // takes the ids the commands after this one know.
        Swap(*formula, Shown(*keptAfter_, *formula));
        formula->SetNodeIdCounter(std::max(MaxNodeId(*formula->GetRoot()), layoutCounter_));
    }
    RelayoutTo(*formula, after_);
    return true;
}

void CReplaceNodesCommand::Undo() {
    CFormulaTree* formula = BeforeFormula();
    if (!formula)
        return;
    if (wholeFormula_)
        formula->SetRoot(Shown(*keptBefore_, *formula));
    else
        Swap(*formula, Shown(*keptBefore_, *formula));
    CountAboveEveryId(*formula);
    RelayoutTo(*formula, before_);
}

CFormulaTree* CReplaceNodesCommand::RefusedOrFormula() {
    caret_.RestoreSnapshot(before_);
    const CaretStop* stop = caret_.GetCurrentStop();
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node || !node->GetParent() || !node->IsEditable())
        return nullptr;
    const NodeRow* row = node->GetParent()->GetRows().FindRowOf(node);
    if (row && !row->resizable) {
        // The node stays in its own row, which keeps its length: a structure
        // put round the node would keep the length and take the row's part.
        const CFormulaNode& replacement = edited_ ? *edited_ : *keptAfter_;
        NodeRow* replacementRow = nullptr;
        replacement.GetRows().IndexOfId(node->GetNodeId(), &replacementRow);
        if (!replacementRow || replacementRow->GetCount() != row->GetCount() ||
            !replacementRow->GetOwner() ||
            replacementRow->GetOwner()->GetNodeId() != node->GetParent()->GetNodeId())
            return nullptr;
    }
    auto* formula = dynamic_cast<CFormulaTree*>(node->GetTree());
    return formula && formula->FindNode(scopeId_) ? formula : nullptr;
}

std::unique_ptr<CFormulaNode> CReplaceNodesCommand::Swap(
    CFormulaTree& formula, std::unique_ptr<CFormulaNode> replacement) {
    CFormulaNode* live = formula.FindNode(scopeId_);
    if (live == formula.GetRoot()) {
        // Only ever the whole formula, kept already.
        formula.SetRoot(std::move(replacement));
        return nullptr;
    }
    NodeRow* row = live->GetParent()->GetRows().FindRowOf(live);
    const std::int32_t index = row->IndexOf(live);
    std::unique_ptr<CFormulaNode> old = row->RemoveAt(index);
    row->InsertAt(std::move(replacement), index);
    return old;
}

}  // namespace tq
