#include "numbers/ExactLimits.h"

#include "numbers/ParserException.h"

namespace tq {

void CheckExactResultBits(double bits) {
    if (!(bits <= kMaxExactBits))
        throw MathException(157);
}

}  // namespace tq
