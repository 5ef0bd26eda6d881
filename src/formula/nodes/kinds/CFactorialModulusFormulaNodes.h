#pragma once
// Two one-argument structures: the factorial draws an exclamation mark after
// its argument, the modulus a bar on either side of it; each exports a call
// of its engine function. Also the insertion of either at the caret.

#include <cstdint>
#include <memory>
#include <string>

#include "formula/nodes/CNodeKind.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;
class TextSink;

class CFactorialFormulaNode : public CNodeKind<CFactorialFormulaNode> {
public:
    CFactorialFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CFactorialFormulaNode();

    NodeRow* GetArgumentRow() const { return rows_.GetAt(0); }
    // The kind's one text into either sink: a call of its function.
    void WriteText(TextSink& sink) const;

    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    // A narrow box as high as the argument.
    void Measure(const gfx::TextMetrics& metrics) override;
    // An argument of several elements goes into brackets.
    void Restructure(std::int32_t* index) override;
    // The argument, then the mark.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    const NodeShape& GetShape() const override;
};

class CModulusFormulaNode : public CNodeKind<CModulusFormulaNode> {
public:
    CModulusFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CModulusFormulaNode();

    NodeRow* GetArgumentRow() const { return rows_.GetAt(0); }
    // Layout coordinates, like the own rectangle (the left bar).
    const LayoutBox& GetRightBar() const { return rightBar_; }
    // The kind's one text into either sink: a call of its function.
    void WriteText(TextSink& sink) const;

    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    // The left bar: 1.2 times as high as the argument, a hairline below 60.
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    // The bars, then the argument.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    void MoveBy(LayoutUnit dx, LayoutUnit dy) override;
    // Brackets around the whole argument stay.
    void RemoveRedundantBraces() override;
    const NodeShape& GetShape() const override;

private:
    // The left bar moved past the argument.
    LayoutBox RightBarOf(const LayoutBox& leftBar) const;

    std::u16string functionName_;
    LayoutBox rightBar_{};
};

// The selection or the caret element becomes the argument; the caret ends
// after the factorial.
std::unique_ptr<CFormulaNode> InsertFactorial(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot);
// Wraps the selection, a text or an empty placeholder; before or after any
// other element it opens an empty pair of bars there.
std::unique_ptr<CFormulaNode> InsertModulus(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
