#include "formula/window/WindowInserts.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/kinds/CScriptFormulaNodes.h"
#include "formula/tree/NodeKinds.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/commands/UserActionGroup.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

using Op = InsertOperation;

RelayoutReason EditReason(const CFormulaTree& formula) {
    const CSettings* settings = formula.GetSettings();
    return settings && settings->AutoCalc ? RelayoutReason::Calculate : RelayoutReason::Layout;
}

bool InFreeText(const CFormulaCaret& caret) {
    const CaretStop* stop = caret.GetCurrentStop();
    return stop && stop->GetNode() && stop->GetNode()->GetType() == NODE_TYPE_TEXT_STRING;
}

// The caret at the empty value of a new assignment: an "=" typed there is
// the second half of ":=", not an equation.
bool AtEmptyDefinitionValue(const CFormulaCaret& caret) {
    const CaretStop* stop = caret.GetCurrentStop();
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    const CFormulaNode* parent = node ? node->GetParent() : nullptr;
    if (!parent || parent->GetType() != NODE_TYPE_ASSIGNMENT || !node->IsEmptyPlaceholder())
        return false;
    const NodeRow* value = parent->GetRows().GetAt(1);
    return value && value->GetCount() == 1 && value->GetAt(0) == node;
}

// An operator that binds more loosely than a power, so that typed at the end
// of a one-element exponent it goes after the power: x^2+1 reads as the
// engine's linear syntax does.
bool EndsAnExponent(const InsertAction& action) {
    switch (action.operation) {
        case InsertOperation::NodeOfType:
            return action.argument == NODE_TYPE_PLUS || action.argument == NODE_TYPE_MINUS ||
                   action.argument == NODE_TYPE_MULTIPLICATION ||
                   action.argument == NODE_TYPE_DIVISION || action.argument == NODE_TYPE_COMMA ||
                   action.argument == NODE_TYPE_EQUATION;
        case InsertOperation::CloseBracket:
        case InsertOperation::WholeEquation:
            return true;
        default:
            return false;
    }
}

// With the caret at the end of a power's exponent that holds one name or
// number, and nothing selected: the caret after the power.
void LeaveOneElementExponent(CFormulaCaret& caret) {
    const CaretStop* stop = caret.GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    CFormulaNode* power = node ? node->GetParent() : nullptr;
    if (!power || power->GetType() != NODE_TYPE_POWER_TO || caret.GetSelectedCount() != 0 ||
        caret.GetTextSelectionCount() != 0)
        return;
    const NodeRow* exponent = power->GetRows().GetAt(1);
    if (!exponent || exponent->GetCount() != 1 || exponent->GetAt(0) != node ||
        node->GetType() != NODE_TYPE_EDIT_STRING || node->IsEmptyPlaceholder())
        return;
    const bool atEnd =
        stop->GetKind() == CARET_AFTER ||
        (stop->GetKind() == CARET_IN_TEXT && stop->GetCharIndex() >= node->GetTextLength());
    if (atEnd)
        caret.PlaceAtNode(power, false, CARET_AFTER, -1, 0);
}

// Gives a new bracket its style; an open bracket that a close bracket holds
// pairs with it, and the pair looks alike.
void ShapeBracket(CFormulaNode& node, std::int32_t square, bool matchHolder) {
    auto* bracket = dynamic_cast<CBraceFormulaNode*>(&node);
    if (!bracket)
        return;
    bracket->SetSquare(square);
    CFormulaNode* holder = node.GetParent();
    if (matchHolder && holder && holder->GetType() == NODE_TYPE_CLOSE_BRACE)
        static_cast<CBraceFormulaNode*>(holder)->SetSquare(square);
}

// The formula's insertion of a node of the type, which keeps its locked parts.
auto ByType(FormulaNodeType type) {
    return [type](CFormulaTree& formula, CFormulaNode** node, CFormulaNode** old,
                  CaretSnapshot* after) { return formula.InsertByType(type, node, old, after); };
}

// A node kinds' insertion at the caret.
auto AtCaret(FormulaCaret& caret, InsertByTypeOperation insert) {
    return [&caret, insert](CFormulaTree&, CFormulaNode** node, CFormulaNode** old,
                            CaretSnapshot* after) { return insert(&caret, node, old, after); };
}

using TextInsertion = std::unique_ptr<CFormulaNode> (*)(FormulaCaret*, CFormulaNode**,
                                                        CFormulaNode**, CaretSnapshot*,
                                                        std::u16string_view);

// A node kinds' insertion at the caret that takes a text.
auto AtCaret(FormulaCaret& caret, TextInsertion insert, std::u16string text) {
    return [&caret, insert, text = std::move(text)](CFormulaTree&, CFormulaNode** node,
                                                    CFormulaNode** old, CaretSnapshot* after) {
        return insert(&caret, node, old, after, text);
    };
}

}  // namespace

bool WindowInserts::Run(WindowCommand command) {
    const std::optional<InsertAction> action = FindInsertAction(command);
    if (!action)
        return false;
    CriticalSectionGuard guard(window_.GetLock());
    if (!window_.GetCaret().GetCurrentStop())
        return true;
    if (IsLetterCommand(command)) {
        InsertResourceText(action->argument);
        return true;
    }
    // Free text takes only characters; a text string may start anywhere.
    if (InFreeText(window_.GetCaret()) && command != WindowCommand::InsertTextString)
        return true;
    if (command == WindowCommand::EquationWholeFormula &&
        AtEmptyDefinitionValue(window_.GetCaret()))
        return true;
    window_.HideSuggestions();
    if (EndsAnExponent(*action))
        LeaveOneElementExponent(window_.GetCaret());
    Insert(*action);
    placement_.RefreshPlacement();
    placement_.ScrollToCaret(false);
    return true;
}

void WindowInserts::Insert(const InsertAction& action) {
    FormulaCaret& caret = window_.GetCaret();
    const std::int32_t argument = action.argument;
    switch (action.operation) {
        case Op::None:
            return;
        case Op::NodeOfType:
            return InsertOne(ByType(argument));
        case Op::OpenBracket:
            return InsertOne(AtCaret(caret, InsertOpenBrace), [argument](CFormulaNode& bracket) {
                ShapeBracket(bracket, argument, true);
            });
        case Op::CloseBracket:
            return InsertOne(AtCaret(caret, InsertCloseBrace), [argument](CFormulaNode& bracket) {
                ShapeBracket(bracket, argument, false);
            });
        case Op::BracketPair:
            return InsertBracketPair(argument);
        case Op::Function:
            return InsertFunction(argument);
        case Op::PowerTemplate:
            return InsertOne(AtCaret(caret, InsertPower, strings_->GetString(argument)));
        case Op::ResourceText:
            return InsertResourceText(argument);
        case Op::SubscriptedName:
            return InsertOne(AtCaret(caret, InsertSubscript, strings_->GetString(argument)));
        case Op::WholeEquation:
            return InsertOne([&caret](CFormulaTree&, CFormulaNode** node, CFormulaNode** old,
                                      CaretSnapshot* after) {
                return InsertEquation(&caret, node, old, after, true);
            });
    }
}

CFormulaTree* WindowInserts::CaretFormula() const {
    const NodeTree* tree = window_.GetCaret().GetCurrentTree();
    return tree ? window_.FindDocumentFormula(tree->GetKey()) : nullptr;
}

CFormulaTree* WindowInserts::Prepare() {
    if (window_.GetCaret().IsWholeFormulaSelected())
        window_.GetHistory().DeleteTrees(false);
    return CaretFormula();
}

std::optional<std::int32_t> WindowInserts::Edit(CFormulaTree& formula,
                                                const EditOperation& operation, bool endGroup,
                                                const std::function<void(CFormulaNode&)>& shape) {
    CFormulaNode* made = nullptr;
    CFormulaNode* oldParent = nullptr;
    CaretSnapshot after;
    std::unique_ptr<CFormulaNode> clone = operation(formula, &made, &oldParent, &after);
    // Not every operation goes through InsertByType, which refuses the same.
    if (!clone || !formula.KeepsLockedPartsAtCaret(*clone))
        return std::nullopt;
    if (made && shape)
        shape(*made);
    const std::int32_t id = made ? made->GetNodeId() : -1;
    if (!formula.ReplaceNodes(oldParent, std::move(clone), after, endGroup))
        return std::nullopt;
    window_.GetCaret().UpdateRememberedX();
    return id;
}

bool WindowInserts::PlaceInBracket(CFormulaTree& formula, std::int32_t bracketId,
                                   std::int32_t index) {
    const CFormulaNode* bracket = formula.FindNode(bracketId);
    const NodeRow* row = bracket ? bracket->GetRows().GetAt(0) : nullptr;
    if (!row || row->GetCount() == 0)
        return false;
    const bool before = index < row->GetCount();
    const CFormulaNode* element = row->GetAt(before ? index : row->GetCount() - 1);
    CaretSnapshot at;
    // A filled text is entered at its first or last character; an empty
    // argument has no characters, and its one stop is before it.
    const bool empty = element->IsEmptyPlaceholder();
    at.Set(&formula, element, 0, 0, before || empty ? CARET_BEFORE : CARET_AFTER, -1, 0);
    CFormulaCaret& caret = window_.GetCaret();
    caret.RestoreSnapshot(at);
    return caret.GetCurrentStop() != nullptr;
}

void WindowInserts::Relayout(CFormulaTree& formula) {
    formula.Relayout(EditReason(formula));
}

void WindowInserts::Refresh() {
    window_.RelayoutCurrentFormula();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.ScrollToCaret(true);
}

void WindowInserts::InsertOne(const EditOperation& operation,
                              const std::function<void(CFormulaNode&)>& shape) {
    UserActionGroup group(window_.GetHistory());
    CFormulaTree* formula = Prepare();
    if (formula && Edit(*formula, operation, true, shape))
        Refresh();
}

void WindowInserts::InsertBracketPair(std::int32_t square) {
    CFormulaCaret& caret = window_.GetCaret();
    const std::int32_t selected = std::abs(caret.GetSelectedCount());
    UserActionGroup group(window_.GetHistory());
    CFormulaTree* formula = Prepare();
    if (!formula)
        return;
    const auto shape = [&](CFormulaNode& bracket) { ShapeBracket(bracket, square, false); };
    const auto open = Edit(*formula, ByType(NODE_TYPE_OPEN_BRACE), false, shape);
    if (!open || *open < 0)
        return;
    // Half a pair is no user action: a later step that declines takes the
    // open bracket back too.
    group.RollBackUnfinished();
    Relayout(*formula);
    // The close bracket goes after the selection the open one took, else
    // after the first element it took.
    if (!PlaceInBracket(*formula, *open, std::max(selected, 1)))
        return;
    const auto close = Edit(*formula, ByType(NODE_TYPE_CLOSE_BRACE), true, shape);
    if (!close)
        return;
    Relayout(*formula);
    Refresh();
}

void WindowInserts::InsertFunction(std::int32_t nameString) {
    const std::u16string name = strings_->GetString(nameString);
    if (name.empty())
        return;
    CFormulaCaret& caret = window_.GetCaret();
    const std::int32_t selected = std::abs(caret.GetSelectedCount());
    UserActionGroup group(window_.GetHistory());
    CFormulaTree* formula = Prepare();
    if (!formula)
        return;
    const auto open = Edit(*formula, ByType(NODE_TYPE_OPEN_BRACE), false);
    if (!open || *open < 0)
        return;
    // Name, bracket and argument are one function or nothing.
    group.RollBackUnfinished();
    Relayout(*formula);
    CFormulaNode* bracket = formula->FindNode(*open);
    if (!bracket)
        return;
    caret.PlaceAtNode(bracket, false, CARET_BEFORE, -1, 0);
    // The name as a text of its own before the bracket.
    const auto named = Edit(*formula, AtCaret(caret, InsertEditStringText, name), false);
    if (!named)
        return;
    Relayout(*formula);
    // The close bracket after the selection the bracket took, else after its
    // first element (an empty argument stays inside).
    if (!PlaceInBracket(*formula, *open, std::max(selected, 1)))
        return;
    const auto close = Edit(*formula, ByType(NODE_TYPE_CLOSE_BRACE), true);
    if (!close)
        return;
    // The caret after the selection, else in the argument.
    const CFormulaNode* closed = formula->FindNode(*open);
    const NodeRow* row = closed ? closed->GetRows().GetAt(0) : nullptr;
    const std::int32_t count = row ? row->GetCount() : 0;
    PlaceInBracket(*formula, *open, selected > 0 ? selected : (count > 2 ? 1 : 0));
    Relayout(*formula);
    Refresh();
}

void WindowInserts::InsertResourceText(std::int32_t textString) {
    const std::u16string text = strings_->GetString(textString);
    if (text.empty())
        return;
    // The text goes in at the caret, into the text the caret stands in.
    InsertOne(AtCaret(window_.GetCaret(), InsertEditStringText, text));
}

void WindowInserts::InsertSymbolName(const std::u16string& name) {
    if (name.empty())
        return;
    CriticalSectionGuard guard(window_.GetLock());
    window_.HideSuggestions();
    CFormulaTree* formula = CaretFormula();
    if (!formula)
        return;
    UserActionGroup group(window_.GetHistory());
    if (!Edit(*formula, AtCaret(window_.GetCaret(), InsertEditStringText, name), true))
        return;
    window_.GetCaret().ClearSelection();
    window_.RelayoutCurrentFormula();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.ScrollToCaret(false);
}

}  // namespace tq
