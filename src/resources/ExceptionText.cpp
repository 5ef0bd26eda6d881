/*
 * Builds a failure's message from its explicit text or the string table, then joins any appended
 * text with a full stop and a blank.
 */
#include "resources/ExceptionText.h"

#include "resources/CStringTable.h"

namespace tq {

std::u16string MessageOf(const ParserException& failure) {
    std::u16string message;
    if (!failure.ExplicitText().empty()) {
        message = failure.ExplicitText();
    } else {
        StringTableRef table;
        message = table->GetString(failure.Code());
    }
    if (!failure.AppendedText().empty()) {
        message += u". ";
        message += failure.AppendedText();
    }
    return message;
}

}  // namespace tq
