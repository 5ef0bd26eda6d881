#pragma once
// The message of a failure as the user reads it: exceptions carry only their
// code, and the text is looked up here, when it is shown or stored.

#include <string>

#include "numbers/ParserException.h"

namespace tq {

// The explicit text when the failure has one, else the string table's text of
// its code (empty for a code the resource library lacks).
std::u16string MessageOf(const ParserException& failure);

}  // namespace tq
