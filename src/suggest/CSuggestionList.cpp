#include "suggest/CSuggestionList.h"

#include <algorithm>

namespace tq {

void CSuggestionList::AddSymbol(const NodeSymbol& symbol) {
    if (std::any_of(entries_.begin(), entries_.end(),
                    [&](const NodeSymbol& e) { return e.IsSame(symbol); }))
        return;
    entries_.push_back(symbol);
}

void CSuggestionList::RemoveSymbol(std::u16string_view name, std::int32_t group) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const NodeSymbol& e) {
        return e.Group() == group && e.Name() == name;
    });
    if (it != entries_.end())
        entries_.erase(it);
}

}  // namespace tq
