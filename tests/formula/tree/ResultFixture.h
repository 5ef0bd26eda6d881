#pragma once
// Formulas holding equations, calculated by the window's engine: builders
// for equations, the wait for every result of the formula to be stored (on
// the engine's messages, never on time), the relayout that follows a stored
// result, and what each result shows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DefinitionFixture.h"
#include "engine/AutoExpression.h"
#include "engine/EngineMessages.h"
#include "formula/ShownResult.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "resources/ExceptionText.h"

namespace tq::test {

class ResultFixture : public DefinitionFixture {
protected:
    ResultFixture() {
        services_.settings->AutoCalc = 1;
        services_.settings->AutoAdvance = 0;
        host_.engine->AnnounceFormulas({tree_->GetKey()});
    }

    // An equation of the left side's description appended to the row; its
    // results list comes with the first relayout.
    CEquationFormulaNode* AddEquation(NodeRow& row, std::u16string_view left,
                                      std::int32_t level = 0) {
        return static_cast<CEquationFormulaNode*>(AddNode(row, NODE_TYPE_EQUATION, {left}, level));
    }
    // The formula is one equation with results of these types.
    CEquationFormulaNode* BuildEquation(std::u16string_view left,
                                        const std::vector<std::int32_t>& types) {
        MainRow().DeleteAll();
        CEquationFormulaNode* equation = AddEquation(MainRow(), left);
        auto list = tree_->CreateNode(equation, NODE_TYPE_RESULTS_UNIFICATION, 0);
        for (std::int32_t type : types)
            static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(type);
        equation->GetResultsRow()->Append(std::move(list));
        Relayout();
        return Equation();
    }
    CEquationFormulaNode* Equation() const {
        return static_cast<CEquationFormulaNode*>(tree_->FindNodeOfType(NODE_TYPE_EQUATION));
    }
    CNumberTypeFormulaNode* Result(std::int32_t index) const {
        return Equation()->GetResult(index);
    }

    // Whether the engine holds a finished record for the result.
    bool Finished(const CNumberTypeFormulaNode& result) const {
        const ExpressionKey key{tree_->GetKey(), result.GetNodeId()};
        if (result.GetType() == NODE_TYPE_AUTO_ADVANCE) {
            AutoExpression record;
            return host_.engine->GetAutoResult(key, record) && record.IsDone();
        }
        ParserExpression record;
        return host_.engine->GetResult(key, record) && record.IsDone();
    }
    // Waits until every result of the formula is finished, then lays the
    // formula out as the window does after a stored result.
    void WaitAndShow() {
        for (;;) {
            host_.messages.Take();
            bool all = true;
            const CResultsUnificationFormulaNode* list = Equation()->GetResultsList();
            for (std::int32_t i = 0; list && i < list->GetElementRow()->GetCount(); ++i)
                all = all && Finished(*list->GetResultAt(i));
            if (all)
                break;
            const auto stored = host_.messages.WaitFor([&](const WindowMessage& m) {
                return m.id == WM_FORMULA_RESULT &&
                       m.wParam == static_cast<WParam>(tree_->GetKey()) &&
                       DecodeFormulaResult(m.lParam).stored;
            });
            ASSERT_TRUE(stored.has_value()) << "no result was stored";
        }
        ShowStored();
    }
    void ShowStored() { tree_->Relayout(RelayoutReason::StoredResult); }
    // Calculates the formula and shows its results once stored.
    void CalculateAndShow() {
        tree_->Calculate();
        WaitAndShow();
    }

    // The display of a result: its holder's nodes' texts joined by blanks.
    static std::u16string Shown(const CNumberTypeFormulaNode& result) {
        return test::ShownResult(result);
    }
    // The first display node of a result; null when it shows nothing.
    static const CFormulaNode* Display(const CNumberTypeFormulaNode& result) {
        const CFormulaNode* holder = result.GetValueHolder();
        return holder ? holder->GetRows().GetAt(0)->GetAt(0) : nullptr;
    }
    // The ids of the nodes that carry an error mark.
    std::set<std::int32_t> MarkedNodes() const {
        std::set<std::int32_t> marked;
        CollectMarks(*Root(), marked);
        return marked;
    }
    static void CollectMarks(const CFormulaNode& node, std::set<std::int32_t>& marked) {
        if (node.GetErrorMark())
            marked.insert(node.GetNodeId());
        for (const auto& row : node.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                CollectMarks(*row->GetAt(i), marked);
    }
    // Whether the node or any node below it takes typing.
    static bool AnyEditable(const CFormulaNode& node) {
        if (node.IsEditable())
            return true;
        for (const auto& row : node.GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                if (AnyEditable(*row->GetAt(i)))
                    return true;
        return false;
    }
};

}  // namespace tq::test
