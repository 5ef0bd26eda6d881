#include "resources/ExceptionText.h"

#include "resources/CStringTable.h"

namespace tq {

std::u16string MessageOf(const ParserException& failure) {
    if (!failure.ExplicitText().empty())
        return failure.ExplicitText();
    StringTableRef table;
    return table->GetString(failure.Code());
}

}  // namespace tq
