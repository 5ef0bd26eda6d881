#pragma once
// The binary operators plus, minus and multiplication and the argument
// separator comma: one-character leaves between their operands, drawn as
// glyphs, without caret stops, giving their character to the engine text;
// and their insertion at the caret.

#include <cstdint>
#include <memory>

#include "formula/nodes/CNodeKind.h"
#include "formula/nodes/kinds/CSymbolFormulaNode.h"

namespace tq {

class CPlusFormulaNode : public CNodeKind<CPlusFormulaNode, CRowFormulaNode> {
public:
    CPlusFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CPlusFormulaNode();
    void DrawSelf(gfx::Graphics& graphics) override;
};

class CMinusFormulaNode : public CNodeKind<CMinusFormulaNode, CRowFormulaNode> {
public:
    CMinusFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CMinusFormulaNode();
    void DrawSelf(gfx::Graphics& graphics) override;
};

class CMultiplicationFormulaNode : public CNodeKind<CMultiplicationFormulaNode, CRowFormulaNode> {
public:
    CMultiplicationFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CMultiplicationFormulaNode();
    void DrawSelf(gfx::Graphics& graphics) override;
};

class CCommaFormulaNode : public CNodeKind<CCommaFormulaNode, CRowFormulaNode> {
public:
    CCommaFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CCommaFormulaNode();
    // The tail hangs below the node's box.
    void DrawSelf(gfx::Graphics& graphics) override;
};

class CaretSnapshot;
class FormulaCaret;

// Inserts an operator of type 2, 3, 4 or 39 at the caret: after a whole text
// (before it at its start), before the caret element, or after a selection
// that it wraps in a new bracket pair. Nothing on a glyph or at the root.
std::unique_ptr<CFormulaNode> InsertOperator(FormulaNodeType type, FormulaCaret* caret,
                                             CFormulaNode** newNode, CFormulaNode** oldParent,
                                             CaretSnapshot* snapshot);

}  // namespace tq
