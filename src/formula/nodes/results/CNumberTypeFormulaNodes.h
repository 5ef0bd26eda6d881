#pragma once
// The results of an equation: each hands the equation's left side to the
// engine as an expression of its number type and shows the engine's answer
// in its value holder: the value, "~" while it is pending, "..." while
// automatic calculation is off, or the error text one size level smaller.
// The automatic result lets the engine choose the type. Also the factories
// that append or replace a result in a results list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CalcServiceRef.h"
#include "engine/ExpressionTypes.h"
#include "engine/FormulaWindow.h"
#include "formula/nodes/CNodeKind.h"
#include "formula/nodes/results/ResultDisplay.h"
#include "numbers/AngleMeasure.h"
#include "numbers/ExpressionKey.h"
#include "numbers/Notation.h"
#include "numbers/ParserException.h"
#include "settings/ResultTypeParams.h"

namespace tq {

class CResultsUnificationFormulaNode;
class ParserExpression;
class ParserString;

class CNumberTypeFormulaNode : public CFormulaNode {
public:
    // Withdraws the expression of a shown node (one holding its engine
    // reference), unless its formula shows another node under its id.
    ~CNumberTypeFormulaNode() override;

    // No glyph: a selected result gets the selection background only.
    void DrawSelf(gfx::Graphics& graphics) override;
    void CalcBaseline() override;
    // Rebuilds the display from what the engine holds; never throws.
    void Restructure(std::int32_t* index) override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    // Without cached displays, with an engine reference of its own.
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    void WithdrawCalculation() override;
    // Hidden: the engine reference goes (the expression stays filed).
    void SetVisible(std::int32_t visible) override;
    // Closed to typing and deleting, except the node itself and its holder.
    void ResetEditFlags() override;
    // One row holding at most the value holder.
    const NodeShape& GetShape() const override;

    // Submits the expression of the node's number type for the text.
    virtual void StartCalculation(const ParserString* text) = 0;

    // Options; each setter stores and has the result calculated again.
    virtual std::int32_t GetPrecision() const { return 0; }
    virtual void SetPrecision(std::int32_t) {}
    virtual std::int32_t GetNotation() const { return kNotationDecimal; }
    virtual void SetNotation(std::int32_t) {}
    virtual std::int32_t GetAngleMeasure() const { return 0; }
    virtual void SetAngleMeasure(std::int32_t) {}
    virtual std::int32_t GetComplexForm() const { return 0; }
    virtual void SetComplexForm(std::int32_t) {}
    virtual std::int32_t GetFractionType() const { return 0; }
    virtual void SetFractionType(std::int32_t) {}
    // The ResultType the node shows; 0 for none.
    virtual std::int32_t GetResultType() const = 0;

    // The unit category of the display unit; empty when none was chosen.
    const std::u16string* GetUnitText() const { return &display_.unitText; }
    void SetUnitText(std::u16string text) { display_.unitText = std::move(text); }
    std::int32_t GetUnitType() const { return display_.unitType; }
    CoeffMeasure<Real>* GetRealUnit() { return &display_.realUnit; }
    CoeffMeasure<Integer>* GetIntegerUnit() { return &display_.integerUnit; }
    CoeffMeasure<Rational>* GetRationalUnit() { return &display_.rationalUnit; }
    CoeffMeasure<Complex>* GetComplexUnit() { return &display_.complexUnit; }
    const CoeffMeasure<Real>* GetRealUnit() const { return &display_.realUnit; }
    const CoeffMeasure<Integer>* GetIntegerUnit() const { return &display_.integerUnit; }
    const CoeffMeasure<Rational>* GetRationalUnit() const { return &display_.rationalUnit; }
    const CoeffMeasure<Complex>* GetComplexUnit() const { return &display_.complexUnit; }
    // Each stores the unit of its type and drops the cached displays, so the
    // next layout shows the value in it.
    void SetUnit(const CoeffMeasure<Real>& unit);
    void SetUnit(const CoeffMeasure<Integer>& unit);
    void SetUnit(const CoeffMeasure<Rational>& unit);
    void SetUnit(const CoeffMeasure<Complex>& unit);

    // The collection at index 0 of the value row; null when there is none.
    CFormulaNode* GetValueHolder() const;
    NodeRow* GetValueRow() const { return rows_.GetAt(0); }
    // A new empty holder at index 0 of the value row.
    void CreateValueHolder();
    bool HasCachedDisplay(ResultDisplayState::CacheSlot slot) const {
        return display_.cached[slot] != nullptr;
    }

protected:
    CNumberTypeFormulaNode(NodeTree* tree, std::int32_t sizeLevel, FormulaNodeType type);
    explicit CNumberTypeFormulaNode(FormulaNodeType type);

    // The display for the engine's record, or null to show nothing. May
    // throw: the caller shows the failure.
    virtual std::unique_ptr<CFormulaNode> BuildFromEngine() = 0;
    // Fixed types show "..." while automatic calculation is off.
    virtual bool WaitsForAutoCalc() const { return true; }
    // Copies what the concrete kind adds; the base part is copied already.
    virtual void CopyOptionsInto(CNumberTypeFormulaNode& copy) const = 0;

    CalcService* GetEngine() const { return engine_.get(); }
    ExpressionKey GetKey() const { return {GetFormulaKey(), GetNodeId()}; }
    FormulaWindowRef GetEngineWindow() const;
    // A plain expression of the node: kind result, the node's key.
    void SubmitTyped(const ParserString* text, NumberType numberType, std::int32_t precision,
                     Notation notation, AngleMeasure angle);
    // The result, computed again with the options as they now are.
    void Recalculate();

    // "~", also put into every cache so that no older value shows again.
    std::unique_ptr<CFormulaNode> PendingText();
    // The failure's text one size level smaller; marks the node it names.
    std::unique_ptr<CFormulaNode> ErrorText(const ParserException& failure, std::int32_t errorNode);
    // What the record says when it holds no value: pending, failed, or
    // nothing (null with `*done` false) when it has a value to build.
    std::unique_ptr<CFormulaNode> StateOf(const ParserExpression& record, bool* hasValue);
    ResultDisplay MakeDisplay();
    // The value's display by `build` (called with a ResultDisplay); when a
    // unit form cannot be chosen (a MathException), the value is shown
    // again in the units it was computed in.
    template <typename Build>
    std::unique_ptr<CFormulaNode> BuildValue(Build build) {
        try {
            ResultDisplay display = MakeDisplay();
            return build(display);
        } catch (const MathException&) {
            ResultDisplay plain = MakeDisplay();
            plain.SetChooseUnitForms(false);
            return build(plain);
        }
    }

private:
    void AcquireEngine();
    std::unique_ptr<CFormulaNode> TextNode(FormulaNodeType type, std::int32_t level,
                                           std::u16string_view text);
    // The display for a failure thrown while the display was built.
    std::unique_ptr<CFormulaNode> CurrentFailureText();
    // Numbers a new display with the ids this result's displays had before:
    // `freed` (the display it replaces, just taken out) first, then older
    // ones no node of the formula holds, at most `counter`; new ids only
    // beyond those.
    void NumberDisplay(CFormulaNode& display, const std::vector<std::int32_t>& freed,
                       std::int32_t counter);
    // Keeps `freed` first among the ids to number the next display with.
    void KeepDisplayIds(const std::vector<std::int32_t>& freed);

    CalcServiceRef engine_;
    ResultDisplayState display_;
    // The ids this result's displays were numbered with, the shown one's
    // first. Every layout builds the display anew and may show nothing for
    // a while (no record yet); numbered again from these, the displays do
    // not move the formula's id counter, so that a redone edit numbers
    // what it makes as its first run did.
    std::vector<std::int32_t> displayIds_;
};

// The options record of each fixed result type, its defaults in the
// settings and its display.
template <ResultType>
struct FixedResultOptions;
template <>
struct FixedResultOptions<RESULT_TYPE_REAL> {
    using Params = RealResultTypeParams;
};
template <>
struct FixedResultOptions<RESULT_TYPE_INTEGER> {
    using Params = IntegerResultTypeParams;
};
template <>
struct FixedResultOptions<RESULT_TYPE_RATIONAL> {
    using Params = RationalResultTypeParams;
};
template <>
struct FixedResultOptions<RESULT_TYPE_COMPLEX> {
    using Params = ComplexResultTypeParams;
};

// A result of one fixed number type with the options of that type: each
// option it has a setter stores and has the result calculated again; those
// it lacks read as the base's defaults.
template <ResultType kType>
class CFixedResultFormulaNode final : public CNumberTypeFormulaNode {
public:
    using Params = typename FixedResultOptions<kType>::Params;

    CFixedResultFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CFixedResultFormulaNode();

    void StartCalculation(const ParserString* text) override;
    std::int32_t GetPrecision() const override;
    void SetPrecision(std::int32_t precision) override;
    std::int32_t GetNotation() const override;
    void SetNotation(std::int32_t notation) override;
    std::int32_t GetAngleMeasure() const override;
    void SetAngleMeasure(std::int32_t angle) override;
    std::int32_t GetComplexForm() const override;
    void SetComplexForm(std::int32_t form) override;
    std::int32_t GetFractionType() const override;
    void SetFractionType(std::int32_t type) override;
    std::int32_t GetResultType() const override { return kType; }
    const Params& GetParams() const { return params_; }
    // Copied in without a new calculation (a reader fills its node so).
    void SetParams(const Params& params) { params_ = params; }

protected:
    std::unique_ptr<CFormulaNode> NewOfSameKind() const override;
    // An expression the engine does not know shows nothing as an Integer
    // and "~" as any other type.
    std::unique_ptr<CFormulaNode> BuildFromEngine() override;
    void CopyOptionsInto(CNumberTypeFormulaNode& copy) const override;

private:
    Params params_;
};

using CRealNumberTypeFormulaNode = CFixedResultFormulaNode<RESULT_TYPE_REAL>;
using CIntegerNumberTypeFormulaNode = CFixedResultFormulaNode<RESULT_TYPE_INTEGER>;
using CRationalNumberTypeFormulaNode = CFixedResultFormulaNode<RESULT_TYPE_RATIONAL>;
using CComplexNumberTypeFormulaNode = CFixedResultFormulaNode<RESULT_TYPE_COMPLEX>;

extern template class CFixedResultFormulaNode<RESULT_TYPE_REAL>;
extern template class CFixedResultFormulaNode<RESULT_TYPE_INTEGER>;
extern template class CFixedResultFormulaNode<RESULT_TYPE_RATIONAL>;
extern template class CFixedResultFormulaNode<RESULT_TYPE_COMPLEX>;

// The result whose number type the engine chooses: the first enabled type
// in the settings' order that succeeds. Carries the options of all four.
class CAutoAdvanceFormulaNode final
    : public CNodeKind<CAutoAdvanceFormulaNode, CNumberTypeFormulaNode> {
public:
    CAutoAdvanceFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CAutoAdvanceFormulaNode();

    // Withdraws the previous expression first, then submits.
    void StartCalculation(const ParserString* text) override;
    // By the type of the value shown: -1 while there is none.
    std::int32_t GetPrecision() const override;
    void SetPrecision(std::int32_t precision) override;
    std::int32_t GetNotation() const override;
    void SetNotation(std::int32_t notation) override;
    std::int32_t GetAngleMeasure() const override;
    void SetAngleMeasure(std::int32_t angle) override;
    std::int32_t GetComplexForm() const override { return complex_.ComplexForm; }
    void SetComplexForm(std::int32_t form) override;
    std::int32_t GetFractionType() const override { return rational_.FractionType; }
    void SetFractionType(std::int32_t type) override;
    // The type of the value the engine kept; 0 while there is none (not
    // known, pending or failed).
    std::int32_t GetResultType() const override;
    std::int32_t GetKeptType() const { return keptType_; }

    // Copied in without a new calculation (the preview fills its node so).
    void SetRealParams(const RealResultTypeParams& params) { real_ = params; }
    void SetIntegerParams(const IntegerResultTypeParams& params) { integer_ = params; }
    void SetRationalParams(const RationalResultTypeParams& params) { rational_ = params; }
    void SetComplexParams(const ComplexResultTypeParams& params) { complex_ = params; }
    const RealResultTypeParams& GetRealParams() const { return real_; }
    const IntegerResultTypeParams& GetIntegerParams() const { return integer_; }
    const RationalResultTypeParams& GetRationalParams() const { return rational_; }
    const ComplexResultTypeParams& GetComplexParams() const { return complex_; }

protected:
    std::unique_ptr<CFormulaNode> BuildFromEngine() override;
    // Shows "~" until a value comes, whatever automatic calculation says.
    bool WaitsForAutoCalc() const override { return false; }
    void CopyOptionsInto(CNumberTypeFormulaNode& copy) const override;

private:
    std::int32_t keptType_ = 0;
    RealResultTypeParams real_;
    IntegerResultTypeParams integer_;
    RationalResultTypeParams rational_;
    ComplexResultTypeParams complex_;
};

// Whether the node is a result (a CNumberTypeFormulaNode) of any type.
bool IsResultNode(const CFormulaNode& node);
// A result node of that ResultType (1 automatic, 2 Real, 3 Integer, 4
// Rational, 5 Complex) with its value holder; null for any other code.
std::unique_ptr<CNumberTypeFormulaNode> MakeResultNode(NodeTree* tree, std::int32_t sizeLevel,
                                                       std::int32_t resultType);
// A clone of the list with a new result of the type appended.
std::unique_ptr<CFormulaNode> CloneResultsWithAddedResult(
    const CResultsUnificationFormulaNode& list, std::int32_t resultType);
// A clone of the list whose result of the old node's id is replaced, at the
// same index, by a new one of the type; null when the list holds no such
// result.
std::unique_ptr<CFormulaNode> CloneResultsWithChangedResult(
    const CResultsUnificationFormulaNode& list, const CFormulaNode& oldResult,
    std::int32_t resultType);

}  // namespace tq
