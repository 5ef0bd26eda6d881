#pragma once
// A base row with a smaller script row beside it: the power raises its
// exponent to the upper right, the subscript lowers its index to the lower
// right. A few fixed exponents and subscripts select engine functions of
// their own, and a subscript on the logarithm's name gives its base. Also
// the insertion of either at the caret.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/CalcServiceRef.h"
#include "formula/nodes/CNodeKind.h"

namespace tq {

class CaretSnapshot;
class TextSink;
class FormulaCaret;

// What both scripts share: a box as high as both rows, the caret stops, the
// rows' restructuring and size levels; no glyph.
class CScriptedFormulaNode : public CFormulaNode {
public:
    NodeRow* GetBaseRow() const { return rows_.GetAt(0); }
    NodeRow* GetScriptRow() const { return rows_.GetAt(1); }

    void DrawSelf(gfx::Graphics& graphics) override;
    void Measure(const gfx::TextMetrics& metrics) override;
    // Empty rows filled; a base of several elements put in brackets.
    void Restructure(std::int32_t* index) override;
    // Always the full round: base, the node itself, script.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void PropagateSizeLevels() override;
    std::int32_t GetChildSizeLevel(std::int32_t row) const override;
    const NodeShape& GetShape() const override;

protected:
    CScriptedFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CScriptedFormulaNode() = default;
};

// What a raised script shares: its layout.
class CSuperscriptFormulaNode : public CScriptedFormulaNode {
public:
    void Arrange(const gfx::TextMetrics& metrics) override;
    void RemoveRedundantBraces() override;

protected:
    using CScriptedFormulaNode::CScriptedFormulaNode;
};

class CPowerToFormulaNode : public CNodeKind<CPowerToFormulaNode, CSuperscriptFormulaNode> {
public:
    CPowerToFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CPowerToFormulaNode();
    ~CPowerToFormulaNode() override;

    // Base, then exponent into the parent row, the exponent at the power's
    // level; the caret before the first former exponent element.
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;

    // The kind's one text into either sink, `index` its running index: the
    // power function, a special exponent's function, or the power of a
    // known function applied to the bracket that follows (consumed).
    void WriteText(TextSink& sink, std::int32_t* index) const;

private:
    // The special exponent the exponent row holds alone: 0 to 4; -1 for none.
    std::int32_t SpecialExponent() const;
    // The function name of a base followed by a bracket; false when the base
    // is not a known function at the formula's place.
    bool IsFunctionPower(const CFormulaNode* next) const;
    void AcquireEngine();

    std::u16string powerName_;
    std::array<std::u16string, 5> specialFunctions_{};
    std::array<std::u16string, 5> specialExponents_{};
    CalcServiceRef engine_;
};

class CSubscriptFormulaNode : public CNodeKind<CSubscriptFormulaNode, CScriptedFormulaNode> {
public:
    CSubscriptFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CSubscriptFormulaNode();

    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    void RemoveRedundantBraces() override;

    // The number base the subscript names alone: 0 binary, 1 octal,
    // 2 decimal, 3 hexadecimal; -1 for anything else.
    std::int32_t GetNumberBase() const;
    // The base row is the logarithm's name alone.
    bool IsLogarithm() const;

    // The kind's one text into either sink, `index` its running index: the
    // logarithm to a base (consuming its argument), an indexed name, a
    // number base's function, or the general subscript function.
    void WriteText(TextSink& sink, std::int32_t* index) const;

private:
    std::u16string logName_;
    std::u16string subscriptName_;
    std::array<std::u16string, 4> baseNames_{};
    std::array<std::u16string, 4> baseFunctions_{};
};

// The selection (in a new bracket pair) or the caret element becomes the
// base; the caret goes to the exponent, which takes `exponent` as its text
// when it is not empty.
std::unique_ptr<CFormulaNode> InsertPower(FormulaCaret* caret, CFormulaNode** newNode,
                                          CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                          std::u16string_view exponent);
// As the power; a single selected element needs no brackets.
std::unique_ptr<CFormulaNode> InsertSubscript(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                              std::u16string_view script);
std::unique_ptr<CFormulaNode> InsertSubscript(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
