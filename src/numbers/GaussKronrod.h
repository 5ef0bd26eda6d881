#pragma once
// The Gauss-Kronrod quadrature rule on [-1, 1]: the n-point Gauss rule with
// the n + 1 nodes that extend it to 2n + 1 points, every node and weight
// correct to a chosen precision (not rounded from a printed table), so that
// the rule is as good as the numbers it is applied to.

#include <cstdint>
#include <functional>
#include <vector>

#include "numbers/Real.h"

namespace tq {

class GaussKronrodRule {
public:
    // The rule with `gaussPoints` Gauss nodes (at least 1, at most 200) at
    // `bits` bits. Making it at thousands of digits takes a while: when given,
    // `checkpoint` is called between its steps, each a handful of operations
    // at that precision, and whatever it throws abandons the rule.
    GaussKronrodRule(std::int32_t gaussPoints, std::int32_t bits,
                     const std::function<void()>& checkpoint = {});

    std::int32_t GetGaussPoints() const { return n_; }
    std::int32_t GetPrecisionBits() const { return bits_; }

    // The non-negative half of the 2n + 1 nodes, from the largest down to 0:
    // node k and -node k share their weights. Odd k are the Gauss nodes.
    const std::vector<Real>& Nodes() const { return nodes_; }
    const std::vector<Real>& KronrodWeights() const { return kronrod_; }
    // 0 at the nodes the Gauss rule does not use.
    const std::vector<Real>& GaussWeights() const { return gauss_; }

private:
    std::int32_t n_;
    std::int32_t bits_;
    std::vector<Real> nodes_;
    std::vector<Real> kronrod_;
    std::vector<Real> gauss_;
};

}  // namespace tq
