/*
 * Sets the types of the symbol and row nodes and gives the row node its layout, which has no child
 * rows to place, and its baseline.
 */
#include "formula/nodes/kinds/CSymbolFormulaNode.h"

#include "formula/nodes/caret/CaretStop.h"

namespace tq {

CSymbolFormulaNode::CSymbolFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_SYMBOL;
}

CSymbolFormulaNode::CSymbolFormulaNode() {
    type_ = NODE_TYPE_SYMBOL;
}

CRowFormulaNode::CRowFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_ROW;
}

CRowFormulaNode::CRowFormulaNode() {
    type_ = NODE_TYPE_ROW;
}

void CRowFormulaNode::CalcBaseline() {
    // Reads the box that Measure sets, so it must run after it; height 20 gives 10.
    baseline_ = own_.Height() / 2;
}

void CRowFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    if (before)
        before->SetNext(after);
    if (after)
        after->SetPrev(before);
}

void CRowFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    Measure(metrics);
    UpdateBounds();
}

}  // namespace tq
