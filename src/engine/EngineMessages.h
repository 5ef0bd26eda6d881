#pragma once
// The messages the engine posts to a formula window (FormulaWindowRef) and
// what they carry; a window posts WM_FORMULA_RESULT to itself as well.

#include "platform/WindowMessageTable.h"

namespace tq {

// wParam the formula key (-1 all formulas); lParam a FormulaResultNotice.
inline constexpr WindowMessageId WM_FORMULA_RESULT = MessageInRange(MessageRange::kEngine, 0);
// wParam the formula key, lParam the node id being evaluated.
inline constexpr WindowMessageId WM_FORMULA_CALC_STARTED = MessageInRange(MessageRange::kEngine, 1);
inline constexpr WindowMessageId WM_FORMULA_CALC_FINISHED =
    MessageInRange(MessageRange::kEngine, 2);
// The engine valued the user units it was asked to (CalcService::
// ValueUserUnits); wParam -1, lParam 0.
inline constexpr WindowMessageId WM_UNITS_VALUED = MessageInRange(MessageRange::kEngine, 3);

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

}  // namespace tq
