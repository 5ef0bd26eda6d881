#pragma once
// The candidates every suggestion popup offers while a name is typed: one
// process-wide list of catalogue entries in the order they came, shared by
// all formula windows, to which the engine adds the names users define and
// from which it takes them again. GUI thread only.

#include <cstdint>
#include <list>
#include <string_view>

#include "catalogue/NodeSymbol.h"
#include "platform/SharedInstance.h"

namespace tq {

class CSuggestionList : public SharedInstance<CSuggestionList> {
public:
    explicit CSuggestionList(Key) {}

    // Appends a copy unless an equal entry (NodeSymbol::IsSame) is there.
    void AddSymbol(const NodeSymbol& symbol);
    // Removes the first entry of the group with exactly that name.
    void RemoveSymbol(std::u16string_view name, std::int32_t group);

    // In the order added. Entries keep their addresses until removed, so a
    // list control may point at them.
    const std::list<NodeSymbol>& Entries() const { return entries_; }
    std::list<NodeSymbol>& Entries() { return entries_; }

private:
    std::list<NodeSymbol> entries_;
};

}  // namespace tq
