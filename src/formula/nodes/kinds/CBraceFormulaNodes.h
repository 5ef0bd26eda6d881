#pragma once
// Brackets, typed one at a time like characters and matched anew at every
// layout: an open bracket holds what it encloses (up to and including its
// close bracket, or the rest of its row), an unmatched close bracket holds
// what stands before it. Also the insertion of either at the caret.

#include <cstdint>
#include <memory>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;

// What the two bracket kinds share: the round or square glyph, the row they
// hold, the texts they give and the scope of commands on them.
class CBraceFormulaNode : public CFormulaNode {
public:
    void DrawSelf(gfx::Graphics& graphics) override;
    // Puts the content in the bracket's place; the caret keeps to the
    // bracket's side of it.
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    // A bracket may re-nest its whole row: commands keep the whole formula.
    CFormulaNode* GetReplaceScope() override;
    CFormulaNode* GetDeleteScope() override;
    const NodeShape& GetShape() const override;
    // What a bracket holds stands at its size: a layout re-nests brackets,
    // and content at another size would move by the difference whenever a
    // script row gives the new outer bracket its size.
    void PropagateSizeLevels() override;
    // Gives what the bracket holds its size, as its restructure would, for
    // a new pair around a row its owner has just restructured.
    void TakeInSizes();

    std::int32_t GetSquare() const { return square_; }
    void SetSquare(std::int32_t square) { square_ = square ? 1 : 0; }

protected:
    CBraceFormulaNode(NodeTree* tree, std::int32_t sizeLevel, FormulaNodeType type);
    explicit CBraceFormulaNode(FormulaNodeType type);

    // Measures and arranges each element of the row and sets its baseline.
    static void ArrangeElements(NodeRow& row, const gfx::TextMetrics& metrics);

    std::int32_t square_ = 0;
};

class COpenBraceFormulaNode : public CNodeKind<COpenBraceFormulaNode, CBraceFormulaNode> {
public:
    COpenBraceFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    COpenBraceFormulaNode();

    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    // Takes the elements after it up to its close bracket, or the rest of
    // its row; inner brackets take theirs first.
    void Restructure(std::int32_t* index) override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;

    // Its row ends with its close bracket.
    bool IsClosed() const;

private:
    // The largest baseline and the tallest subtree height of the row.
    void RowMetrics(LayoutUnit* baseline, LayoutUnit* tallest) const;
};

class CCloseBraceFormulaNode : public CNodeKind<CCloseBraceFormulaNode, CBraceFormulaNode> {
public:
    CCloseBraceFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CCloseBraceFormulaNode();

    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    // Matched inside an open bracket; otherwise takes everything before it.
    void Restructure(std::int32_t* index) override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;

    // Its parent is an open bracket.
    bool IsMatched() const;
};

// Insert a bracket at the caret; a text is split at the caret's character.
// Nothing is built (and nothing returned) on a glyph, at the root or for a
// stop they do not handle.
std::unique_ptr<CFormulaNode> InsertOpenBrace(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot);
std::unique_ptr<CFormulaNode> InsertCloseBrace(FormulaCaret* caret, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
