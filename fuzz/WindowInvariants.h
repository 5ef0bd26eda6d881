#pragma once
// What must hold of a formula window after any input: its formulas keep
// their keys, shape, links and caret chains, the caret and the selection
// name what exists, the visible list holds live formulas in document order,
// the scroll positions lie within their bars, and the engine keeps nothing
// of nodes the document no longer shows, and a formula's kept saved form is
// what a save would write of it now. A broken property names itself and
// aborts.

#include <cstdint>
#include <unordered_set>

#include "FormulaInvariants.h"
#include "formula/document/ArchivedFormula.h"
#include "formula/document/FormulaArchive.h"
#include "formula/nodes/NodeRow.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"

namespace tq::fuzz {

// The selection's counts name elements of the caret's row, characters of
// its text and formulas of the document.
inline void CheckSelection(FormulaWindowState& window) {
    CFormulaCaret& caret = window.GetCaret();
    const CaretStop* stop = caret.GetCurrentStop();
    if (!stop) {
        Require(caret.GetSelectedCount() == 0 && caret.GetTextSelectionCount() == 0 &&
                    caret.GetFormulaSelectionCount() == 0,
                "nothing is selected without a caret");
        return;
    }
    if (caret.GetSelectedCount() != 0) {
        NodeRow* row = nullptr;
        caret.GetCaretRow(&row);
        Require(row != nullptr, "selected elements have a row");
        Require(caret.GetSelectionFirst() >= 0 && caret.GetSelectionLast() < row->GetCount(),
                "the selected elements are in the caret's row");
    }
    if (caret.GetTextSelectionCount() != 0)
        Require(caret.GetTextSelectionStart() >= 0 &&
                    caret.GetTextSelectionEnd() <= stop->GetNode()->GetTextLength(),
                "the selected characters are in the caret's text");
    if (caret.GetFormulaSelectionCount() != 0)
        Require(caret.GetFormulaSelectionFirst() >= 0 &&
                    caret.GetFormulaSelectionLast() < window.GetFormulaCount(),
                "the selected formulas are in the document");
}

// A save writes the kept form in place of the formula: a change that did not
// drop it would be lost from the file.
inline void CheckSavedForm(const CFormulaTree& tree) {
    const auto kept = std::dynamic_pointer_cast<const ArchivedFormula>(tree.GetSavedForm());
    if (!kept)
        return;
    ArchiveOutput fresh{ArchiveOutput::FragmentTag{}};
    WriteFormula(fresh, tree);
    Require(fresh.TakeFragment() == kept->Fragment(),
            "a formula's kept saved form is the formula as it stands");
}

inline void CheckWindow(FormulaWindowState& window, const FormulaPlacement& placement) {
    std::unordered_set<std::int32_t> keys;
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i) {
        const CFormulaTree& tree = *window.GetFormula(i);
        Require(keys.insert(tree.GetKey()).second, "every formula has a key of its own");
        CheckShape(tree, "a formula after input");
        CheckLinks(tree);
        if (const CaretStopList* stops = window.GetCaret().FindStopList(tree.GetKey()))
            CheckCaretChain(*stops);
        CheckSavedForm(tree);
    }
    CFormulaCaret& caret = window.GetCaret();
    if (const CaretStop* stop = caret.GetCurrentStop()) {
        const CFormulaNode* node = stop->GetNode();
        Require(node != nullptr, "a stop has a node");
        const CaretStopList* stops = caret.FindStopList(node->GetFormulaKey());
        Require(stops && stops->IndexOf(stop) >= 0, "the caret stands on a live stop");
        Require(window.DocumentIndexOf(node->GetFormulaKey()) >= 0,
                "the caret's formula is in the document");
    }
    std::int32_t previous = -1;
    for (const CFormulaTree* tree : window.GetVisibleFormulas()) {
        const std::int32_t index = window.DocumentIndexOf(tree->GetKey());
        Require(index >= 0 && window.GetFormula(index) == tree,
                "a visible formula is in the document");
        Require(index > previous, "the visible list is in document order");
        previous = index;
    }
    for (const ScrollRange* bar : {&placement.Vertical(), &placement.Horizontal()})
        Require(bar->position >= 0 && bar->position <= bar->Limit(),
                "a scroll position lies within its bar");
}

// The engine holds a result or definition under the window's document keys
// (or the single formula's) only for a node the window's document shows.
inline void CheckEngineKeys(FormulaWindowState& window) {
    for (const ExpressionKey& key : window.GetEngine().ListKeysOf(window.GetEngineWindow())) {
        const bool documentKey = key.formulaKey > 0 && key.formulaKey <= kLastDocumentKey;
        if (!documentKey && key.formulaKey != kSingleFormulaKey)
            continue;
        const CFormulaTree* tree = window.FindDocumentFormula(key.formulaKey);
        Require(tree != nullptr, "the engine holds nothing of a formula the document lost");
        Require(tree->FindNode(key.nodeId) != nullptr,
                "the engine holds nothing of a node the document lost");
    }
}

}  // namespace tq::fuzz
