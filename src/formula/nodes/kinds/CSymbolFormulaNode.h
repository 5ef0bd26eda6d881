#pragma once
// A node with a text and nothing else: the base of the operator leaf and of
// the equation and definition kinds.

#include <cstdint>
#include <memory>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CSymbolFormulaNode : public CNodeKind<CSymbolFormulaNode> {
public:
    CSymbolFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CSymbolFormulaNode();
};

// The operator leaf: its box comes from its text, it has no caret stop of
// its own, and the operator kinds derive from it.
class CRowFormulaNode : public CNodeKind<CRowFormulaNode, CSymbolFormulaNode> {
public:
    CRowFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CRowFormulaNode();

    void CalcBaseline() override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
};

}  // namespace tq
