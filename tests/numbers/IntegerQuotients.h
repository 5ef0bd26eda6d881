#pragma once
// Integer quotients and remainders for every sign, read by the number class's
// test and by the engine's: the quotient rounds toward minus infinity and the
// remainder takes the divisor's sign, so that x = (x / y) y + r. Values are
// Python's x // y and x % y.

#include <cstdint>

namespace tq::test {

struct IntegerQuotientCase {
    std::int32_t x, y, quotient, remainder;
};

inline constexpr IntegerQuotientCase kIntegerQuotients[] = {
    // The four signs.
    {10, 3, 3, 1},
    {-10, 3, -4, 2},
    {10, -3, -4, -2},
    {-10, -3, 3, -1},
    {7, 3, 2, 1},
    {-7, 3, -3, 2},
    {7, -3, -3, -2},
    {-7, -3, 2, -1},
    {1, 2, 0, 1},
    {-1, 2, -1, 1},
    {1, -2, -1, -1},
    // Exact division and a zero dividend.
    {12, 4, 3, 0},
    {12, -4, -3, 0},
    {-12, 4, -3, 0},
    {-12, -4, 3, 0},
    {0, 5, 0, 0},
    {0, -3, 0, 0},
};

}  // namespace tq::test
