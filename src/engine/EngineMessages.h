#pragma once
// The messages the engine posts to formula windows, and the ranges of
// formula keys that receive none.

#include <cstdint>

namespace tq {

// wParam the formula key; lParam: low byte "calculate again", second byte
// "a value or an error was stored".
inline constexpr std::uint32_t WM_FORMULA_RESULT = 0x46E;
// wParam the formula key, lParam the node id.
inline constexpr std::uint32_t WM_FORMULA_CALC_STARTED = 0x472;
inline constexpr std::uint32_t WM_FORMULA_CALC_FINISHED = 0x473;

// Include files and user-symbol documents: their formulas are never shown,
// so they get no message at all.
inline bool IsSilentFormulaKey(std::int32_t formulaKey) {
    return formulaKey >= 0xFFFF && formulaKey <= 0x7FFFFFF;
}

}  // namespace tq
