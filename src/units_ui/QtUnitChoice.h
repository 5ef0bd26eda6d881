#pragma once
// The unit-choice dialog as a formula window's result commands ask it: one
// modal CUnitChoiceDialog over the window for each question.

#include "formula/window/ResultDialogs.h"

namespace tq {

class CFormulaWnd;

class QtUnitChoice final : public UnitChoiceDialog {
public:
    // `window` must outlive it (the window owns it through its commands).
    explicit QtUnitChoice(CFormulaWnd& window) : window_(window) {}
    std::optional<UnitChoice> Choose(const UnitChoiceRequest& request) override;

private:
    CFormulaWnd& window_;
};

// Gives the window's result menu its unit item.
void InstallUnitChoice(CFormulaWnd& window);

}  // namespace tq
