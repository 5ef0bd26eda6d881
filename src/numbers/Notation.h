#pragma once
// The notation of an Integer result and of the literals read for it: the
// base its digits are written in.

#include <cstdint>

namespace tq {

enum Notation : std::int32_t {
    kNotationBinary = 0,
    kNotationOctal = 1,
    kNotationDecimal = 2,
    kNotationHex = 3,
};

}  // namespace tq
