#pragma once
// Test helper: the code of the MathException an operation throws, -1 when it
// throws none.

#include <cstdint>

#include "numbers/ParserException.h"

namespace tq::test {

template <class F>
std::int32_t ThrownCode(F&& operation) {
    try {
        operation();
    } catch (const MathException& e) {
        return e.Code();
    }
    return -1;
}

}  // namespace tq::test
