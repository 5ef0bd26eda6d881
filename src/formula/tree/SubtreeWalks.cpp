/*
 * Searches and updates a node together with everything below it. Lookups by id or type, the
 * highest id and the refresh of child indices hand a small function to the shared walks.
 * Renumbering and the deep child search recurse by themselves, since they need control over the
 * order or the row.
 */
#include "formula/tree/SubtreeWalks.h"

#include <algorithm>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/NodeWalk.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"

namespace tq {

CFormulaNode* FindNodeById(CFormulaNode& subtree, std::int32_t nodeId) {
    return FindInSubtree(subtree,
                         [nodeId](const CFormulaNode& node) { return node.GetNodeId() == nodeId; });
}

CFormulaNode* FindNodeOfType(CFormulaNode& subtree, FormulaNodeType type) {
    return FindInSubtree(subtree,
                         [type](const CFormulaNode& node) { return node.GetType() == type; });
}

std::int32_t MaxNodeId(const CFormulaNode& subtree) {
    std::int32_t max = subtree.GetNodeId();
    ForEachInSubtree(subtree,
                     [&](const CFormulaNode& node) { max = std::max(max, node.GetNodeId()); });
    return max;
}

// Numbers a node before its children, and a child's whole subtree before the next sibling. With
// firstId 10 and a counter giving 11, 12, 13, a first child gets 11, its leaf 12 and the second
// child 13.
void RenumberNodes(CFormulaNode& subtree, std::int32_t firstId) {
    FormulaCaret* caret = subtree.GetCaret();
    CaretSnapshot snapshot;
    const bool caretHere =
        caret && caret->GetCurrentStop() && caret->GetCurrentStop()->GetNode() == &subtree;
    if (caretHere)
        caret->TakeSnapshot(snapshot);
    subtree.SetNodeId(firstId);
    // Without a tree there is no counter to number the children from.
    NodeTree* tree = subtree.GetTree();
    if (tree)
        for (const auto& row : subtree.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                RenumberNodes(*row->GetAt(i), tree->NextNodeId());
    // The snapshot was taken under the old id, so it must get the new one before the stops are
    // rebuilt from it.
    if (caretHere && tree && tree->GetRoot()) {
        snapshot.nodeId = subtree.GetNodeId();
        caret->RebuildStops(*tree->GetRoot(), snapshot);
    }
}

void UpdateChildIndices(const CFormulaNode& subtree) {
    ForEachInSubtree(subtree,
                     [](const CFormulaNode& node) { node.GetRows().UpdateChildIndices(); });
}

// Looks below the subtree's top node, never at that node itself. Its own rows come first, then
// each child's subtree to the bottom.
std::int32_t FindChildDeep(const CFormulaNode& subtree, const CFormulaNode* node, NodeRow** row) {
    const std::int32_t index = subtree.GetRows().IndexOf(node, row);
    if (index >= 0)
        return index;
    for (const auto& candidate : subtree.GetRows())
        for (std::int32_t i = 0; i < candidate->GetCount(); ++i) {
            const std::int32_t found = FindChildDeep(*candidate->GetAt(i), node, row);
            if (found >= 0)
                return found;
        }
    if (row)
        *row = nullptr;
    return -1;
}

}  // namespace tq
