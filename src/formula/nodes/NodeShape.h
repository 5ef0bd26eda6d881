#pragma once
// The shape a node kind relies on in its rows: how many rows it has and, per
// row, how many elements and of which kinds. Formulas read from outside are
// checked against it before anything lays them out.

#include <cstdint>
#include <limits>
#include <vector>

#include "catalogue/FormulaNodeType.h"

namespace tq {

struct RowShape {
    std::int32_t minCount = 0;
    std::int32_t maxCount = std::numeric_limits<std::int32_t>::max();
    // Empty: any kind but a root, a results list or a result, which only
    // their own kinds hold.
    std::vector<FormulaNodeType> allowed{};
};

struct NodeShape {
    std::vector<RowShape> rows{};
};

}  // namespace tq
