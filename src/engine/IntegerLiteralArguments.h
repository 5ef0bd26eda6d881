#pragma once
// The Integer built-ins that read their argument as raw text: one literal in
// parentheses, taken in base 2, 8, 10 or 16 (so that hex(ff) is 255). Each is
// called with the current token on its name and leaves the closing
// parenthesis as the current token.

#include "engine/Tokenizer.h"
#include "numbers/Integer.h"

namespace tq {

// SyntaxError 154 when the argument is not "(" literal ")"; MathException 131
// when the literal is no number token or holds a character that is no digit
// of the base. The hex form also takes a name or a number run on with letters.
Integer ParseIntegerArgumentBinary(Tokenizer& tokens);
Integer ParseIntegerArgumentOctal(Tokenizer& tokens);
Integer ParseIntegerArgumentDecimal(Tokenizer& tokens);
Integer ParseIntegerArgumentHex(Tokenizer& tokens);

}  // namespace tq
