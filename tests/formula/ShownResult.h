#pragma once
// What a result node shows, as tests read it: its value holder's nodes'
// texts joined by blanks ("5.", "1.41", "~" while it waits), and the test for
// the five that "2+3=" shows.

#include <cstdint>
#include <string>

#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"

namespace tq::test {

inline std::u16string ShownResult(const CNumberTypeFormulaNode& result) {
    const CFormulaNode* holder = result.GetValueHolder();
    if (!holder)
        return u"<no holder>";
    std::u16string text;
    const NodeRow& row = *holder->GetRows().GetAt(0);
    for (std::int32_t i = 0; i < row.GetCount(); ++i) {
        std::int32_t index = i;
        std::u16string part;
        AppendDisplayText(*row.GetAt(i), &part, &index);
        text += (i ? u" " : u"") + part;
    }
    return text;
}

// A Real result shows a whole number with its point ("5."), an Integer
// without.
inline bool ShowsFive(const std::u16string& shown) {
    return shown == u"5" || shown == u"5.";
}

}  // namespace tq::test
