#pragma once
// Formulas holding definitions, sums and products, with the window's engine:
// builders for the structures, the engine's record of a definition, and a
// second formula below whose expressions the engine evaluates.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "StructureFixture.h"
#include "engine/CVariableExpression.h"
#include "engine/EngineMessages.h"
#include "engine/ParserExpression.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/kinds/CAssignmentFormulaNodes.h"
#include "formula/nodes/kinds/CMultiOperationFormulaNodes.h"

namespace tq::test {

class DefinitionFixture : public StructureFixture {
protected:
    // The key and position of a formula below the one under test.
    static constexpr std::int32_t kBelow = 90;

    DefinitionFixture() {
        // The worker waits this long after a submission before it evaluates.
        services_.settings->AutoCalcDelay = 1;
        host_.positions[kBelow] = 2;
    }

    // A definition of that type appended to the row: name and expression from
    // descriptions.
    CAssignmentFormulaNode* AddDefinition(NodeRow& row, FormulaNodeType type,
                                          std::u16string_view name,
                                          std::u16string_view expression) {
        return static_cast<CAssignmentFormulaNode*>(AddNode(row, type, {name, expression}));
    }
    // A sum or product with its parts as text conversion makes them.
    CMultiOperationFormulaNode* AddBigOperator(NodeRow& row, FormulaNodeType type,
                                               std::u16string_view variable,
                                               std::u16string_view start, std::u16string_view upper,
                                               std::u16string_view body, std::int32_t level = 0) {
        return static_cast<CMultiOperationFormulaNode*>(
            AddWithArguments(row, type, {variable, start, upper, body}, level));
    }

    ExpressionKey KeyOf(const CFormulaNode* node) const {
        return {tree_->GetKey(), node->GetNodeId()};
    }
    // The variable's definition text filed at the node's key; empty when none.
    std::u16string DefinitionText(const CFormulaNode* node) {
        CVariableExpression record;
        if (!host_.engine->GetVariableDefinition(KeyOf(node), record) &&
            !host_.engine->GetUnitDefinition(KeyOf(node), record))
            return u"";
        return record.GetText().GetText();
    }

    // The formula below evaluates the text as a Real: its record once the
    // worker has stored it.
    ParserExpression EvaluateBelow(const std::u16string& text) {
        host_.messages.Take();
        const ParserExpression expression(host_.GetEngineWindow(), kBelow, 1, EXPRESSION_RESULT,
                                          NUMBER_TYPE_REAL, ParserString(text, 1), 15,
                                          kNotationDecimal, ANGLE_RADIANS);
        host_.engine->Submit(expression);
        host_.engine->AnnounceFormulas({tree_->GetKey(), kBelow});
        const auto stored = host_.messages.WaitFor([](const WindowMessage& m) {
            return m.id == WM_FORMULA_RESULT && m.wParam == kBelow &&
                   DecodeFormulaResult(m.lParam).stored;
        });
        EXPECT_TRUE(stored.has_value());
        ParserExpression result;
        EXPECT_TRUE(host_.engine->GetResult(expression.GetKey(), result));
        return result;
    }
    // How often the formula below was asked to calculate again since the
    // last call.
    std::int32_t RecalculationRequestsBelow() {
        std::int32_t count = 0;
        for (const WindowMessage& m : host_.messages.Take())
            if (m.id == WM_FORMULA_RESULT && m.wParam == kBelow &&
                DecodeFormulaResult(m.lParam) == FormulaResultNotice{.recalculate = true})
                ++count;
        return count;
    }
    std::size_t Restyles() const {
        std::size_t count = 0;
        for (std::uint32_t message : host_.application.sent)
            count += message == WM_FORMULA_RESTYLE ? 1 : 0;
        return count;
    }
};

}  // namespace tq::test
