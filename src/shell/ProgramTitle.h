#pragma once
// The program's name as its windows show it, and the title of the window
// that shows a document.

#include <string>
#include <string_view>

namespace tq {

inline constexpr char16_t kProgramName[] = u"Tarquil";

// The name alone for a new document; else the name, " - " and the file's
// name without its folder. A changed document's title starts with "*", as
// the desktop's other programs mark theirs.
std::u16string DocumentTitle(std::u16string_view documentPath, bool modified = false);

}  // namespace tq
