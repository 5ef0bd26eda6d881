/*
 * Constructs three helper parts from an existing formula window and moves each into that window's
 * state or its result commands, which take them over as unique pointers.
 */
#include "shell/FormulaCompanions.h"

#include <memory>

#include "formula/window_ui/CFormulaWnd.h"
#include "result_tip/CResultPrecisionDialog.h"
#include "result_tip/CResultToolTip.h"
#include "suggest_ui/CSuggestWnd.h"

namespace tq {

void GiveCompanions(CFormulaWnd& window) {
    FormulaWindowState& state = window.GetState();
    state.SetSuggestionPopup(std::make_unique<CSuggestWnd>(window, window.GetMessageHandle()));
    state.SetResultTip(std::make_unique<CResultToolTip>(window));
    window.GetResultCommands().SetPrecisionDialog(std::make_unique<DialogPrecision>(window));
}

}  // namespace tq
