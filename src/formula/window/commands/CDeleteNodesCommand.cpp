#include "formula/window/commands/CDeleteNodesCommand.h"

#include <algorithm>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/SubtreeWalks.h"

namespace tq {

namespace {

// Deletes the row's element at the index through the row's owner; false
// when it is locked or cannot go.
bool DeleteAt(NodeRow& row, std::int32_t index, CaretSnapshot& after) {
    const CFormulaNode* element = row.GetAt(index);
    return element && element->IsDeletable() && row.GetOwner()->DeleteChild(&row, index, &after);
}

}  // namespace

CDeleteNodesCommand::CDeleteNodesCommand(FormulaCaret& caret, bool backward)
    : CFormulaCommand(caret), backward_(backward) {
    CFormulaNode* node = before_.GetNode();
    if (node && before_.GetParentNode())
        if (CFormulaNode* scope = node->GetDeleteScope()) {
            // Inside brackets the layout after the deletion matches the
            // brackets anew and may move closing brackets out of the ones
            // around into this one: only the whole formula, kept, puts
            // them back.
            if (IsBracketType(scope->GetType()))
                scope = scope->GetDeleteScope();
            if (scope)
                scopeId_ = scope->GetNodeId();
        }
}

CDeleteNodesCommand::~CDeleteNodesCommand() = default;

bool CDeleteNodesCommand::Execute() {
    CFormulaTree* formula = RestoreBefore();
    const CaretStop* stop = caret_.GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!formula || !node || scopeId_ == 0 || formula != caret_.GetCurrentTree())
        return false;
    const std::int32_t kind = stop->GetKind();
    if (kind == CARET_AFTER && !backward_)
        return false;
    CFormulaNode* scope = formula->FindNode(scopeId_);
    NodeRow* row = nullptr;
    const std::int32_t index = scope ? FindChildDeep(*scope, node, &row) : -1;
    if (!row || index < 0)
        return false;
    if (kind != CARET_IN_TEXT && !node->IsDeletable())
        return false;
    if (kind != CARET_IN_TEXT && !row->mayEmpty && row->GetCount() == 1)
        return false;
    if (kind == CARET_IN_TEXT && !node->IsEditable())
        return false;
    if (!row->resizable && (kind == CARET_BEFORE || kind == CARET_AFTER ||
                            (kind == CARET_IN_TEXT && stop->GetCharIndex() == 0 && backward_)))
        return false;
    const bool selected = caret_.GetSelectedCount() != 0;
    if (backward_ && ((!selected && index == 0 && kind == CARET_BEFORE) || kind == CARET_ON_GLYPH))
        return false;

    kept_ = Hidden(scope->Clone(formula));
    const CFormulaNode* parent = scope->GetParent();
    scopeParentId_ = parent ? parent->GetNodeId() : 0;
    scopeIndex_ = parent ? parent->GetRows().GetFlatIndex(scope) : -1;

    // A redo numbers what the deletion makes (a text in place of the last
    // element of a row) as the first run did, so that the commands after it
    // find it by its id again, whatever ids the formula took in between (a
    // result notice handled, or not yet).
    if (idCounter_ < 0)
        idCounter_ = formula->GetNodeIdCounter();
    else
        formula->SetNodeIdCounter(std::max(MaxNodeId(*formula->GetRoot()), idCounter_));
    CaretSnapshot after;
    const bool done = backward_ ? DeleteBackward(*node, *row, index, after)
                                : DeleteForward(*formula, *node, *row, after);
    if (!done) {
        // Whatever went before the failure comes back.
        PutBack(*formula);
        RelayoutTo(*formula, before_);
        return false;
    }
    RelayoutTo(*formula, after);
    return true;
}

bool CDeleteNodesCommand::DeleteBackward(CFormulaNode& caretNode, NodeRow& row, std::int32_t index,
                                         CaretSnapshot& after) {
    if (caret_.GetSelectedCount() != 0) {
        const std::int32_t first = caret_.GetSelectionFirst();
        const std::int32_t last = caret_.GetSelectionLast();
        for (std::int32_t i = first; i <= last; ++i)
            if (!DeleteAt(row, first, after))
                return false;
        return true;
    }
    switch (caret_.GetCurrentStop()->GetKind()) {
        case CARET_BEFORE:
            return DeleteAt(row, index - 1, after);
        case CARET_AFTER:
            return DeleteAt(row, index, after);
        case CARET_IN_TEXT:
            if (caret_.GetCurrentStop()->GetCharIndex() > 0 || caret_.GetTextSelectionCount() != 0)
                return caretNode.Dissolve(&after, true);
            return index > 0 && DeleteAt(row, index - 1, after);
        default:
            return false;
    }
}

bool CDeleteNodesCommand::DeleteForward(CFormulaTree& formula, CFormulaNode& caretNode,
                                        NodeRow& row, CaretSnapshot& after) {
    const std::int32_t kind = caret_.GetCurrentStop()->GetKind();
    if (kind == CARET_ON_GLYPH || kind == CARET_IN_TEXT)
        return caretNode.Dissolve(&after, false);
    formula.SyncNodeIdCounter();
    const std::int32_t first = caret_.GetSelectionFirst();
    const std::int32_t last = caret_.GetSelectionLast();
    if (!DeleteAt(row, first, after))
        return false;
    // The rest of the selection goes as far as it can.
    for (std::int32_t i = first + 1; i <= last; ++i)
        if (!DeleteAt(row, first, after))
            break;
    return true;
}

void CDeleteNodesCommand::Undo() {
    CFormulaTree* formula = BeforeFormula();
    if (!formula || !kept_)
        return;
    PutBack(*formula);
    RelayoutTo(*formula, before_);
}

void CDeleteNodesCommand::PutBack(CFormulaTree& formula) {
    // The caret may stand on a node that goes.
    caret_.SetCurrentStop(nullptr);
    std::unique_ptr<CFormulaNode> shown = Shown(*kept_, formula);
    CFormulaNode* parent = scopeParentId_ != 0 ? formula.FindNode(scopeParentId_) : nullptr;
    if (parent && scopeIndex_ >= 0)
        parent->GetRows().ReplaceAtFlat(scopeIndex_, std::move(shown));
    else
        formula.SetRoot(std::move(shown));
    CountAboveEveryId(formula);
}

}  // namespace tq
