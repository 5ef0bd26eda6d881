#pragma once
// The calculus structures: the definite integral (a tall sign with its limits
// at foot and head, the integrand and a locked differential "d" with its
// variable) and the derivative (a locked fraction "d" over "d" and the
// variable, followed by the expression). Each exports a call of its engine
// function with the variable first. Also the insertion of either at the caret.

#include <cstdint>
#include <memory>
#include <string>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;
class TextSink;

class CIntegralFormulaNode : public CNodeKind<CIntegralFormulaNode> {
public:
    CIntegralFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CIntegralFormulaNode();

    NodeRow* GetLowerRow() const { return rows_.GetAt(0); }
    NodeRow* GetUpperRow() const { return rows_.GetAt(1); }
    NodeRow* GetIntegrandRow() const { return rows_.GetAt(2); }
    // The fixed text, then the variable; its element count is fixed.
    NodeRow* GetDifferentialRow() const { return rows_.GetAt(3); }
    const std::u16string& GetFixedText() const { return fixedText_; }
    // The kind's one text into either sink: a call of its function.
    void WriteText(TextSink& sink) const;

    void DrawSelf(gfx::Graphics& graphics) override;
    // Limits, then integrand into the parent row; the differential goes.
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    // The sign: two thirds of the integrand and half of each limit high.
    void Measure(const gfx::TextMetrics& metrics) override;
    // Empty rows get placeholders and a lost variable comes back.
    void Restructure(std::int32_t* index) override;
    // With FullRound off the limits hang beside the chain.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Calculate() override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    // The fixed text and an empty variable, when the differential row has
    // neither.
    void AddDefaultParts() override;
    // Rows 0 to 3: lower limit, upper limit, integrand, variable.
    std::unique_ptr<CFormulaNode> InsertIntoRow(std::int32_t row,
                                                std::unique_ptr<CFormulaNode> node) override;
    void PropagateSizeLevels() override;
    std::int32_t GetChildSizeLevel(std::int32_t row) const override;
    void RemoveRedundantBraces() override;
    void ResetEditFlags() override;
    const NodeShape& GetShape() const override;
    bool HasSoundParts() const override;

private:
    std::u16string fixedText_;
};

class CDifferencialFormulaNode : public CNodeKind<CDifferencialFormulaNode> {
public:
    CDifferencialFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CDifferencialFormulaNode();

    // One fraction: the fixed text over the fixed text and the variable.
    NodeRow* GetOperatorRow() const { return rows_.GetAt(0); }
    NodeRow* GetExpressionRow() const { return rows_.GetAt(1); }
    // The fraction's denominator; null while the operator row has none.
    NodeRow* GetDenominator() const;
    const std::u16string& GetFixedText() const { return fixedText_; }
    // The kind's one text into either sink: a call of its function.
    void WriteText(TextSink& sink) const;

    // The fraction draws the operator.
    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    // The operator's box, its baseline on the expression's.
    void Measure(const gfx::TextMetrics& metrics) override;
    // An expression of several elements goes into brackets; lost fixed
    // parts and a lost variable come back.
    void Restructure(std::int32_t* index) override;
    // The glyph, the variable, then the expression.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    // The fraction with its fixed texts and an empty variable, when the
    // operator row has none.
    void AddDefaultParts() override;
    // Rows 0 and 1: variable, expression.
    std::unique_ptr<CFormulaNode> InsertIntoRow(std::int32_t row,
                                                std::unique_ptr<CFormulaNode> node) override;
    void ResetEditFlags() override;
    const NodeShape& GetShape() const override;
    bool HasSoundParts() const override;

private:
    void ArrangeOperator(const gfx::TextMetrics& metrics);

    std::u16string fixedText_;
};

// The selection, or the caret element when the caret is before it or inside
// its text, becomes the integrand; after an element an integral with an
// empty integrand ends the row.
std::unique_ptr<CFormulaNode> InsertIntegral(FormulaCaret* caret, CFormulaNode** newNode,
                                             CFormulaNode** oldParent, CaretSnapshot* snapshot);
// The selection, a text or an empty placeholder becomes the expression;
// before or after any other element an empty derivative goes there.
std::unique_ptr<CFormulaNode> InsertDifferential(FormulaCaret* caret, CFormulaNode** newNode,
                                                 CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
