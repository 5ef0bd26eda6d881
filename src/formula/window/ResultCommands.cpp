/*
 * Builds the context menu for the place the caret stands in and carries out the commands chosen
 * from it. BuildContextMenu returns the items with a target, a formula key and node id, and Run
 * hands that target to a handler, which looks the node up again under the window lock. No node
 * pointer is kept between the two, since the document may change while the menu or a dialog is
 * open. Adding a result or changing its type goes through the enclosing equation, while display
 * options and units go through the command history, and both end in a new layout. Dialogs and the
 * edit commands run with the lock released.
 */
#include "formula/window/ResultCommands.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "engine/AutoExpression.h"
#include "engine/ExpressionTypes.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "settings/ResultTypeParams.h"

namespace tq {

namespace {

// Null for a null node and for one that is not a result, so callers can pass a lookup straight in.
// The cast relies on IsResultNode having been asked first.
CNumberTypeFormulaNode* AsResult(CFormulaNode* node) {
    return node && IsResultNode(*node) ? static_cast<CNumberTypeFormulaNode*>(node) : nullptr;
}

// The type, and for an automatic result the type the engine chose.
struct ResultKind {
    FormulaNodeType type;
    std::int32_t shown;
};

ResultKind KindOf(const CNumberTypeFormulaNode& node) {
    return {node.GetType(), node.GetResultType()};
}

// Complex counts as real here, so a complex result gets the precision and angle items as well as
// those of the complex form. The same test filters the angle command when it runs, which keeps
// menu and handler in step.
bool ShowsReal(ResultKind k) {
    return k.type == NODE_TYPE_REAL_NUMBER_TYPE || k.type == NODE_TYPE_COMPLEX_NUMBER_TYPE ||
           (k.type == NODE_TYPE_AUTO_ADVANCE &&
            (k.shown == RESULT_TYPE_REAL || k.shown == RESULT_TYPE_COMPLEX));
}
bool ShowsFraction(ResultKind k) {
    return k.type == NODE_TYPE_RATIONAL_NUMBER_TYPE ||
           (k.type == NODE_TYPE_AUTO_ADVANCE && k.shown == RESULT_TYPE_RATIONAL);
}
bool ShowsComplex(ResultKind k) {
    return k.type == NODE_TYPE_COMPLEX_NUMBER_TYPE ||
           (k.type == NODE_TYPE_AUTO_ADVANCE && k.shown == RESULT_TYPE_COMPLEX);
}
bool ShowsInteger(ResultKind k) {
    return k.type == NODE_TYPE_INTEGER_NUMBER_TYPE ||
           (k.type == NODE_TYPE_AUTO_ADVANCE && k.shown == RESULT_TYPE_INTEGER);
}
// The filter for commands that apply to a result of whatever kind.
bool AnyResult(ResultKind) {
    return true;
}

// A copy of the engine's record of the result; false without one or while
// it holds no value (pending or failed).
bool CopyStoredResult(CalcService& engine, const CNumberTypeFormulaNode& node,
                      ParserExpression& out) {
    // The engine keeps its records by formula and node, so the key can be made from the node
    // alone.
    const ExpressionKey key{node.GetFormulaKey(), node.GetNodeId()};
    if (node.GetType() == NODE_TYPE_AUTO_ADVANCE) {
        AutoExpression record;
        if (!engine.GetAutoResult(key, record))
            return false;
        // Automatic results come from an engine call of their own with their own record type;
        // assigning it to out lets callers deal with one type. out may thus be filled even when
        // the function returns false, so the return value must be tested before it is used.
        out = record;
    } else if (!engine.GetResult(key, out)) {
        return false;
    }
    return out.IsDone() && !out.IsFailed();
}

// Whether the value the result shows carries a unit. The engine keys its
// values by the digits it computed (more than the result shows), and a
// value's units do not depend on its digits: the most precise value of the
// type shown is asked.
bool ShowsUnits(const CNumberTypeFormulaNode& node, ParserExpression& record) {
    // A precision below 1 is raised to 1 before a value is asked for, so 0 asks with 1.
    const std::int32_t precision = std::max(node.GetPrecision(), 1);
    try {
        // For an automatic result this is the type the engine chose. Types without a case, integer
        // among them, give false, and the menu then has no unit item.
        switch (node.GetResultType()) {
            case RESULT_TYPE_REAL:
                return record.HasValuesOfType(NUMBER_TYPE_REAL) &&
                       !record.GetShownRealValue(precision).GetMeasure().IsEmpty();
            case RESULT_TYPE_RATIONAL:
                return record.HasValuesOfType(NUMBER_TYPE_RATIONAL) &&
                       !record.GetRationalValue(precision).GetMeasure().IsEmpty();
            case RESULT_TYPE_COMPLEX: {
                // A complex result keeps the list of all its values.
                const ComplexList values = record.GetShownComplexValues(precision);
                // Only the real part of the first value is looked at. The count is tested before
                // it because the list may be empty.
                return values.GetCount() > 0 && !values.GetAt(0).RealPart().GetMeasure().IsEmpty();
            }
            default:
                return false;
        }
    } catch (const std::out_of_range&) {
        // The record holds no value of that type.
        return false;
    }
}

using Item = ContextMenuItem;

// The command's number serves as the item's id, which ties the chosen item back to a
// WindowCommand.
Item Text(WindowCommand command, std::int32_t caption, bool enabled = true, bool checked = false) {
    return {MenuItemKind::Text, static_cast<std::int32_t>(command), caption, enabled, checked};
}
Item Submenu(ContextSubmenu id, std::int32_t caption, std::vector<Item> items) {
    Item submenu{MenuItemKind::Submenu, static_cast<std::int32_t>(id), caption};
    submenu.subItems = std::move(items);
    return submenu;
}
// Items of one option, the one of `current` checked.
std::vector<Item> Choices(std::initializer_list<std::pair<WindowCommand, std::int32_t>> choices,
                          std::int32_t current) {
    std::vector<Item> items;
    // The check mark goes by position, so the choices must be listed in the order of the option's
    // stored values, starting at 0. With current 1 the second entry is checked; a current outside
    // the list checks none.
    std::int32_t value = 0;
    for (const auto& [command, caption] : choices)
        items.push_back(Text(command, caption, true, value++ == current));
    return items;
}

std::vector<Item> EquationMenu() {
    return {Submenu(
        ContextSubmenu::AddResult, 213,
        {Text(WindowCommand::AddResultAuto, 221), Item::MakeSeparator(),
         Text(WindowCommand::AddResultReal, 209), Text(WindowCommand::AddResultInteger, 210),
         Text(WindowCommand::AddResultRational, 211), Text(WindowCommand::AddResultComplex, 212)})};
}

// The option submenus depend on the kind shown, not only on the node's type. An automatic result
// showing a complex value gets precision, angle and complex form, but neither fraction type nor
// notation.
std::vector<Item> ResultMenu(const CNumberTypeFormulaNode& node, bool canCopy, bool unitItem) {
    const ResultKind kind = KindOf(node);
    std::vector<Item> items{Text(WindowCommand::Copy, 206, canCopy), Item::MakeSeparator()};
    if (ShowsReal(kind)) {
        items.push_back(Text(WindowCommand::ResultPrecision, 214));
        items.push_back(Submenu(ContextSubmenu::AngleMeasure, 215,
                                Choices({{WindowCommand::AngleRadians, 216},
                                         {WindowCommand::AngleDegrees, 217},
                                         {WindowCommand::AngleGrads, 218}},
                                        node.GetAngleMeasure())));
    }
    if (ShowsFraction(kind))
        items.push_back(Submenu(
            ContextSubmenu::FractionType, 277,
            Choices({{WindowCommand::FractionType0, 278}, {WindowCommand::FractionType1, 279}},
                    node.GetFractionType())));
    if (ShowsComplex(kind))
        items.push_back(Submenu(ContextSubmenu::ComplexForm, 272,
                                Choices({{WindowCommand::ComplexForm0, 273},
                                         {WindowCommand::ComplexForm1, 274},
                                         {WindowCommand::ComplexForm2, 275}},
                                        node.GetComplexForm())));
    if (ShowsInteger(kind))
        items.push_back(Submenu(ContextSubmenu::Notation, 270,
                                Choices({{WindowCommand::NotationBin, 266},
                                         {WindowCommand::NotationOct, 267},
                                         {WindowCommand::NotationDec, 268},
                                         {WindowCommand::NotationHex, 269}},
                                        node.GetNotation())));
    // The type the result already has is left out. A real result is offered automatic, integer,
    // rational and complex; an automatic one is offered all four fixed types, even the one it
    // shows now, since fixing that type is still a change.
    std::vector<Item> types;
    if (kind.type != NODE_TYPE_AUTO_ADVANCE) {
        types.push_back(Text(WindowCommand::ResultTypeAuto, 220));
        types.push_back(Item::MakeSeparator());
    }
    if (kind.type != NODE_TYPE_REAL_NUMBER_TYPE)
        types.push_back(Text(WindowCommand::ResultTypeReal, 209));
    if (kind.type != NODE_TYPE_INTEGER_NUMBER_TYPE)
        types.push_back(Text(WindowCommand::ResultTypeInteger, 210));
    if (kind.type != NODE_TYPE_RATIONAL_NUMBER_TYPE)
        types.push_back(Text(WindowCommand::ResultTypeRational, 211));
    if (kind.type != NODE_TYPE_COMPLEX_NUMBER_TYPE)
        types.push_back(Text(WindowCommand::ResultTypeComplex, 212));
    items.push_back(Submenu(ContextSubmenu::ResultType, 219, std::move(types)));
    if (unitItem)
        items.push_back(Text(WindowCommand::ChangeUnit, 390));
    return items;
}

// The search begins with the node itself, so an equation finds itself. A null node gives null,
// which lets callers pass on a failed lookup without testing it.
CEquationFormulaNode* EnclosingEquation(CFormulaNode* node) {
    for (; node; node = node->GetParent())
        if (node->GetType() == NODE_TYPE_EQUATION)
            return static_cast<CEquationFormulaNode*>(node);
    return nullptr;
}

}  // namespace

// Passing null puts back the base class, whose items are disabled and whose Run does nothing.
// edit_ is called without a null test elsewhere, so it must not become null here.
void ResultCommands::SetEditCommands(std::unique_ptr<MenuEditCommands> commands) {
    edit_ = commands ? std::move(commands) : std::make_unique<MenuEditCommands>();
}

// A key of 0 stands for no target and falls back to the node at the caret. Any other key is looked
// up anew, and null comes back when the formula or the node has gone meanwhile; the caret is not
// used instead. The callers hold the window lock and must keep it for as long as they use the
// node.
CFormulaNode* ResultCommands::StartNode(const MenuTarget& target) const {
    if (target.formulaKey != 0) {
        const CFormulaTree* tree = window_.FindDocumentFormula(target.formulaKey);
        return tree ? tree->FindNode(target.nodeId) : nullptr;
    }
    const CaretStop* stop = window_.GetCaret().GetCurrentStop();
    return stop ? stop->GetNode() : nullptr;
}

// Climbs from the start node to the first result and lets the filter judge that one only. If it is
// refused, the answer is null, even if a result further up would pass: an angle command on an
// integer result does nothing.
template <typename Accepts>
CNumberTypeFormulaNode* ResultCommands::NearestResult(const MenuTarget& target,
                                                      Accepts accepts) const {
    for (CFormulaNode* node = StartNode(target); node; node = node->GetParent())
        if (CNumberTypeFormulaNode* result = AsResult(node))
            return accepts(KindOf(*result)) ? result : nullptr;
    return nullptr;
}

ContextMenu ResultCommands::BuildContextMenu() {
    CriticalSectionGuard guard(window_.GetLock());
    const CaretStop* stop = window_.GetCaret().GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    // The node at the caret must belong to a formula of the document; otherwise the menu is empty.
    if (!node || !window_.FindDocumentFormula(node->GetFormulaKey()))
        return {};
    // Only the equation node itself gets this menu. A caret deeper inside an equation goes on to
    // the search for a result below, and to the plain menu if there is none.
    if (node->GetType() == NODE_TYPE_EQUATION)
        return {EquationMenu(), {node->GetFormulaKey(), node->GetNodeId()}};
    for (CFormulaNode* up = node; up; up = up->GetParent()) {
        CNumberTypeFormulaNode* result = AsResult(up);
        if (!result)
            continue;
        ParserExpression record;
        // A result that is pending or failed gives an empty menu, not the plain edit menu, because
        // the return leaves the whole search.
        if (!CopyStoredResult(window_.GetEngine(), *result, record))
            return {};
        std::int32_t position = 0;
        // The unit item needs someone to ask for the unit and a formula index, both of which
        // OnChangeUnit requires too. The record is examined last, only when those hold.
        const bool unitItem = unitChoice_ &&
                              window_.GetFormulaIndex(result->GetFormulaKey(), position) &&
                              ShowsUnits(*result, record);
        // Copy takes the result's formula.
        return {ResultMenu(*result, true, unitItem),
                {result->GetFormulaKey(), result->GetNodeId()}};
    }
    // The empty target makes the commands work at the caret. The lock taken above is still held
    // here, as the Can calls expect.
    return {{Text(WindowCommand::Cut, 208, edit_->CanCut()),
             Text(WindowCommand::Copy, 206, edit_->CanCopy()),
             Text(WindowCommand::Paste, 207, edit_->CanPaste()), Item::MakeSeparator(),
             Text(WindowCommand::ShowSuggestions, 246)},
            {}};
}

// The return value tells whether the command is one handled here, not whether it changed anything:
// a handler that finds no fitting node still yields true. The handlers take the window lock
// themselves, so none is taken for the whole switch.
bool ResultCommands::Run(WindowCommand command, const MenuTarget& target) {
    switch (command) {
        case WindowCommand::AddResultAuto:
            OnAddEquationResult(RESULT_TYPE_AUTO, target);
            return true;
        case WindowCommand::AddResultReal:
            OnAddEquationResult(RESULT_TYPE_REAL, target);
            return true;
        case WindowCommand::AddResultInteger:
            OnAddEquationResult(RESULT_TYPE_INTEGER, target);
            return true;
        case WindowCommand::AddResultRational:
            OnAddEquationResult(RESULT_TYPE_RATIONAL, target);
            return true;
        case WindowCommand::AddResultComplex:
            OnAddEquationResult(RESULT_TYPE_COMPLEX, target);
            return true;
        case WindowCommand::ResultTypeAuto:
            OnChangeResultType(RESULT_TYPE_AUTO, target);
            return true;
        case WindowCommand::ResultTypeReal:
            OnChangeResultType(RESULT_TYPE_REAL, target);
            return true;
        case WindowCommand::ResultTypeInteger:
            OnChangeResultType(RESULT_TYPE_INTEGER, target);
            return true;
        case WindowCommand::ResultTypeRational:
            OnChangeResultType(RESULT_TYPE_RATIONAL, target);
            return true;
        case WindowCommand::ResultTypeComplex:
            OnChangeResultType(RESULT_TYPE_COMPLEX, target);
            return true;
        case WindowCommand::ResultPrecision:
            OnResultPrecision(target);
            return true;
        // The angle is the distance from the first code, so the three codes must stay consecutive
        // and in this order. Degrees then gives 1, the position at which Choices checks it in the
        // menu.
        case WindowCommand::AngleRadians:
        case WindowCommand::AngleDegrees:
        case WindowCommand::AngleGrads:
            OnChangeAngleMeasure(static_cast<std::int32_t>(command) -
                                     static_cast<std::int32_t>(WindowCommand::AngleRadians),
                                 target);
            return true;
        case WindowCommand::ComplexForm0:
            OnChangeComplexForm(0, target);
            return true;
        case WindowCommand::ComplexForm1:
            OnChangeComplexForm(1, target);
            return true;
        case WindowCommand::ComplexForm2:
            OnChangeComplexForm(2, target);
            return true;
        // Relies on consecutive codes in the same way: binary gives 0 and hexadecimal 3, matching
        // the order of the notation submenu.
        case WindowCommand::NotationBin:
        case WindowCommand::NotationOct:
        case WindowCommand::NotationDec:
        case WindowCommand::NotationHex:
            OnChangeNotation(static_cast<std::int32_t>(command) -
                                 static_cast<std::int32_t>(WindowCommand::NotationBin),
                             target);
            return true;
        case WindowCommand::FractionType0:
            OnChangeFractionType(0, target);
            return true;
        case WindowCommand::FractionType1:
            OnChangeFractionType(1, target);
            return true;
        case WindowCommand::ChangeUnit:
            OnChangeUnit(target);
            return true;
        // The selection must come first, since the edit command is given no target.
        // SelectResultsFormula releases the window lock before it returns, so edit_->Run is called
        // without it.
        case WindowCommand::Copy:
            SelectResultsFormula(target);
            edit_->Run(command);
            return true;
        case WindowCommand::Cut:
        case WindowCommand::Paste:
        case WindowCommand::ShowSuggestions:
            edit_->Run(command);
            return true;
        case WindowCommand::HideSuggestions: {
            CriticalSectionGuard guard(window_.GetLock());
            window_.HideSuggestions();
            return true;
        }
        default:
            return false;
    }
}

// Selects the whole formula when the target names a result. In other cases the caret stays as it
// is, and a copy from the plain menu works on what the user has selected.
void ResultCommands::SelectResultsFormula(const MenuTarget& target) {
    CriticalSectionGuard guard(window_.GetLock());
    CFormulaTree* formula = window_.FindDocumentFormula(target.formulaKey);
    CFormulaNode* node = formula ? formula->FindNode(target.nodeId) : nullptr;
    if (node && AsResult(node))
        window_.GetCaret().SelectFormula(window_.DocumentIndexOf(target.formulaKey));
}

// Both callers hold the window lock. Layout comes before placement because an added or retyped
// result can change the formula's size, and scrolling to the caret comes last, when positions and
// scroll bars are up to date.
void ResultCommands::RefreshAfterResultEdit() {
    window_.RelayoutCurrentFormula();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.ScrollToCaret(true);
}

void ResultCommands::OnAddEquationResult(std::int32_t resultType, const MenuTarget& target) {
    CriticalSectionGuard guard(window_.GetLock());
    CEquationFormulaNode* equation = EnclosingEquation(StartNode(target));
    // The target may be the equation or a node inside it. When AddResult reports false, the layout
    // is left alone.
    if (!equation || !equation->AddResult(resultType))
        return;
    RefreshAfterResultEdit();
}

void ResultCommands::OnChangeResultType(std::int32_t resultType, const MenuTarget& target) {
    CriticalSectionGuard guard(window_.GetLock());
    CNumberTypeFormulaNode* result = NearestResult(target, AnyResult);
    // A result that was not found is null and gives a null equation, so the one test below covers
    // both lookups.
    CEquationFormulaNode* equation = EnclosingEquation(result);
    if (!equation || !equation->ChangeResultType(result, resultType))
        return;
    RefreshAfterResultEdit();
}

// The common path of the option commands: find the result, change it through the history, lay out
// again. The filter is applied anew here because the engine may have chosen another type for an
// automatic result since the menu was built. The change callback runs under the lock and returns
// false when nothing was changed, which saves the layout.
template <typename Accepts, typename Change>
void ResultCommands::ChangeOption(const MenuTarget& target, Accepts accepts, Change change) {
    CriticalSectionGuard guard(window_.GetLock());
    CNumberTypeFormulaNode* result = NearestResult(target, accepts);
    if (!result)
        return;
    const std::int32_t index = window_.DocumentIndexOf(result->GetFormulaKey());
    // The index is tested before the change is called, so nothing enters the history for a formula
    // without a place in the document.
    if (index < 0 || !change(window_.GetHistory(), *result))
        return;
    // Layout starts at the changed formula's index, not at the top of the document.
    window_.RelayoutFrom(index, RelayoutReason::Layout);
}

// Works in two locked stretches with the dialog between them. The menu offers precision only for
// results shown as real or complex, but this handler accepts any kind.
void ResultCommands::OnResultPrecision(const MenuTarget& target) {
    if (!precision_)
        return;
    MenuTarget found;
    std::int32_t current = 0;
    {
        CriticalSectionGuard guard(window_.GetLock());
        const CNumberTypeFormulaNode* result = NearestResult(target, AnyResult);
        if (!result)
            return;
        // Pins the result down by key and id. With an empty target it was found through the caret,
        // which may move while the dialog is open; the second lookup must still reach the same
        // result.
        found = {result->GetFormulaKey(), result->GetNodeId()};
        current = result->GetPrecision();
    }
    // Asked outside the block above, so the window lock is not held while the user decides.
    const std::optional<std::int32_t> digits = precision_->Ask(current);
    // A cancelled dialog and a number outside the limits both end here without a change; the
    // number is not clamped.
    if (!digits || *digits < PrecisionDialog::kMinDigits || *digits > PrecisionDialog::kMaxDigits)
        return;
    // ChangeOption takes the lock again and looks the result up afresh, so nothing happens if it
    // was removed in the meantime.
    ChangeOption(found, AnyResult, [&](CCommandHistory& history, CNumberTypeFormulaNode& node) {
        return history.ChangePrecision(node, *digits, true);
    });
}

void ResultCommands::OnChangeAngleMeasure(std::int32_t angle, const MenuTarget& target) {
    ChangeOption(target, ShowsReal, [&](CCommandHistory& history, CNumberTypeFormulaNode& node) {
        return history.ChangeAngleMeasure(node, angle, true);
    });
}

void ResultCommands::OnChangeComplexForm(std::int32_t form, const MenuTarget& target) {
    ChangeOption(target, ShowsComplex, [&](CCommandHistory& history, CNumberTypeFormulaNode& node) {
        return history.ChangeComplexForm(node, form, true);
    });
}

void ResultCommands::OnChangeNotation(std::int32_t notation, const MenuTarget& target) {
    ChangeOption(target, ShowsInteger, [&](CCommandHistory& history, CNumberTypeFormulaNode& node) {
        return history.ChangeNotation(node, notation, true);
    });
}

void ResultCommands::OnChangeFractionType(std::int32_t type, const MenuTarget& target) {
    ChangeOption(target, ShowsFraction,
                 [&](CCommandHistory& history, CNumberTypeFormulaNode& node) {
                     return history.ChangeFractionType(node, type, true);
                 });
}

// Unlike the other result commands, this one needs a real target and does not fall back to the
// caret. The result must also be the target node itself, not one of its parents.
void ResultCommands::OnChangeUnit(const MenuTarget& target) {
    if (!unitChoice_ || target.formulaKey == 0)
        return;
    // Declared outside the locked block so that it can be filled under the lock and handed to the
    // dialog after the lock is released.
    UnitChoiceRequest request;
    {
        CriticalSectionGuard guard(window_.GetLock());
        const CNumberTypeFormulaNode* result = AsResult(StartNode(target));
        if (!result || !window_.GetFormulaIndex(target.formulaKey, request.formulaIndex) ||
            !CopyStoredResult(window_.GetEngine(), *result, request.result))
            return;
        request.formulaKey = target.formulaKey;
        request.nodeId = target.nodeId;
        request.resultType = result->GetResultType();
        request.nodeType = result->GetType();
        request.precision = result->GetPrecision();
        request.unitText = *result->GetUnitText();
        request.realUnit = *result->GetRealUnit();
        request.integerUnit = *result->GetIntegerUnit();
        request.rationalUnit = *result->GetRationalUnit();
        request.complexUnit = *result->GetComplexUnit();
    }
    const std::optional<UnitChoice> choice = unitChoice_->Choose(request);
    if (!choice)
        return;
    // The result as it stands now: results stored meanwhile replaced the
    // record the dialog was shown.
    CriticalSectionGuard guard(window_.GetLock());
    CNumberTypeFormulaNode* result = AsResult(StartNode(target));
    ParserExpression now;
    // The record is fetched only to make sure that the result still has a value; the choice is
    // dropped if it is now pending or failed.
    if (!result || !CopyStoredResult(window_.GetEngine(), *result, now))
        return;
    const std::int32_t index = window_.DocumentIndexOf(target.formulaKey);
    CCommandHistory& history = window_.GetHistory();
    bool changed = false;
    // The type is read again, not taken from the request. If an automatic result went from real to
    // complex while the dialog was open, the complex unit of the choice is applied.
    switch (result->GetResultType()) {
        case RESULT_TYPE_REAL:
            changed = history.ChangeMeasure(*result, choice->category, choice->realUnit, true);
            break;
        case RESULT_TYPE_INTEGER:
            changed = history.ChangeMeasure(*result, choice->category, choice->integerUnit, true);
            break;
        case RESULT_TYPE_RATIONAL:
            changed = history.ChangeMeasure(*result, choice->category, choice->rationalUnit, true);
            break;
        case RESULT_TYPE_COMPLEX:
            changed = history.ChangeMeasure(*result, choice->category, choice->complexUnit, true);
            break;
        // For any other type changed stays false, and neither the history nor the layout is
        // touched.
        default:
            break;
    }
    if (changed && index >= 0)
        window_.RelayoutFrom(index, RelayoutReason::Layout);
}

}  // namespace tq
