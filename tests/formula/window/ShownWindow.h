#pragma once
// A formula window on the screen for widget tests: 400 x 300, shown, holding
// one empty formula with the caret in it and the keyboard focus.

#include <gtest/gtest.h>

#include <memory>

#include "formula/window/WindowFixture.h"
#include "formula/window_ui/CFormulaWnd.h"

namespace tq::test {

inline void ShowWithOneEmptyFormula(CFormulaWnd& window) {
    FormulaWindowState& state = window.GetState();
    auto tree = std::make_unique<CFormulaTree>(&state, false);
    FillWithText(*tree, u"");
    tree->Relayout(RelayoutReason::Layout);
    state.AppendFormula(std::move(tree));
    window.resize(400, 300);
    window.show();
    window.ShowDocument();
    window.setFocus();
    CFormulaCaret& caret = state.GetCaret();
    caret.SetCurrentStop(caret.GetStopList(state.GetFormula(0)->GetKey()).GetAt(0));
    ASSERT_NE(caret.GetCurrentStop(), nullptr);
}

}  // namespace tq::test
