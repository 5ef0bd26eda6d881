/*
 * Answers a unit question by running a modal dialog over the formula window, on that window's
 * engine, metrics and message boxes.
 */
#include "units_ui/QtUnitChoice.h"

#include <memory>

#include "formula/window_ui/CFormulaWnd.h"
#include "units_ui/CUnitChoiceDialog.h"

namespace tq {

std::optional<UnitChoice> QtUnitChoice::Choose(const UnitChoiceRequest& request) {
    FormulaWindowState& state = window_.GetState();
    // Null when the window measures with another kind of metrics; the dialog is then given null.
    const auto* metrics = dynamic_cast<const gfx::QtTextMetrics*>(&state.GetTextMetrics());
    CUnitChoiceDialog dialog(&window_, state, metrics, state.GetEngine(), state.GetMessageBoxes(),
                             request);
    // A dismissed dialog counts as no choice.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetChoice();
}

void InstallUnitChoice(CFormulaWnd& window) {
    window.GetResultCommands().SetUnitChoiceDialog(std::make_unique<QtUnitChoice>(window));
}

}  // namespace tq
