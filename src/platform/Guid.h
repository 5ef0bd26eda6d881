#pragma once
// Globally unique ids in their 38-character text form:
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hexadecimal digits.

#include <string>

namespace tq {

std::u16string NewGuidText();

}  // namespace tq
