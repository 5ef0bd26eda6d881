#pragma once
// The fraction: a numerator row over a bar over a denominator row, centred
// on each other; and its insertion at the caret.

#include <cstdint>
#include <memory>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CDivisionFormulaNode : public CNodeKind<CDivisionFormulaNode> {
public:
    CDivisionFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CDivisionFormulaNode();

    NodeRow* GetNumerator() const { return rows_.GetAt(0); }
    NodeRow* GetDenominator() const { return rows_.GetAt(1); }

    void DrawSelf(gfx::Graphics& graphics) override;
    // Numerator, then denominator into the parent row; the caret before the
    // first former denominator element.
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    // The bar: a tenth of a blank's height.
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    // With FullRound off the denominator hangs beside the chain.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    void RemoveRedundantBraces() override;
    const NodeShape& GetShape() const override;
};

class CaretSnapshot;
class FormulaCaret;

// The selection or the caret element becomes the numerator and the caret
// goes to the empty denominator; before an element both rows start empty
// and the caret goes to the numerator.
std::unique_ptr<CFormulaNode> InsertDivision(FormulaCaret* caret, CFormulaNode** newNode,
                                             CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
