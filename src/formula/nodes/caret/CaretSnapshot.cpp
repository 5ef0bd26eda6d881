/*
 * Records where the caret stands as ids and numbers, and resolves them again on demand. Filling a
 * snapshot copies the host, formula key and node ids out of the live tree; the getters go back
 * from host to tree by key and from tree to node by id. A rebuilt formula is therefore found as it
 * is now, not through a stale pointer.
 */
#include "formula/nodes/caret/CaretSnapshot.h"

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretStop.h"

namespace tq {

namespace {

bool IsTextLeaf(const CFormulaNode& node) {
    return node.GetType() == NODE_TYPE_EDIT_STRING || node.GetType() == NODE_TYPE_TEXT_STRING;
}

}  // namespace

void CaretSnapshot::Set(const NodeTree* tree, const CFormulaNode* node,
                        std::int32_t selectedElementCount, std::int32_t selectedCharacterCount,
                        std::int32_t stopKind, std::int32_t stopCharIndex,
                        std::int32_t selectedFormulaCount) {
    window = tree ? tree->GetHost() : nullptr;
    formulaKey = tree ? tree->GetKey() : -1;
    // Stops at the two ends of a text are named by character index, matching the caret chain, from
    // which UnlinkTextEnds takes the before and after stops. With a text of length 3, after
    // becomes index 3 and before becomes index 0. An empty placeholder keeps its before stop.
    if (node && IsTextLeaf(*node)) {
        if (stopKind == CARET_BEFORE && !node->IsEmptyPlaceholder()) {
            stopKind = CARET_IN_TEXT;
            stopCharIndex = 0;
        } else if (stopKind == CARET_AFTER) {
            stopKind = CARET_IN_TEXT;
            stopCharIndex = node->GetTextLength();
        }
    }
    nodeId = node ? node->GetNodeId() : -1;
    parentId = node && node->GetParent() ? node->GetParent()->GetNodeId() : 0;
    selectedElements = selectedElementCount;
    selectedCharacters = selectedCharacterCount;
    selectedFormulas = selectedFormulaCount;
    kind = stopKind;
    charIndex = stopCharIndex;
    elementFrame = {};
    rememberedX = 0;
}

// A formula without a root, row or first element still records host and key, with node id -1 and
// kind before.
void CaretSnapshot::SetToFormulaStart(const NodeTree* tree) {
    const CFormulaNode* root = tree ? tree->GetRoot() : nullptr;
    const NodeRow* row = root ? root->GetRows().GetAt(0) : nullptr;
    const CFormulaNode* first = row ? row->GetAt(0) : nullptr;
    window = tree ? tree->GetHost() : nullptr;
    formulaKey = tree ? tree->GetKey() : -1;
    if (first && IsTextLeaf(*first) && !first->IsEmptyPlaceholder()) {
        kind = CARET_IN_TEXT;
        charIndex = 0;
    } else {
        kind = CARET_BEFORE;
        charIndex = -1;
    }
    nodeId = first ? first->GetNodeId() : -1;
    parentId = first && first->GetParent() ? first->GetParent()->GetNodeId() : 0;
    selectedElements = selectedCharacters = selectedFormulas = 0;
    elementFrame = {};
    rememberedX = 0;
}

NodeTree* CaretSnapshot::GetTree() const {
    return window ? window->FindFormula(formulaKey) : nullptr;
}

CFormulaNode* CaretSnapshot::GetNode() const {
    NodeTree* tree = GetTree();
    return tree ? tree->FindNode(nodeId) : nullptr;
}

CFormulaNode* CaretSnapshot::GetParentNode() const {
    NodeTree* tree = GetTree();
    return tree ? tree->FindNode(parentId) : nullptr;
}

}  // namespace tq
