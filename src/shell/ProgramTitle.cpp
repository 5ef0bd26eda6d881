/*
 * Builds a window title from the changed mark, the program's name and the document's file name.
 */
#include "shell/ProgramTitle.h"

namespace tq {

std::u16string DocumentTitle(std::u16string_view documentPath, bool modified) {
    std::u16string title = modified ? u"*" : u"";
    title += kProgramName;
    if (documentPath.empty())
        return title;
    const std::size_t slash = documentPath.find_last_of(u'/');
    title += u" - ";
    // A path without a slash is used whole.
    title += slash == std::u16string_view::npos ? documentPath : documentPath.substr(slash + 1);
    return title;
}

}  // namespace tq
