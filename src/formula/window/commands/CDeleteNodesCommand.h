#pragma once
// The command of the delete keys and of cut inside a formula: deletes at the
// caret, backward or forward, the selected elements, a character, the
// element beside the caret, or dissolves a structure. Works on the live
// formula and keeps a hidden copy of the delete scope as it was, which undo
// (and a deletion failing part-way) puts back.

#include <cstdint>
#include <memory>

#include "formula/window/commands/CFormulaCommand.h"

namespace tq {

class CFormulaNode;
class CFormulaTree;
class NodeRow;

class CDeleteNodesCommand final : public CFormulaCommand {
public:
    CDeleteNodesCommand(FormulaCaret& caret, bool backward);
    ~CDeleteNodesCommand() override;

    // False, with the formula as it was, when there is nothing to delete
    // that way or what would go may not.
    bool Execute() override;
    void Undo() override;

private:
    bool DeleteBackward(CFormulaNode& caretNode, NodeRow& row, std::int32_t index,
                        CaretSnapshot& after);
    bool DeleteForward(CFormulaTree& formula, CFormulaNode& caretNode, NodeRow& row,
                       CaretSnapshot& after);
    // The kept scope shown again in place of the live one.
    void PutBack(CFormulaTree& formula);

    bool backward_;
    // The id of what the command keeps: the delete scope, or the whole
    // formula's root when that scope is a bracket; 0 when the caret node
    // had no parent.
    std::int32_t scopeId_ = 0;
    // Where the scope stood: its parent's id (0 for the root) and its index
    // over all the parent's rows.
    std::int32_t scopeParentId_ = 0;
    std::int32_t scopeIndex_ = -1;
    // The formula's node id counter when the first Execute deleted; -1
    // before.
    std::int32_t idCounter_ = -1;
    std::unique_ptr<CFormulaNode> kept_;
};

}  // namespace tq
