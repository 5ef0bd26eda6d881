#pragma once
// The entries every popup offers besides the users' own names: built-in
// function and constant names, units and the catalogue's structures, added
// to the shared list in a fixed order. Adding them again adds nothing.

#include "catalogue/CNodeSymbols.h"
#include "resources/CStringTable.h"
#include "suggest/CSuggestionList.h"

namespace tq {

void FillSuggestionList(CSuggestionList& list, CNodeSymbols& catalogue, CStringTable& strings);

}  // namespace tq
