/*
 * Turns a failed ceiling test into an exception; a NaN estimate fails too.
 */
#include "numbers/ExactLimits.h"

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"

namespace tq {

void CheckExactResultBits(double bits) {
    if (!IsWithinExactCeiling(bits))
        throw MathException(err::kOutOfRange);
}

}  // namespace tq
