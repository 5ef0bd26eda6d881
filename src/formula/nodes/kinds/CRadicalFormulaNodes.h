#pragma once
// The radical signs: the square root over one row, and the n-th root with
// its index row before the sign; the sign grows with the radicand and its
// bar runs over it. Also the insertion of either at the caret.

#include <cstdint>
#include <memory>
#include <string>

#include "formula/nodes/CFormulaNode.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;

class CSquareRootFormulaNode : public CFormulaNode {
public:
    CSquareRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CSquareRootFormulaNode();

    NodeRow* GetRadicandRow() const { return rows_.GetAt(0); }

    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    // The sign, then the radicand.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    void ToParserString(ParserString* out, std::int32_t* index) const override;
    void ToText(std::u16string* out, std::int32_t* index) const override;
    void RemoveRedundantBraces() override;
    const NodeShape& GetShape() const override;

protected:
    std::unique_ptr<CFormulaNode> NewOfSameKind() const override;

private:
    // How far the radicand's top lies below the sign's.
    std::int32_t Drop() const;

    std::u16string functionName_;
};

class CNthRootFormulaNode : public CFormulaNode {
public:
    CNthRootFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CNthRootFormulaNode();

    NodeRow* GetIndexRow() const { return rows_.GetAt(0); }
    NodeRow* GetRadicandRow() const { return rows_.GetAt(1); }

    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    // Index, the sign, radicand: always the full round.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    // Radicand first, then the index.
    void ToParserString(ParserString* out, std::int32_t* index) const override;
    void ToText(std::u16string* out, std::int32_t* index) const override;
    void PropagateSizeLevels() override;
    std::int32_t GetChildSizeLevel(std::int32_t row) const override;
    void RemoveRedundantBraces() override;
    const NodeShape& GetShape() const override;

protected:
    std::unique_ptr<CFormulaNode> NewOfSameKind() const override;

private:
    std::int32_t Drop() const;

    std::u16string functionName_;
};

// The selection or the caret element becomes the radicand; before or after
// another element an empty root goes there. The caret: see each kind.
std::unique_ptr<CFormulaNode> InsertSquareRoot(FormulaCaret* caret, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot);
std::unique_ptr<CFormulaNode> InsertNthRoot(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
