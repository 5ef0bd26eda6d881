#pragma once
// The angle measure the trigonometric functions of a formula work in, taken
// from the result options of the formula.

#include <cstdint>

namespace tq {

enum AngleMeasure : std::int32_t {
    ANGLE_RADIANS = 0,
    ANGLE_DEGREES = 1,
    ANGLE_GRADS = 2,  // 400 to the full turn
};

}  // namespace tq
