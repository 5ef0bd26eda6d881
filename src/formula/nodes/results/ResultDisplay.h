#pragma once
// Turns a finished result into the nodes that show it: the number in its
// notation or fraction form, the complex forms and the unit form chosen for a
// value with units. A result node owns one ResultDisplayState and builds its
// display through a ResultDisplay made for the call; the builders keep no
// pointer to the node.
//
// Failures: a MathException out of the unit-form choice (a NaN unit value, a
// unit valued 0, a power out of range) passes out of the builder; the result
// node then builds again with SetChooseUnitForms(false), which shows the
// value in the units it was computed in. A value that is NaN or infinite
// fails with MathException 157, a result without a value of the type with
// std::out_of_range; both are the result's error.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/FormulaNodeType.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/Complex.h"
#include "numbers/Integer.h"
#include "numbers/NumberMeasure.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"
#include "settings/ResultTypeParams.h"

namespace tq {

class CalcService;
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
    // The last display built for each number type, without a tree; never
    // changed, only copied, so that the slots may share one (a pending or
    // failed result's).
    std::array<std::shared_ptr<const CFormulaNode>, kSlotCount> cached;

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
                  CalcService& engine);

    // Each returns the node to append to the value holder, never null.
    std::unique_ptr<CFormulaNode> BuildIntegerDisplay(ParserExpression& result,
                                                      const IntegerResultTypeParams& params);
    std::unique_ptr<CFormulaNode> BuildRealDisplay(ParserExpression& result,
                                                   const RealResultTypeParams& params);
    std::unique_ptr<CFormulaNode> BuildRationalDisplay(ParserExpression& result,
                                                       const RationalResultTypeParams& params);
    std::unique_ptr<CFormulaNode> BuildComplexDisplay(ParserExpression& result,
                                                      const ComplexResultTypeParams& params);

    // The nodes of one number, appended to the collection at its size level:
    // [minus] mantissa [x 10^([minus] exponent)], rounded once to Precision
    // significant digits, powers of ten beyond ExpCount places.
    void BuildRealNodes(CFormulaNode& collection, const RealResultTypeParams& params,
                        const Real& value);
    // The units appended to the collection: a fraction when some power is
    // negative, under the unit category as a subscript when it is not the
    // built-in one.
    void BuildUnitNodes(const CompoundNumberMeasure& units, const ParserExpression& result,
                        CFormulaNode& collection);
    // One unit with its power (positive), at the collection's level.
    std::unique_ptr<CFormulaNode> BuildUnitFactor(const NumberMeasure& unit,
                                                  const CFormulaNode& collection);

    // The unit form for a value with units (`chosen` untouched when there is
    // none); digits: the precision at which unit values are read. May change
    // the state's unit text and unit type. A MathException passes.
    void ChooseRealUnitForm(std::int32_t digits, const ParserExpression& result,
                            const CompoundNumberMeasure& measure, const Real& value,
                            CoeffMeasure<Real>& chosen);
    void ChooseRationalUnitForm(std::int32_t digits, const ParserExpression& result,
                                const CompoundNumberMeasure& measure, const Rational& value,
                                CoeffMeasure<Rational>& chosen);
    void ChooseComplexUnitForm(std::int32_t digits, const ParserExpression& result,
                               const CompoundNumberMeasure& measure, const Complex& value,
                               CoeffMeasure<Complex>& chosen);

    // Off: values are shown in the units they were computed in, without a
    // unit form (the way back after a choice failed).
    void SetChooseUnitForms(bool choose) { chooseUnitForms_ = choose; }

    // The guard digits a Real or Complex value is fetched with and rounded
    // from, once, for the display.
    static constexpr std::int32_t kGuardDigits = 3;

private:
    template <typename Number>
    void ChooseUnitForm(std::int32_t digits, const ParserExpression& result,
                        const CompoundNumberMeasure& measure, const Number& value,
                        CoeffMeasure<Number>& chosen);
    // The position of the node's formula that decides which user units it
    // sees; -1 when the window does not say.
    std::int32_t FormulaPosition(const ParserExpression& result) const;
    // The cached display of the slot, for the tree, when it may be reused.
    std::unique_ptr<CFormulaNode> FromCache(ResultDisplayState::CacheSlot slot) const;
    // Keeps a copy of what was built and hands it out with every row's level.
    std::unique_ptr<CFormulaNode> Finish(ResultDisplayState::CacheSlot slot,
                                         std::unique_ptr<CFormulaNode> display);
    std::unique_ptr<CFormulaNode> NewNode(FormulaNodeType type, std::int32_t level) const;
    std::unique_ptr<CFormulaNode> NewText(FormulaNodeType type, std::u16string_view text,
                                          std::int32_t level) const;
    std::u16string String(std::int32_t id) const;

    NodeTree* tree_;
    std::int32_t sizeLevel_;
    ResultDisplayState& state_;
    CalcService& engine_;
    bool chooseUnitForms_ = true;
};

}  // namespace tq
