/*
 * Sets a failure's code and immediately loads its message from the string table.
 */
#include "numbers/ParserException.h"

#include "resources/CStringTable.h"

namespace tq {

void ParserException::SetCode(std::int32_t code) {
    code_ = code;
    StringTableRef table;
    message_ = table->GetString(code);
}

}  // namespace tq
