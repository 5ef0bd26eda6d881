#pragma once
// Kinds that hold their elements in one row: the collection, a plain group
// laid out left to right; the system, its elements stacked behind a tall
// curly brace; and the logarithm to a base, a name subscript followed by the
// argument. Also the logarithm's insertion at the caret.

#include <cstdint>
#include <memory>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;

class CCollectionFormulaNode : public CNodeKind<CCollectionFormulaNode> {
public:
    CCollectionFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CCollectionFormulaNode();

    NodeRow* GetElementRow() const { return rows_.GetAt(0); }
    virtual void AppendChild(std::unique_ptr<CFormulaNode> child);
    void InsertAt(std::unique_ptr<CFormulaNode> child, std::int32_t index);

    void DrawSelf(gfx::Graphics& graphics) override;
    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    // One element keeps only its own stops; more get a stop before each and
    // one after the last.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    const NodeShape& GetShape() const override;
};

class CUnificationFormulaNode : public CNodeKind<CUnificationFormulaNode, CCollectionFormulaNode> {
public:
    CUnificationFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CUnificationFormulaNode();

    void DrawSelf(gfx::Graphics& graphics) override;
    // The last element stays.
    bool DeleteChild(NodeRow* row, std::int32_t index, CaretSnapshot* snapshot) override;
    void CalcBaseline() override;
    // The brace, as tall as the stacked elements.
    void Measure(const gfx::TextMetrics& metrics) override;
    // With FullRound off the arrow keys pass through the middle element only.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
};

class CLogFormulaNode : public CNodeKind<CLogFormulaNode, CCollectionFormulaNode> {
public:
    CLogFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CLogFormulaNode();

    // Restructured elements; a missing argument gets a placeholder, an
    // argument of several elements one bracket pair.
    void Restructure(std::int32_t* index) override;
    // The name part is not deleted: without it the node is no logarithm.
    bool DeleteChild(NodeRow* row, std::int32_t index, CaretSnapshot* snapshot) override;
    bool IsLockedElement(const NodeRow& row, std::int32_t index) const override;
    // The name subscript with the node's text, locked, in its base row.
    void AddDefaultParts() override;
    // Row 0 is the base (the subscript's index), row 1 the argument.
    std::unique_ptr<CFormulaNode> InsertIntoRow(std::int32_t row,
                                                std::unique_ptr<CFormulaNode> node) override;
    std::int32_t GetChildSizeLevel(std::int32_t row) const override;
    const NodeShape& GetShape() const override;
    // The first element is a subscript on the logarithm's name.
    bool HasSoundParts() const override;
};

// The selection (in a new bracket pair) or the caret element becomes the
// argument; before or after another element the argument starts empty.
std::unique_ptr<CFormulaNode> InsertLog(FormulaCaret* caret, CFormulaNode** newNode,
                                        CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
