#pragma once
// The messages a formula window receives that neither the engine nor the
// application's restyle names: what each carries.

#include <cstdint>

#include "platform/WindowMessages.h"

namespace tq {

// wParam the formula key whose error marks go; lParam 0.
inline constexpr std::uint32_t WM_FORMULA_CLEAR_MARKS = 0x470;
// The caret entered another formula: wParam the old caret formula key,
// lParam the new one.
inline constexpr std::uint32_t WM_CARET_FORMULA_CHANGED = 0x471;
// The suggestion popup's choice was accepted, or the popup closed.
inline constexpr std::uint32_t WM_SUGGEST_ACCEPT = 0x48C;
inline constexpr std::uint32_t WM_SUGGEST_CLOSED = 0x48D;
// The result tooltip asks for a preview, or was hidden.
inline constexpr std::uint32_t WM_RESULT_TIP_REQUEST = 0x4AB;
inline constexpr std::uint32_t WM_RESULT_TIP_HIDDEN = 0x4AC;

}  // namespace tq
