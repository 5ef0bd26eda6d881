#pragma once
// The Integer built-ins that read one literal in parentheses in base 2, 8,
// 10 or 16 (bin(101), hex(ff)), in the shape of the built-ins that read their
// own argument list from the evaluation's tokens.

#include "numbers/Integer.h"

namespace tq {

class Evaluation;

Integer ReadBinaryLiteral(Evaluation& evaluation);
Integer ReadOctalLiteral(Evaluation& evaluation);
Integer ReadDecimalLiteral(Evaluation& evaluation);
Integer ReadHexLiteral(Evaluation& evaluation);

}  // namespace tq
