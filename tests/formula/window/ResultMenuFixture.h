#pragma once
// A formula window's state whose formulas are equations calculated by the
// engine's worker: builders for equations with results of chosen types,
// the wait for every result to be stored (on the engine's messages) with the
// relayout that follows, what a result shows, and a menu described as text
// for tables.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/CVariableExpression.h"
#include "engine/EngineMessages.h"
#include "formula/FormulaFakes.h"
#include "formula/ShownResult.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/OneTextFormula.h"
#include "formula/window/ResultCommands.h"

namespace tq::test {

// "32986 - 33020[33025 - 34204]": each item's id, "-" for a separator, a
// submenu's items in brackets, "*" after a checked item, "!" after a
// disabled one.
inline std::string Describe(const std::vector<ContextMenuItem>& items) {
    std::string text;
    for (const ContextMenuItem& item : items) {
        if (!text.empty())
            text += ' ';
        if (item.kind == MenuItemKind::Separator) {
            text += '-';
            continue;
        }
        text += std::to_string(item.commandId);
        if (item.checked)
            text += '*';
        if (!item.enabled)
            text += '!';
        if (item.kind == MenuItemKind::Submenu)
            text += '[' + Describe(item.subItems) + ']';
    }
    return text;
}

// Fills the left row of an equation from blank-separated tokens: "+", "-"
// and "*" are operators, anything else an edit text.
inline void FillLeft(CFormulaTree& tree, CFormulaNode& equation, std::u16string_view tokens) {
    NodeRow& row = *equation.GetRows().GetAt(0);
    row.DeleteAll();
    std::size_t at = 0;
    while (at < tokens.size()) {
        const std::size_t end = std::min(tokens.find(u' ', at), tokens.size());
        const std::u16string_view token = tokens.substr(at, end - at);
        at = end + 1;
        if (token.empty())
            continue;
        FormulaNodeType type = NODE_TYPE_EDIT_STRING;
        if (token == u"+")
            type = NODE_TYPE_PLUS;
        else if (token == u"-")
            type = NODE_TYPE_MINUS;
        else if (token == u"*")
            type = NODE_TYPE_MULTIPLICATION;
        auto node = tree.CreateNode(&equation, type, 0);
        if (type == NODE_TYPE_EDIT_STRING)
            node->SetText(token);
        row.Append(std::move(node));
    }
}

// A result's display: its holder's nodes' texts joined by blanks.
inline std::u16string Shown(const CNumberTypeFormulaNode& result) {
    return ShownResult(result);
}

// The caret on the node's own stop of that kind, else on the first stop
// inside it (a result's stops are those of what it shows); false when the
// node has none.
inline bool PlaceCaretIn(CFormulaCaret& caret, CFormulaNode& node, std::int32_t kind) {
    caret.PlaceAtNode(&node, false, kind, -1, 0);
    const CaretStop* stop = caret.GetCurrentStop();
    if (stop && stop->GetNode() == &node)
        return true;
    const CaretStopList& stops = caret.GetStopList(node.GetFormulaKey());
    for (std::int32_t i = 0; i < stops.GetCount(); ++i) {
        CaretStop* candidate = stops.GetAt(i);
        for (const CFormulaNode* up = candidate->GetNode(); up; up = up->GetParent()) {
            if (up == &node) {
                caret.SetCurrentStop(candidate);
                return true;
            }
        }
    }
    return false;
}

class ResultMenuFixture : public ::testing::Test {
protected:
    ResultMenuFixture() {
        services_.settings->AutoCalc = 1;
        services_.settings->AutoAdvance = 0;
        // The worker waits this long after a submission before it evaluates.
        services_.settings->AutoCalcDelay = 1;
        placement_.SetClientSize(800, 600);
    }

    // A new document formula: one equation of the left side's tokens with
    // results of these ResultTypes, laid out, announced and calculated.
    CFormulaTree& AddEquation(std::u16string_view left, std::initializer_list<std::int32_t> types,
                              bool announce = true) {
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        row.DeleteAll();
        auto equation = tree->CreateNode(root, NODE_TYPE_EQUATION, 0);
        FillLeft(*tree, *equation, left);
        auto list = tree->CreateNode(equation.get(), NODE_TYPE_RESULTS_UNIFICATION, 0);
        for (std::int32_t type : types)
            static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(type);
        equation->GetRows().GetAt(1)->Append(std::move(list));
        row.Append(std::move(equation));
        CFormulaTree& made = *tree;
        window_.AppendFormula(std::move(tree));
        if (announce)
            announced_.push_back(made.GetKey());
        window_.GetEngine().AnnounceFormulas(announced_);
        made.Relayout(RelayoutReason::Calculate);
        return made;
    }
    // A unit the include files would define ("km(km, length)" = "1000 m"),
    // filed under an include formula, above every document formula.
    void DefineUnit(std::u16string_view head, std::u16string_view body) {
        auto include = std::make_unique<CFormulaTree>(&window_, true);
        FillWithText(*include, u"");
        const std::int32_t key = include->GetKey();
        window_.AppendIncludeFormula(std::move(include));
        const FormulaWindowRef ref = window_.GetEngineWindow();
        const ParserExpression left(ref, key, 2, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                                    ParserString(head, 2), -1, kNotationDecimal, ANGLE_RADIANS);
        const CVariableExpression right =
            CVariableExpression::UserVariable(ref, key, 1, EXPRESSION_USER_UNIT, NUMBER_TYPE_NONE,
                                              ParserString(), u"", u"", ParserString(body, 1));
        window_.GetEngine().DefineSymbol(left, right);
    }
    static CEquationFormulaNode* EquationOf(const CFormulaTree& tree) {
        return static_cast<CEquationFormulaNode*>(tree.FindNodeOfType(NODE_TYPE_EQUATION));
    }
    static CNumberTypeFormulaNode* ResultOf(const CFormulaTree& tree, std::int32_t index = 0) {
        CEquationFormulaNode* equation = EquationOf(tree);
        return equation ? equation->GetResult(index) : nullptr;
    }

    // The result's record is stored, and for `text`: a record of an earlier
    // text of the formula, stored before it changed, is not this one's.
    bool Done(const CNumberTypeFormulaNode& result, const ParserString& text) {
        const ExpressionKey key{result.GetFormulaKey(), result.GetNodeId()};
        if (result.GetType() == NODE_TYPE_AUTO_ADVANCE) {
            AutoExpression record;
            return window_.GetEngine().GetAutoResult(key, record) && record.IsDone() &&
                   record.GetText() == text;
        }
        ParserExpression record;
        return window_.GetEngine().GetResult(key, record) && record.IsDone() &&
               record.GetText() == text;
    }
    bool AllDone(const CFormulaTree& tree) {
        CEquationFormulaNode* equation = EquationOf(tree);
        ParserString text;
        RowToParserString(equation->GetLeftRow(), &text);
        const CResultsUnificationFormulaNode* list = equation->GetResultsList();
        for (std::int32_t i = 0; list && i < list->GetElementRow()->GetCount(); ++i)
            if (!Done(*list->GetResultAt(i), text))
                return false;
        return true;
    }
    // Until every result of the formula is stored for the text its left side
    // holds now.
    void WaitStored(const CFormulaTree& tree) {
        for (;;) {
            messages_.Take();
            if (AllDone(tree))
                break;
            const auto stored = messages_.WaitFor([&](const WindowMessage& m) {
                return m.id == WM_FORMULA_RESULT &&
                       m.wParam == static_cast<WParam>(tree.GetKey()) &&
                       DecodeFormulaResult(m.lParam).stored;
            });
            ASSERT_TRUE(stored.has_value()) << "no result was stored";
        }
    }
    // Then the formula laid out as the window does after a stored result.
    void WaitAndShow(CFormulaTree& tree) {
        WaitStored(tree);
        CriticalSectionGuard guard(window_.GetLock());
        tree.Relayout(RelayoutReason::StoredResult);
    }

    // The caret in the result, or on the equation's sign.
    void CaretOn(CFormulaNode& node) {
        ASSERT_TRUE(
            PlaceCaretIn(window_.GetCaret(), node,
                         node.GetType() == NODE_TYPE_EQUATION ? CARET_ON_GLYPH : CARET_BEFORE));
    }

    FormulaServices services_;
    gfx::FakeTextMetrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_};
    FormulaPlacement placement_{window_};
    ResultCommands commands_{window_, placement_};
    std::vector<std::int32_t> announced_;
};

}  // namespace tq::test
