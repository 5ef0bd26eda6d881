#pragma once
// Every message the program's windows post or send one another, in one
// table: its id and what its two parameters carry. Ids lie above the first
// id left to programs (0x400). A message is posted by its id from this enum,
// never by a bare number, and its parameters are packed and read by the
// helpers below.

#include <cstdint>

namespace tq {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

enum WindowMessageId : std::uint32_t {
    // wParam the formula key (-1 all formulas); lParam a FormulaResultNotice.
    WM_FORMULA_RESULT = 0x46E,
    // wParam and lParam 0: every formula of the window re-applies its styles.
    WM_FORMULA_RESTYLE = 0x46F,
    // wParam the formula key whose error marks go; lParam 0.
    WM_FORMULA_CLEAR_MARKS = 0x470,
    // The caret entered another formula: wParam the old caret formula key,
    // lParam the new one.
    WM_CARET_FORMULA_CHANGED = 0x471,
    // wParam the formula key, lParam the node id being evaluated.
    WM_FORMULA_CALC_STARTED = 0x472,
    WM_FORMULA_CALC_FINISHED = 0x473,
    // The engine valued the user units it was asked to (CalcService::
    // ValueUserUnits); wParam -1, lParam 0.
    WM_UNITS_VALUED = 0x474,
    // An update run ended: wParam 1 when the server answered or nothing was
    // due, 0 otherwise; lParam 0. The outcome waits in the agent.
    WM_UPDATE_AGENT_DONE = 0x475,
    // A palette's symbol was clicked: to its toolbar, wParam the group
    // button's command and lParam the symbol's command; from the toolbar to
    // the main frame, wParam the symbol's command and lParam 0.
    WM_BAR_COMMAND = 0x482,
    // A palette is to close: wParam its group button's command; lParam 0.
    WM_MATH_POPUP_CLOSE = 0x483,
    // To the main frame: the tasks bar's chosen task is to open; 0, 0.
    WM_OPEN_TASK = 0x484,
    // To the main frame: the user-symbols bar's chosen symbol is to be
    // inserted; 0, 0.
    WM_INSERT_USER_SYMBOL = 0x485,
    // To the main frame: the unit bar's conversion is to be inserted; 0, 0.
    WM_INSERT_UNIT_CONVERSION = 0x486,
    // The suggestion popup's choice was accepted, or the popup closed; 0, 0.
    WM_SUGGEST_ACCEPT = 0x48C,
    WM_SUGGEST_CLOSED = 0x48D,
    // The result tooltip asks for a preview, or was hidden; 0, 0.
    WM_RESULT_TIP_REQUEST = 0x4AB,
    WM_RESULT_TIP_HIDDEN = 0x4AC,
    // The colour picker's notices: wParam the colour (0xFF000000 the default
    // colour), lParam the picker's control id (0 from the popup to its picker).
    WM_COLOUR_CHANGED = 0x4B4,
    WM_COLOUR_DROPDOWN = 0x4B5,
    WM_COLOUR_CLOSEUP = 0x4B6,
    WM_COLOUR_ACCEPTED = 0x4B7,
    WM_COLOUR_CANCELLED = 0x4B8,
};

// A formula key or a node id (32-bit, -1 for "all") in either parameter.
constexpr WParam KeyParam(std::int32_t key) {
    return static_cast<WParam>(static_cast<std::uint32_t>(key));
}
constexpr std::int32_t KeyOfParam(std::uintmax_t param) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(param));
}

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
