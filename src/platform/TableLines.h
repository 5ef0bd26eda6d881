#pragma once
// The lines of a resource library's text table (accelerators, menus,
// toolbars): numbered from 1, a trailing CR dropped, blank lines and
// comments ("#") skipped.

#include <cstddef>
#include <string_view>

namespace tq {

template <typename Visit>
void ForEachTableLine(std::u16string_view text, Visit&& visit) {
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find(u'\n');
        std::u16string_view line = text.substr(0, end);
        text = end == std::u16string_view::npos ? std::u16string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == u'#')
            continue;
        visit(line, lineNumber);
    }
}

}  // namespace tq
