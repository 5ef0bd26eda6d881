#pragma once
// The definitions: an assignment (name ": =" expression) defines a variable,
// or a function when its name carries parameters; a unit definition (name
// "~" expression) defines a unit. Each hands the engine its name and its
// expression under its own key, takes the definition back when it is edited,
// hidden or deleted, and marks the node where the engine found the
// definition wrong. Also the insertion of either at the caret.

#include <cstdint>
#include <memory>

#include "engine/CalcServiceRef.h"
#include "engine/ExpressionTypes.h"
#include "formula/nodes/CNodeKind.h"
#include "formula/nodes/kinds/CSymbolFormulaNode.h"

namespace tq {

class CaretSnapshot;
class FormulaCaret;

class CAssignmentFormulaNode : public CNodeKind<CAssignmentFormulaNode, CSymbolFormulaNode> {
public:
    CAssignmentFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CAssignmentFormulaNode();
    // Withdraws the definition of a shown node.
    ~CAssignmentFormulaNode() override;

    NodeRow* GetNameRow() const { return rows_.GetAt(0); }
    NodeRow* GetExpressionRow() const { return rows_.GetAt(1); }
    bool IsCalculating() const { return calculating_; }
    // Set while the engine evaluates the definition: a frame is drawn.
    void SetCalculating(bool calculating);

    void Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background) override;
    void DrawSelf(gfx::Graphics& graphics) override;
    // Deleting the sign: the name stays in place, the expression goes to the
    // end of the row.
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    // Also reads back the engine's verdict on the definition, asks for a
    // restyle, and defines anew when the expression changed in place.
    void Restructure(std::int32_t* index) override;
    // The name, the sign, the expression.
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    // Files the definition, unless the restructure of an enclosing
    // definition is filing and this one filed itself since it began.
    void Calculate() override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    void WithdrawCalculation() override;
    void SetVisible(std::int32_t visible) override;
    const NodeShape& GetShape() const override;

protected:
    // What the engine files: kind 7 for a variable or function, 8 a unit.
    virtual ExpressionKind DefinitionKind() const;
    // The running variable of a sum or product files nothing: the
    // container's engine text binds it.
    bool FilesDefinition() const;

private:
    void AcquireEngine();
    void MarkEngineError();
    void RemoveDefinition(bool requeue);
    // Files what the expression holds, then the definition itself.
    void File();

    std::unique_ptr<NodeRow> nameCopy_;
    std::unique_ptr<NodeRow> expressionCopy_;
    CalcServiceRef engine_;
    bool calculating_ = false;
    // When the last restructure filed the definition.
    std::uint64_t filedStamp_ = 0;
};

class CMeasureFormulaNode final : public CNodeKind<CMeasureFormulaNode, CAssignmentFormulaNode> {
public:
    CMeasureFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CMeasureFormulaNode();

    void DrawSelf(gfx::Graphics& graphics) override;

protected:
    ExpressionKind DefinitionKind() const override;
};

// The elements before the caret (with the caret element when the caret is
// in or after it) become the name; the assignment takes the rest of the row
// as its expression, the unit definition leaves it in the row when the caret
// stood before an element. A selection becomes the name of a definition in
// a new bracket pair. The caret goes before the expression.
std::unique_ptr<CFormulaNode> InsertAssignment(FormulaCaret* caret, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot);
std::unique_ptr<CFormulaNode> InsertMeasure(FormulaCaret* caret, CFormulaNode** newNode,
                                            CFormulaNode** oldParent, CaretSnapshot* snapshot);

}  // namespace tq
