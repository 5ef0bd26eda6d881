#pragma once
// What must hold of a formula window after any input: its formulas keep
// their shape, links and caret chains, the caret names what exists, the
// visible list holds live formulas in document order, and the scroll
// positions lie within their bars. A broken property names itself and
// aborts.

#include <cstdint>

#include "FormulaInvariants.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"

namespace tq::fuzz {

inline void CheckWindow(FormulaWindowState& window, const FormulaPlacement& placement) {
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i) {
        const CFormulaTree& tree = *window.GetFormula(i);
        CheckShape(tree, "a formula after input");
        CheckLinks(tree);
        if (const CaretStopList* stops = window.GetCaret().FindStopList(tree.GetKey()))
            CheckCaretChain(*stops);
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

}  // namespace tq::fuzz
