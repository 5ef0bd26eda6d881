#pragma once
// The messages the engine posts to formula windows, what their parameters
// carry, and the ranges of formula keys that receive none.

#include <cstdint>

#include "platform/WindowMessages.h"

namespace tq {

// wParam the formula key; lParam a FormulaResultNotice.
inline constexpr std::uint32_t WM_FORMULA_RESULT = 0x46E;
// wParam the formula key, lParam the node id.
inline constexpr std::uint32_t WM_FORMULA_CALC_STARTED = 0x472;
inline constexpr std::uint32_t WM_FORMULA_CALC_FINISHED = 0x473;

// What WM_FORMULA_RESULT says of its formula. Other windows send it too, so
// its packing is fixed: "calculate again" in the low byte, "stored" in the
// second.
struct FormulaResultNotice {
    // The formula is to be calculated again (a name it uses changed).
    bool recalculate = false;
    // A value or an error was stored: result displays are built anew.
    bool stored = false;
    friend bool operator==(const FormulaResultNotice&, const FormulaResultNotice&) = default;
};

constexpr LParam EncodeFormulaResult(FormulaResultNotice notice) {
    return (LParam{notice.stored} << 8) | LParam{notice.recalculate};
}
constexpr FormulaResultNotice DecodeFormulaResult(LParam lParam) {
    return {.recalculate = (lParam & 0xFF) != 0, .stored = ((lParam >> 8) & 0xFF) != 0};
}

// Include files and user-symbol documents: their formulas are never shown,
// so they get no message at all.
inline bool IsSilentFormulaKey(std::int32_t formulaKey) {
    return formulaKey >= 0xFFFF && formulaKey <= 0x7FFFFFF;
}

}  // namespace tq
