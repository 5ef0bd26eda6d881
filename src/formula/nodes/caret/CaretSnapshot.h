#pragma once
// A caret position and selection named by formula key, node id, stop kind and
// character index, holding no pointer into nodes or stops, so that it
// survives every rebuild of a formula. Edits, undo, redo and relayouts put
// the caret back with it.

#include <cstdint>

#include "formula/nodes/LayoutUnit.h"

namespace tq {

class CFormulaNode;
class FormulaHost;
class NodeTree;

class CaretSnapshot {
public:
    // Window, key, node id and parent id from the tree and node. On an edit
    // text, before a non-placeholder becomes its index 0 and after becomes
    // its text length. The frame and remembered x are cleared; the previous
    // formula count and key stay.
    void Set(const NodeTree* tree, const CFormulaNode* node, std::int32_t selectedElements,
             std::int32_t selectedCharacters, std::int32_t kind, std::int32_t charIndex,
             std::int32_t selectedFormulas);
    // The start of the formula: before its first element, or index 0 of it
    // when that is a non-empty edit text.
    void SetToFormulaStart(const NodeTree* tree);

    // The window's document formula of the key and its nodes; null when gone.
    NodeTree* GetTree() const;
    CFormulaNode* GetNode() const;
    CFormulaNode* GetParentNode() const;

    FormulaHost* window = nullptr;
    std::int32_t formulaKey = -1;
    std::int32_t nodeId = -1;
    std::int32_t parentId = -1;  // 0 when the node has no parent
    std::int32_t selectedElements = 0;
    std::int32_t selectedCharacters = 0;
    std::int32_t selectedFormulas = 0;
    std::int32_t previousFormulaCount = -1;
    std::int32_t previousFormulaKey = -1;
    std::int32_t kind = 0;  // 0: no caret
    std::int32_t charIndex = -1;
    NodeRect elementFrame{};
    std::int32_t rememberedX = 0;
};

}  // namespace tq
