#pragma once
// The mpmath-generated cases shared by the Complex and complex-function tests.

#include <cstdint>

namespace tq::test {

struct ComplexFunctionCase {
    const char* function;
    std::int32_t measure;
    const char *zr, *zi, *wr, *wi;
    std::uint32_t counter;
    const char *er, *ei;
    std::uint32_t counterAfter;
};

struct ComplexArithmeticCase {
    const char* operation;
    const char *zr, *zi, *wr, *wi, *er, *ei;
};

#include "numbers/ComplexExpected.inc"

}  // namespace tq::test
