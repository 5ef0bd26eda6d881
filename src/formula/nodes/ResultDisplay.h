#pragma once
// Turns a finished result into the nodes that show it: the number in its
// notation or fraction form, the complex forms and the unit form chosen for a
// value with units. A result node owns one ResultDisplayState and builds its
// display through a ResultDisplay made for the call; the builders keep no
// pointer to the node.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "numbers/CoeffMeasure.h"
#include "numbers/Complex.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"
#include "settings/ResultTypeParams.h"

namespace tq {

class CCalcEngine;
class CFormulaNode;
class NodeTree;
class ParserExpression;

// What a result node keeps for its display between relayouts.
struct ResultDisplayState {
    enum CacheSlot { kReal, kInteger, kRational, kComplex, kSlotCount };

    // The unit category of the display unit; empty when none was chosen.
    std::u16string unitText;
    // ResultType of the display unit last stored; 0 when none.
    std::int32_t unitType = 0;
    CoeffMeasure<Real> realUnit;
    CoeffMeasure<Integer> integerUnit;
    CoeffMeasure<Rational> rationalUnit;
    CoeffMeasure<Complex> complexUnit;
    // The last display built for each number type, owned and without a tree.
    std::array<std::unique_ptr<CFormulaNode>, kSlotCount> cached;

    ResultDisplayState();
    ~ResultDisplayState();
    ResultDisplayState(ResultDisplayState&&) noexcept;
    ResultDisplayState& operator=(ResultDisplayState&&) noexcept;

    void DropCachedDisplays();
    // Every slot becomes a copy of `node` (a pending or failed result shows
    // the same whatever its type).
    void SetAllCachedDisplays(const CFormulaNode& node);
};

// The builders for one result node. `tree` and `sizeLevel` are the node's; the
// nodes returned belong to that tree and go into the node's value holder.
class ResultDisplay {
public:
    ResultDisplay(NodeTree* tree, std::int32_t sizeLevel, ResultDisplayState& state,
                  CCalcEngine& engine);

    // Each returns the node to append to the value holder, never null.
    std::unique_ptr<CFormulaNode> BuildIntegerDisplay(ParserExpression& result,
                                                      const IntegerResultTypeParams& params);
    std::unique_ptr<CFormulaNode> BuildRealDisplay(ParserExpression& result,
                                                   const RealResultTypeParams& params);
    std::unique_ptr<CFormulaNode> BuildRationalDisplay(ParserExpression& result,
                                                       const RationalResultTypeParams& params);
    std::unique_ptr<CFormulaNode> BuildComplexDisplay(ParserExpression& result,
                                                      const ComplexResultTypeParams& params);

private:
    NodeTree* tree_;
    std::int32_t sizeLevel_;
    ResultDisplayState& state_;
    CCalcEngine& engine_;
};

}  // namespace tq
