#pragma once
// The radical signs: the square root over one row, and the n-th root with
// its index row before the sign; the sign grows with the radicand and its
// bar runs over it. Also the insertion of either at the caret.

#include <cstdint>
#include <memory>
#include <string>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;

// What both roots share: the radicand in the last row, after the index row
// of the n-th root, and the engine function called with the radicand, then
// the index.
class CRadicalFormulaNode : public CFormulaNode {
public:
    NodeRow* GetRadicandRow() const { return rows_.GetAt(radicand_); }
    // The n-th root's index row comes first.
    bool HasIndex() const { return radicand_ > 0; }
    // The engine function, called with the radicand, then the index.
    const std::u16string& GetFunctionName() const { return functionName_; }

    void CalcBaseline() override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    void RemoveRedundantBraces() override;

protected:
    // With the rows up to the radicand's and the function named by
    // `nameString`.
    CRadicalFormulaNode(NodeTree* tree, std::int32_t sizeLevel, std::int32_t radicandRow,
                        std::int32_t nameString);
    explicit CRadicalFormulaNode(std::int32_t radicandRow) : radicand_(radicandRow) {}

    // How far the radicand's top lies below the sign's.
    LayoutUnit Drop() const;

private:
    std::int32_t radicand_;
    std::u16string functionName_;
};

class CSquareRootFormulaNode : public CNodeKind<CSquareRootFormulaNode, CRadicalFormulaNode> {
public:
    CSquareRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CSquareRootFormulaNode();

    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    // The sign, then the radicand.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    const NodeShape& GetShape() const override;
};

class CNthRootFormulaNode : public CNodeKind<CNthRootFormulaNode, CRadicalFormulaNode> {
public:
    CNthRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CNthRootFormulaNode();

    NodeRow* GetIndexRow() const { return rows_.GetAt(0); }

    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    // Index, the sign, radicand: always the full round.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    void PropagateSizeLevels() override;
    std::int32_t GetChildSizeLevel(std::int32_t row) const override;
    const NodeShape& GetShape() const override;
};

// The selection or the caret element becomes the radicand; before or after
// another element an empty root goes there. The caret: see each kind.
std::unique_ptr<CFormulaNode> InsertSquareRoot(FormulaCaret* caret, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot);
std::unique_ptr<CFormulaNode> InsertNthRoot(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
