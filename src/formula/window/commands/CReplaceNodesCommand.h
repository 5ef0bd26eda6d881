#pragma once
// The command of every edit inside a formula: the edit's rebuilt clone of a
// node goes in for the live node of its id. A hidden copy of the clone
// serves every redo; a hidden copy of what it replaced serves undo, the
// whole formula's root when the clone's replace scope is the root (an edit
// inside brackets may change the formula's bracketing beyond the node).

#include <cstdint>
#include <memory>

#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/window/commands/CFormulaCommand.h"

namespace tq {

class CFormulaNode;
class CFormulaTree;
class FormulaCaret;

class CReplaceNodesCommand final : public CFormulaCommand {
public:
    // `after` is where the caret goes once the clone is in; where it stands
    // now is where every Execute starts and every Undo ends.
    CReplaceNodesCommand(FormulaCaret& caret, CFormulaNode& oldParent,
                         std::unique_ptr<CFormulaNode> newParent, const CaretSnapshot& after);
    ~CReplaceNodesCommand() override;

    // Refused, before anything changes, when the caret has no node in a
    // row, its node is not editable, its row is of fixed length and the
    // clone would change that length, or the node to replace is gone.
    bool Execute() override;
    void Undo() override;

private:
    // The caret's formula after the caret went back to where the command
    // began; null when the command must refuse.
    CFormulaTree* RefusedOrFormula();
    // Puts the replacement in for the live node of the scope's id and
    // returns what stood there (nothing for the root, which goes).
    std::unique_ptr<CFormulaNode> Swap(CFormulaTree& formula,
                                       std::unique_ptr<CFormulaNode> replacement);
    CaretSnapshot after_;
    std::int32_t scopeId_;
    bool wholeFormula_;
    // The edit's clone until the first Execute puts it in.
    std::unique_ptr<CFormulaNode> edited_;
    // Hidden copies of what was replaced (the node, or the whole formula's
    // root) and of what replaced it.
    std::unique_ptr<CFormulaNode> keptBefore_;
    std::unique_ptr<CFormulaNode> keptAfter_;
    // The formula's node id counter when the first Execute laid it out.
    std::int32_t layoutCounter_ = 0;
};

}  // namespace tq
