#pragma once
// The walks the formula makes through a subtree of its nodes: ids looked up,
// counted and handed out anew, a node of a type found, children's indices
// refreshed, a node's row found. The nodes know their own id and place; the formula keeps them
// unique and current.

#include <cstdint>

#include "catalogue/FormulaNodeType.h"

namespace tq {

class CFormulaNode;
class NodeRow;

// The node of that id in the subtree; null when none has it.
CFormulaNode* FindNodeById(CFormulaNode& subtree, std::int32_t nodeId);
// The first node of that type in the subtree, in pre-order; null when none is.
CFormulaNode* FindNodeOfType(CFormulaNode& subtree, FormulaNodeType type);
// The highest id in the subtree.
std::int32_t MaxNodeId(const CFormulaNode& subtree);
// The node takes `firstId` and each node below, in pre-order, the next id of
// its formula (without a formula only the node is renumbered). A caret on a
// renumbered node rebuilds its stops and stays on it.
void RenumberNodes(CFormulaNode& subtree, std::int32_t firstId);
// Every node's index in its parent, through the subtree.
void UpdateChildIndices(const CFormulaNode& subtree);
// The node's index in its row and the row, searched below the subtree;
// -1 and a null row when it is not there.
std::int32_t FindChildDeep(const CFormulaNode& subtree, const CFormulaNode* node, NodeRow** row);

}  // namespace tq
