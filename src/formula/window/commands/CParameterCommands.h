#pragma once
// The commands that change how a result is shown: one of its display
// parameters (precision, angle measure, notation, complex form, fraction
// type) or the unit it is shown in. Each keeps the old and the new value and
// names the result by formula key and node id.

#include <cstdint>
#include <string>

#include "formula/window/commands/CFormulaCommand.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/Complex.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

class CNumberTypeFormulaNode;

// A result found again by formula and id; the base of the commands below.
class CResultCommand : public CFormulaCommand {
protected:
    CResultCommand(FormulaCaret& caret, const CNumberTypeFormulaNode& node);
    // Null when the result or its formula is gone.
    CNumberTypeFormulaNode* FindResult() const;
    // The result's formula laid out again after a change.
    void RelayoutResult(CNumberTypeFormulaNode& node);

    std::int32_t formulaKey_;
    std::int32_t nodeId_;
};

// One integer parameter through the result's getter and setter; the setter
// has the result calculated again.
class CChangeParameterCommand final : public CResultCommand {
public:
    using Getter = std::int32_t (CNumberTypeFormulaNode::*)() const;
    using Setter = void (CNumberTypeFormulaNode::*)(std::int32_t);

    CChangeParameterCommand(FormulaCaret& caret, CNumberTypeFormulaNode& node, std::int32_t value,
                            Getter getter, Setter setter);

    // False when the result is gone.
    bool Execute() override;
    void Undo() override;

private:
    bool Apply(std::int32_t value);

    Setter setter_;
    std::int32_t newValue_;
    std::int32_t oldValue_;
};

// The unit of one number type a result is shown in, with its category name.
template <typename Number>
class CChangeMeasureCommand final : public CResultCommand {
public:
    CChangeMeasureCommand(FormulaCaret& caret, CNumberTypeFormulaNode& node,
                          std::u16string unitCategory, const CoeffMeasure<Number>& unit);

    // False when the result is gone.
    bool Execute() override;
    void Undo() override;

private:
    bool Apply(const std::u16string& unitCategory, const CoeffMeasure<Number>& unit);

    std::u16string newCategory_;
    CoeffMeasure<Number> newUnit_;
    std::u16string oldCategory_;
    CoeffMeasure<Number> oldUnit_;
};

}  // namespace tq
