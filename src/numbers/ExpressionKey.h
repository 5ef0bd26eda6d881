#pragma once
// Names one expression: the formula it belongs to and the node it came from.

#include <cstdint>

namespace tq {

struct ExpressionKey {
    std::int32_t formulaKey = -1;
    std::int32_t nodeId = -1;

    bool IsNone() const { return formulaKey == -1 && nodeId == -1; }
    friend auto operator<=>(const ExpressionKey&, const ExpressionKey&) = default;
};

}  // namespace tq
