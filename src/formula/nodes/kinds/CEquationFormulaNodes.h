#pragma once
// The equation: a left side, the sign "=" and the results list, whose
// elements are the results the engine computes for the left side, one per
// number type asked for. The equation hands its left side's engine text to
// every result, adds a result or changes one's type as one undoable edit,
// and is made by InsertEquation from the formula or the part at the caret.

#include <cstdint>
#include <memory>

#include "engine/ParserString.h"
#include "formula/nodes/CNodeKind.h"
#include "formula/nodes/kinds/CCollectionFormulaNodes.h"
#include "formula/nodes/kinds/CSymbolFormulaNode.h"

namespace tq {

class CNumberTypeFormulaNode;
class CaretSnapshot;
class FormulaCaret;

// The results of an equation, stacked behind a brace when there are several.
class CResultsUnificationFormulaNode final
    : public CNodeKind<CResultsUnificationFormulaNode, CUnificationFormulaNode> {
public:
    CResultsUnificationFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CResultsUnificationFormulaNode();

    // Each result submits its expression for the same text.
    void StartCalculation(const ParserString* text);
    // The list and everything in it closed to typing and deleting; each
    // result may still be deleted on its own.
    void SetResultEditFlags();
    // A new result of that ResultType, with its value holder, appended.
    CNumberTypeFormulaNode* AppendNumberNode(std::int32_t resultType);
    CNumberTypeFormulaNode* GetResultAt(std::int32_t index) const;

    // No brace for a single result.
    void DrawSelf(gfx::Graphics& graphics) override;
    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    void ResetEditFlags() override;
    // At least one result, and nothing but results.
    const NodeShape& GetShape() const override;
};

class CEquationFormulaNode final : public CNodeKind<CEquationFormulaNode, CSymbolFormulaNode> {
public:
    CEquationFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CEquationFormulaNode();

    NodeRow* GetLeftRow() const { return rows_.GetAt(0); }
    NodeRow* GetResultsRow() const { return rows_.GetAt(1); }
    // The results list; null before the first restructuring supplies one.
    CResultsUnificationFormulaNode* GetResultsList() const;
    CNumberTypeFormulaNode* GetResult(std::int32_t index) const;

    bool IsCalculating() const { return calculating_; }
    // Set while the engine evaluates an expression below: a frame is drawn.
    void SetCalculating(bool calculating);

    // Submits the result at that index alone.
    void RecalculateResultAt(std::int32_t index);
    // The result that is or holds the node; nothing when none does.
    void RecalculateResult(const CFormulaNode* node);
    // Each one undoable edit that submits the new result whatever automatic
    // calculation says; false when the edit was refused.
    bool AddResult(std::int32_t resultType);
    bool ChangeResultType(const CFormulaNode* result, std::int32_t resultType);

    // Same key, kind, text, level and left side; the results do not count.
    bool IsEqual(const CFormulaNode* other) const override;
    // Also the frame while the engine works.
    void Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background) override;
    void DrawSelf(gfx::Graphics& graphics) override;
    // Deleting "=": the left side stays in place, the results go.
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    // Brackets where the equation shares its row or the left side is one
    // definition or equation; a results list with one result where the
    // results row holds anything else.
    void Restructure(std::int32_t* index) override;
    // The left side, the sign, then through the results.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Calculate() override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    const NodeShape& GetShape() const override;

private:
    // The left side's engine text, after calculating what it holds.
    ParserString PrepareLeftText();
    // Swaps in a clone of this equation whose results list is `list`, the
    // caret put by `snapshot`, and submits the result at `index`.
    bool ReplaceResults(std::unique_ptr<CFormulaNode> list, const CaretSnapshot& snapshot,
                        std::int32_t index);

    bool calculating_ = false;
};

// The first result of a new equation: automatic with AutoAdvance on, else the
// first enabled type of the settings' order (Complex when none is enabled).
std::int32_t FirstResultType(const CFormulaNode& node);

// Makes an equation of the whole formula (`wholeFormula`) or of the part at
// the caret: a selection (then in brackets), the elements before the caret,
// or the text at the caret. Null on a structure's glyph or at a node without
// a parent.
std::unique_ptr<CFormulaNode> InsertEquation(FormulaCaret* caret, CFormulaNode** newNode,
                                             CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                             bool wholeFormula);

}  // namespace tq
