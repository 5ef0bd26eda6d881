#pragma once
// The transport's side of the program's window messages: the id type, the
// two parameters and the id range of each layer. A layer names its own
// messages and what their parameters carry beside its code, in its range, so
// a new message edits only the layer that handles it. A message is posted
// by such a named id, never by a bare number.

#include <cstdint>

namespace tq {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

// A message's id; the layers name the values (MessageInRange).
enum WindowMessageId : std::uint32_t {};

// Each layer's ids, from the bottom; ranges lie above the first id left to
// programs (0x400) and hold kMessagesPerRange ids each. Only a layer that
// names messages has one (the shell names none: it only receives).
enum class MessageRange : std::uint32_t {
    kControls = 0x410,        // controls/ColourMessages.h
    kEngine = 0x420,          // engine/EngineMessages.h
    kUpdate = 0x430,          // update/CUpdateAgent.h
    kFormulaWindows = 0x440,  // formula/nodes/FormulaWindowsMessenger.h
    kSuggest = 0x450,         // suggest/SuggestMessages.h
    kFormulaWindow = 0x460,   // formula/window/FormulaWindowMessages.h
    kBars = 0x470,            // bars/SideBarOwner.h
    kBarsUi = 0x480,          // bars_ui/CMathToolBar.h
};

inline constexpr std::uint32_t kMessagesPerRange = 0x10;

// The id `index` of a layer's range; an index beyond the range does not
// compile.
consteval WindowMessageId MessageInRange(MessageRange range, std::uint32_t index) {
    if (index >= kMessagesPerRange)
        throw "a message id beyond its layer's range";
    return static_cast<WindowMessageId>(static_cast<std::uint32_t>(range) + index);
}

// A formula key or a node id (32-bit, -1 for "all") in either parameter.
constexpr WParam KeyParam(std::int32_t key) {
    return static_cast<WParam>(static_cast<std::uint32_t>(key));
}
constexpr std::int32_t KeyOfParam(std::uintmax_t param) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(param));
}

}  // namespace tq
