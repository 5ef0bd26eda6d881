#pragma once
// The candidates every suggestion popup offers while a name is typed: one
// process-wide list of catalogue entries in the order they came, shared by
// all formula windows, to which the engine adds the names users define and
// from which it takes them again. GUI thread only.

#include <cstdint>
#include <list>
#include <string_view>
#include <vector>

#include "catalogue/NodeSymbol.h"
#include "catalogue/SymbolNameCounts.h"
#include "platform/SharedInstance.h"

namespace tq {

// Told before an entry leaves the list, so that whatever points at it (a
// popup's rows) lets go of it first.
class SuggestionListObserver {
public:
    virtual void OnRemoving(const NodeSymbol& entry) = 0;

protected:
    ~SuggestionListObserver() = default;
};

class CSuggestionList : public SharedInstance<CSuggestionList> {
public:
    explicit CSuggestionList(Key) {}

    // Appends a copy unless an equal entry (NodeSymbol::IsSame) is there.
    void AddSymbol(const NodeSymbol& symbol);
    // Removes the first entry of the group with exactly that name, after
    // telling the observers.
    void RemoveSymbol(std::u16string_view name, std::int32_t group);

    // In the order added. Entries keep their addresses until removed, so a
    // list control may point at them; only the two calls above add or
    // remove one.
    const std::list<NodeSymbol>& Entries() const { return entries_; }
    std::list<NodeSymbol>& Entries() { return entries_; }

    // An observer stays registered until it removes itself.
    void AddObserver(SuggestionListObserver& observer);
    void RemoveObserver(SuggestionListObserver& observer);

private:
    std::list<NodeSymbol> entries_;
    SymbolNameCounts names_;
    std::vector<SuggestionListObserver*> observers_;
};

}  // namespace tq
