#pragma once
// What the suggestion popup tells the formula window it serves: its choice
// was accepted, or it closed; both with 0, 0.

#include "platform/WindowMessageTable.h"

namespace tq {

inline constexpr WindowMessageId WM_SUGGEST_ACCEPT = MessageInRange(MessageRange::kSuggest, 0);
inline constexpr WindowMessageId WM_SUGGEST_CLOSED = MessageInRange(MessageRange::kSuggest, 1);

}  // namespace tq
