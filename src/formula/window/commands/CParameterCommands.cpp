/*
 * Lets the user change how a result is shown, and take it back, without keeping a pointer to the
 * result. Constructing a command records the formula key, the node id and the old value. Execute
 * and Undo look the node up again, write the new or the old value through Apply and have its
 * formula laid out. Both put the caret back to before_, Execute ahead of the change and Undo after
 * it.
 */
#include "formula/window/commands/CParameterCommands.h"

#include <utility>

#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// The branch is chosen at compile time, so each instantiation returns its own unit type. The
// pointer is not tested: the node must already hold a unit of this number type.
template <typename Number>
const CoeffMeasure<Number>& UnitOf(CNumberTypeFormulaNode& node) {
    if constexpr (std::is_same_v<Number, Real>)
        return *node.GetRealUnit();
    else if constexpr (std::is_same_v<Number, Integer>)
        return *node.GetIntegerUnit();
    else if constexpr (std::is_same_v<Number, Rational>)
        return *node.GetRationalUnit();
    else
        return *node.GetComplexUnit();
}

}  // namespace

// --- CResultCommand ---

CResultCommand::CResultCommand(FormulaCaret& caret, const CNumberTypeFormulaNode& node)
    : CFormulaCommand(caret), formulaKey_(node.GetFormulaKey()), nodeId_(node.GetNodeId()) {}

// Looked up on each call, as the node may have been replaced since the last one. A missing window,
// formula or node ends as null, and so does a node of another class.
CNumberTypeFormulaNode* CResultCommand::FindResult() const {
    FormulaHost* window = caret_.GetWindow();
    NodeTree* formula = window ? window->FindFormula(formulaKey_) : nullptr;
    return formula ? dynamic_cast<CNumberTypeFormulaNode*>(formula->FindNode(nodeId_)) : nullptr;
}

void CResultCommand::RelayoutResult(CNumberTypeFormulaNode& node) {
    if (auto* formula = dynamic_cast<CFormulaTree*>(node.GetTree()))
        Relayout(*formula);
}

// --- CChangeParameterCommand ---

CChangeParameterCommand::CChangeParameterCommand(FormulaCaret& caret, CNumberTypeFormulaNode& node,
                                                 std::int32_t value, Getter getter, Setter setter)
    : CResultCommand(caret, node), setter_(setter), newValue_(value), oldValue_((node.*getter)()) {}

bool CChangeParameterCommand::Execute() {
    // A redo thus starts from the same caret position as the first run.
    caret_.RestoreSnapshot(before_);
    return Apply(newValue_);
}

void CChangeParameterCommand::Undo() {
    Apply(oldValue_);
    // Restored after the relayout, and also when Apply found no result.
    caret_.RestoreSnapshot(before_);
}

bool CChangeParameterCommand::Apply(std::int32_t value) {
    CNumberTypeFormulaNode* node = FindResult();
    if (!node)
        return false;
    (node->*setter_)(value);
    RelayoutResult(*node);
    return true;
}

// --- CChangeMeasureCommand ---

template <typename Number>
CChangeMeasureCommand<Number>::CChangeMeasureCommand(FormulaCaret& caret,
                                                     CNumberTypeFormulaNode& node,
                                                     std::u16string unitCategory,
                                                     const CoeffMeasure<Number>& unit)
    : CResultCommand(caret, node),
      newCategory_(std::move(unitCategory)),
      newUnit_(unit),
      oldCategory_(*node.GetUnitText()),
      oldUnit_(UnitOf<Number>(node)) {}

template <typename Number>
bool CChangeMeasureCommand<Number>::Execute() {
    caret_.RestoreSnapshot(before_);
    return Apply(newCategory_, newUnit_);
}

template <typename Number>
void CChangeMeasureCommand<Number>::Undo() {
    Apply(oldCategory_, oldUnit_);
    caret_.RestoreSnapshot(before_);
}

template <typename Number>
bool CChangeMeasureCommand<Number>::Apply(const std::u16string& unitCategory,
                                          const CoeffMeasure<Number>& unit) {
    CNumberTypeFormulaNode* node = FindResult();
    if (!node)
        return false;
    // Category and unit change together before the one relayout.
    node->SetUnitText(unitCategory);
    node->SetUnit(unit);
    RelayoutResult(*node);
    return true;
}

// The member templates are defined in this source file, so other files link to these
// instantiations.
template class CChangeMeasureCommand<Real>;
template class CChangeMeasureCommand<Integer>;
template class CChangeMeasureCommand<Rational>;
template class CChangeMeasureCommand<Complex>;

}  // namespace tq
