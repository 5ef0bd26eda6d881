/*
 * Captures the caret once, when a command is constructed, and supplies the steps commands share
 * around a change: returning the caret to that snapshot, laying a formula out again, and making
 * hidden or shown copies of nodes and formulas. As the snapshot is not retaken, an undo and a redo
 * start from the same place as the first run.
 */
#include "formula/window/commands/CFormulaCommand.h"

#include <algorithm>
#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/SubtreeWalks.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

RelayoutReason EditReason(const CFormulaTree& formula) {
    const CSettings* settings = formula.GetSettings();
    // A formula without settings is laid out but not calculated, as if automatic calculation were
    // off.
    return settings && settings->AutoCalc ? RelayoutReason::Calculate : RelayoutReason::Layout;
}

}  // namespace

CFormulaCommand::CFormulaCommand(FormulaCaret& caret) : caret_(caret) {
    caret_.TakeSnapshot(before_);
}

CFormulaTree* CFormulaCommand::RestoreBefore() {
    caret_.RestoreSnapshot(before_);
    return BeforeFormula();
}

CFormulaTree* CFormulaCommand::BeforeFormula() const {
    return dynamic_cast<CFormulaTree*>(before_.GetTree());
}

void CFormulaCommand::RelayoutTo(CFormulaTree& formula, CaretSnapshot snapshot) {
    caret_.SetCurrentStop(nullptr);
    formula.RelayoutToSnapshot(snapshot, EditReason(formula));
}

void CFormulaCommand::Relayout(CFormulaTree& formula) {
    formula.Relayout(EditReason(formula));
}

std::unique_ptr<CFormulaNode> CFormulaCommand::Hidden(std::unique_ptr<CFormulaNode> copy) {
    copy->SetVisible(0);
    return copy;
}

std::unique_ptr<CFormulaTree> CFormulaCommand::Hidden(std::unique_ptr<CFormulaTree> copy) {
    copy->SetVisible(0);
    return copy;
}

void CFormulaCommand::CountAboveEveryId(CFormulaTree& formula) {
    // The maximum keeps the counter from falling: at 12 it stays 12 when the largest id is 9, and
    // becomes 15 when that id is 15.
    if (formula.GetRoot())
        formula.SetNodeIdCounter(
            std::max(formula.GetNodeIdCounter(), MaxNodeId(*formula.GetRoot())));
}

std::unique_ptr<CFormulaNode> CFormulaCommand::Shown(const CFormulaNode& kept,
                                                     CFormulaTree& formula) {
    std::unique_ptr<CFormulaNode> shown = kept.Clone(&formula);
    shown->SetVisible(1);
    return shown;
}

}  // namespace tq
