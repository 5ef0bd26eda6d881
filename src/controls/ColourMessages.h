#pragma once
// The colour picker's notices, from its popup to the picker and from the
// picker to its owner: wParam the colour (0xFF000000 the default colour),
// lParam the picker's control id (0 from the popup to its picker).

#include "platform/WindowMessageTable.h"

namespace tq {

inline constexpr WindowMessageId WM_COLOUR_CHANGED = MessageInRange(MessageRange::kControls, 0);
inline constexpr WindowMessageId WM_COLOUR_DROPDOWN = MessageInRange(MessageRange::kControls, 1);
inline constexpr WindowMessageId WM_COLOUR_CLOSEUP = MessageInRange(MessageRange::kControls, 2);
inline constexpr WindowMessageId WM_COLOUR_ACCEPTED = MessageInRange(MessageRange::kControls, 3);
inline constexpr WindowMessageId WM_COLOUR_CANCELLED = MessageInRange(MessageRange::kControls, 4);

}  // namespace tq
