#pragma once
// What a result node shows, as tests read it: its value holder's nodes'
// texts joined by blanks ("5.", "1.41", "~" while it waits).

#include <cstdint>
#include <string>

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
        row.GetAt(i)->ToText(&part, &index);
        text += (i ? u" " : u"") + part;
    }
    return text;
}

}  // namespace tq::test
