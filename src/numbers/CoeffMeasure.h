#pragma once
// One unit form of a value: the value equals the coefficient times the units.
// The unit converter builds them, result nodes and documents keep them.

#include "numbers/NumberMeasure.h"

namespace tq {

template <typename Number>
struct CoeffMeasure {
    Number coefficient{};
    CompoundNumberMeasure measure;
};

}  // namespace tq
