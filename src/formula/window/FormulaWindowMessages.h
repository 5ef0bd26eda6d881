#pragma once
// The messages a formula window takes besides the engine's and the
// formula windows' common ones (engine/EngineMessages.h,
// formula/nodes/FormulaWindowsMessenger.h).

#include "platform/WindowMessageTable.h"

namespace tq {

// wParam the formula key whose error marks go; lParam 0.
inline constexpr WindowMessageId WM_FORMULA_CLEAR_MARKS =
    MessageInRange(MessageRange::kFormulaWindow, 0);
// The caret entered another formula: wParam the old caret formula key,
// lParam the new one.
inline constexpr WindowMessageId WM_CARET_FORMULA_CHANGED =
    MessageInRange(MessageRange::kFormulaWindow, 1);
// The result tooltip asks for a preview, or was hidden; 0, 0.
inline constexpr WindowMessageId WM_RESULT_TIP_REQUEST =
    MessageInRange(MessageRange::kFormulaWindow, 2);
inline constexpr WindowMessageId WM_RESULT_TIP_HIDDEN =
    MessageInRange(MessageRange::kFormulaWindow, 3);

}  // namespace tq
