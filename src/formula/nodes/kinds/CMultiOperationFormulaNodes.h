#pragma once
// The big operators: a sum (capital sigma) and a product (capital pi) of a
// body over a running variable. The lower limit holds the variable and its
// start value as one locked assignment, the upper limit stands above the
// sign and the body to its right; the engine gets one function call. Also
// the insertion of either at the caret.

#include <cstdint>
#include <memory>
#include <string>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CAssignmentFormulaNode;
class CaretSnapshot;
class FormulaCaret;

class CMultiOperationFormulaNode : public CFormulaNode {
public:
    NodeRow* GetLowerLimitRow() const { return rows_.GetAt(0); }
    NodeRow* GetUpperLimitRow() const { return rows_.GetAt(1); }
    NodeRow* GetBodyRow() const { return rows_.GetAt(2); }
    // The assignment of the lower limit; null while the row lacks it.
    CAssignmentFormulaNode* GetLowerLimit() const;

    // The sign: a capital sigma for the sum, a capital pi for the product.
    void DrawSelf(gfx::Graphics& graphics) override;
    // The limits and the assignment go before the body, at the parent's level.
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    // The sign's centre line.
    void CalcBaseline() override;
    // A square sign, 7/6 of the wider limit.
    void Measure(const gfx::TextMetrics& metrics) override;
    // A body of several elements goes into one bracket pair.
    void Restructure(std::int32_t* index) override;
    // With FullRound on: upper limit, sign, lower limit, body; off: sign and
    // body, the limits beside the chain.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    // The body only: the limits reach the engine inside the call.
    void Calculate() override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    void AddDefaultParts() override;
    std::unique_ptr<CFormulaNode> InsertIntoRow(std::int32_t argument,
                                                std::unique_ptr<CFormulaNode> node) override;
    void PropagateSizeLevels() override;
    std::int32_t GetChildSizeLevel(std::int32_t argument) const override;
    void RemoveRedundantBraces() override;
    void ResetEditFlags() override;
    const NodeShape& GetShape() const override;
    // The lower limit is one assignment that cannot be deleted.
    bool HasSoundParts() const override;

protected:
    CMultiOperationFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CMultiOperationFormulaNode() = default;
};

class CSumFormulaNode final : public CNodeKind<CSumFormulaNode, CMultiOperationFormulaNode> {
public:
    CSumFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CSumFormulaNode();
};

class CProductFormulaNode final
    : public CNodeKind<CProductFormulaNode, CMultiOperationFormulaNode> {
public:
    CProductFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CProductFormulaNode();
};

// The selection, or the caret element when the caret is before it or in its
// text, becomes the body; after an element the structure ends the row with
// an empty body that takes the caret. The limits start empty.
std::unique_ptr<CFormulaNode> InsertSum(FormulaCaret* caret, CFormulaNode** newNode,
                                        CFormulaNode** oldParent, CaretSnapshot* snapshot);
std::unique_ptr<CFormulaNode> InsertProduct(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
