// The unit commands of ResultCommands: the unit a result is shown in is
// changed in ResultCommands.cpp; here a unit conversion becomes an equation.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/SubtreeWalks.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/ResultCommands.h"
#include "formula/window/UnitTrees.h"
#include "resources/CStringTable.h"

namespace tq {

namespace {

// The category the engine files the built-in units under.
constexpr std::int32_t kBuiltinUnitCategory = 383;

// The shortest decimal text that reads back as the coefficient at its own
// precision: 0.3048 for the binary fraction nearest to it, whose full text
// 3.0480000000000002e-01 would make a Rational of seventeen digits. The
// document form when no shorter text reads back (or for no number at all).
std::u16string ShortestDecimal(const Real& value) {
    const std::u16string full = value.ToText();
    if (value.IsNaN() || value.IsInf() || value.IsZero())
        return full;
    for (std::size_t count = 1; count + 6 < full.size(); ++count) {
        std::int64_t exponent = 0;
        std::string digits = value.RoundedDigits(count, exponent);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (negative)
            digits.erase(0, 1);
        const std::string text =
            (negative ? "-0." : "0.") + digits + "e" + std::to_string(exponent);
        Real back(value.GetPrecisionBits());
        if (back.SetFromCString(text) && back == value.WithoutMeasure())
            return std::u16string(text.begin(), text.end());
    }
    return full;
}

// The target unit in every number type, its coefficient in each from the
// decimal value the Real coefficient's text denotes, so that 0.3048 m is
// 381/1250 m and not the binary fraction nearest to it. An Integer unit
// only for a whole coefficient.
void SetTargetUnit(CNumberTypeFormulaNode& result, const CoeffMeasure<Real>& unit,
                   const std::u16string& category) {
    result.SetUnitText(category);
    result.SetUnit(unit);
    const std::u16string text = ShortestDecimal(unit.coefficient);
    const std::optional<Rational> exact = ParseExactDecimal(text);
    if (exact) {
        if (exact->GetDenominator() == 1)
            result.SetUnit(CoeffMeasure<Integer>{exact->GetNumerator(), unit.measure});
        result.SetUnit(CoeffMeasure<Rational>{*exact, unit.measure});
    }
    Complex coefficient(unit.coefficient.WithoutMeasure());
    if (exact)
        (void)coefficient.SetFromText(text);
    result.SetUnit(CoeffMeasure<Complex>{coefficient, unit.measure});
}

}  // namespace

void ResultCommands::InsertConversion(const CoeffMeasure<Real>& sourceUnit,
                                      const std::u16string& sourceCategory,
                                      const CoeffMeasure<Real>& targetUnit,
                                      const std::u16string& targetCategory) {
    CriticalSectionGuard guard(window_.GetLock());
    CFormulaCaret& caret = window_.GetCaret();
    const NodeTree* current = caret.GetCurrentTree();
    CFormulaTree* formula = current ? window_.FindDocumentFormula(current->GetKey()) : nullptr;
    if (!formula || !caret.GetCurrentStop())
        return;
    CCommandHistory& history = window_.GetHistory();
    // Only a wholly empty formula is taken: anything else, a placeholder in
    // a structure included, would end up inside the new equation.
    const bool added = !formula->IsEmpty();
    if (added) {
        caret.MoveFormulaEnd();
        if (!history.InsertFormula(false))
            return;
        current = caret.GetCurrentTree();
        formula = current ? window_.FindDocumentFormula(current->GetKey()) : nullptr;
        if (!formula || !formula->IsEmpty()) {
            history.Undo();
            return;
        }
    }
    CFormulaNode* made = nullptr;
    CFormulaNode* oldParent = nullptr;
    CaretSnapshot snapshot;
    std::unique_ptr<CFormulaNode> rebuilt =
        InsertEquation(&caret, &made, &oldParent, &snapshot, true);
    auto* equation = dynamic_cast<CEquationFormulaNode*>(made);
    NodeRow* left = equation ? equation->GetLeftRow() : nullptr;
    const CResultsUnificationFormulaNode* list = equation ? equation->GetResultsList() : nullptr;
    CNumberTypeFormulaNode* result = list ? list->GetResultAt(0) : nullptr;
    if (!rebuilt || !left || left->GetCount() == 0 || !result) {
        if (added)
            history.Undo();
        return;
    }
    // The blank parts the number from the unit's name for the engine: "1km"
    // would be one unknown name.
    left->GetAt(0)->SetText(u"1 ");
    SetTargetUnit(*result, targetUnit, targetCategory);

    std::optional<std::u16string_view> subscript;
    const std::u16string builtin = StringTableRef()->GetString(kBuiltinUnitCategory);
    if (!sourceCategory.empty() && sourceCategory != builtin)
        subscript = sourceCategory;
    std::unique_ptr<CFormulaTree> unitTree =
        BuildMeasureTree(window_, sourceUnit.measure, 0, 1, subscript);
    const CFormulaNode* unitRoot = unitTree ? unitTree->GetRoot() : nullptr;
    if (unitRoot) {
        unitTree->RenumberNodes(formula->GetNodeIdCounter() + 1);
        const NodeRow& units = *unitRoot->GetRows().GetAt(0);
        for (std::int32_t i = 0; i < units.GetCount(); ++i)
            if (auto stray = equation->InsertIntoRow(0, units.GetAt(i)->Clone(formula)))
                left->Append(std::move(stray));
        formula->SetNodeIdCounter(MaxNodeId(*unitRoot));
    }
    equation->SetEditable(true);
    equation->SetDeletable(true);
    snapshot.kind = CARET_IN_TEXT;
    snapshot.charIndex = 0;
    if (!history.ReplaceNodes(oldParent, std::move(rebuilt), snapshot, true))
        return;
    caret.ClearSelection();
    window_.RelayoutCurrentFormula();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.ScrollToCaret(false);
}

}  // namespace tq
