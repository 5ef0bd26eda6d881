#include "numbers/ExactLimits.h"

#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"

namespace tq {

void CheckExactResultBits(double bits) {
    if (!(bits <= kMaxExactBits))
        throw MathException(err::kOutOfRange);
}

}  // namespace tq
