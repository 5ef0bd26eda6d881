#pragma once
// Which entries of the shared suggestion list a typed text offers, and
// through which lower-case fragment each matched: six passes (prefix,
// substring, name inside the text, the same two with one character dropped,
// pieces of names), each adding only entries not yet offered, so that the
// closest matches come first. Entries that match through their description
// are flagged to show it. Code units compare exactly.

#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/NodeSymbol.h"

namespace tq {

struct SuggestionMatch {
    NodeSymbol* entry = nullptr;
    // The first fragment through which the entry matched.
    std::u16string fragment;
};

// `lowerText` is the typed text already lower-cased. Entries with the same
// node kind, command id and name count as one (the first). Clears every
// entry's description flag first, unless nothing is offered because the
// text is empty or a number.
std::vector<SuggestionMatch> FilterSuggestions(std::list<NodeSymbol>& entries,
                                               std::u16string_view lowerText);

// Digits and full stops alone (or nothing) offer no names.
bool IsNumberText(std::u16string_view text);

}  // namespace tq
