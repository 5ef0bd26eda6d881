/*
 * Keeps the shared candidates and, beside them, a count of their names that spares most scans for
 * duplicates. Both change together: each entry added or removed is counted once in names_.
 */
#include "suggest/CSuggestionList.h"

#include <algorithm>

namespace tq {

void CSuggestionList::AddSymbol(const NodeSymbol& symbol) {
    // An unknown name cannot have an equal entry, so the list is walked only for a known one.
    // Entries that share a name but are not the same both stay.
    if (names_.Has(symbol.Name()) &&
        std::any_of(entries_.begin(), entries_.end(),
                    [&](const NodeSymbol& e) { return e.IsSame(symbol); }))
        return;
    entries_.push_back(symbol);
    names_.Add(symbol.Name());
}

void CSuggestionList::RemoveSymbol(std::u16string_view name, std::int32_t group) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const NodeSymbol& e) {
        return e.Group() == group && e.Name() == name;
    });
    if (it == entries_.end())
        return;
    // A copy: an observer may remove itself while told.
    const std::vector<SuggestionListObserver*> observers = observers_;
    for (SuggestionListObserver* observer : observers)
        observer->OnRemoving(*it);
    // Before the erase, which destroys the entry the name is read from.
    names_.Remove(it->Name());
    entries_.erase(it);
}

void CSuggestionList::AddObserver(SuggestionListObserver& observer) {
    if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end())
        observers_.push_back(&observer);
}

void CSuggestionList::RemoveObserver(SuggestionListObserver& observer) {
    std::erase(observers_, &observer);
}

}  // namespace tq
