#pragma once
// The Integer built-ins that read one literal in parentheses in base 2, 8,
// 10 or 16 (bin(101), hex(ff)), in the shape of the built-ins that read their
// own argument list from the engine's tokens.

#include "numbers/Integer.h"

namespace tq {

class CCalcEngine;

Integer ReadBinaryLiteral(CCalcEngine& engine);
Integer ReadOctalLiteral(CCalcEngine& engine);
Integer ReadDecimalLiteral(CCalcEngine& engine);
Integer ReadHexLiteral(CCalcEngine& engine);

}  // namespace tq
