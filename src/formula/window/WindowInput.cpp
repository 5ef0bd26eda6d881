/*
 * Turns typed characters, window commands and mouse events into caret moves, edits and selections
 * in the document's formulas. An edit works through the caret and the command history under the
 * window lock, then brings layout, placement, scroll bars and scrolling up to date, as the later
 * steps build on the earlier. A true result means that the input was consumed, even when nothing
 * changed. A left press starts a selection, mouse moves extend it and the release ends it;
 * selecting_ and pressedAt_ carry that state between the calls.
 */
#include "formula/window/WindowInput.h"

#include <cstdlib>
#include <memory>

#include "catalogue/CommandTable.h"
#include "catalogue/FormulaNodeType.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/commands/UserActionGroup.h"

namespace tq {

namespace {

bool InFreeText(const CaretStop* stop) {
    return stop && stop->GetNode() && stop->GetNode()->GetType() == NODE_TYPE_TEXT_STRING;
}

// The caret after an equation's results, where the formula ends, goes on
// with the equation's left side: what is typed there belongs to the
// calculation, not around its result.
void ContinueLeftSide(CFormulaCaret& caret) {
    const CaretStop* stop = caret.GetCurrentStop();
    const CFormulaNode* equation = stop ? stop->GetNode() : nullptr;
    if (!equation || stop->GetKind() != CARET_AFTER || equation->GetType() != NODE_TYPE_EQUATION ||
        caret.GetSelectedCount() != 0 || caret.GetFormulaSelectionCount() != 0)
        return;
    // Only the formula's own equation, at its end: one nested in brackets or
    // in a definition is a part of a larger formula, and a definition's left
    // side is no calculation to go on with (its inner results would never be
    // asked for).
    const CFormulaNode* parent = equation->GetParent();
    if (!parent || parent->GetType() != NODE_TYPE_ROOT)
        return;
    const NodeRow* outer = parent->GetRows().GetAt(0);
    if (!outer || outer->GetCount() == 0 || outer->GetAt(outer->GetCount() - 1) != equation)
        return;
    // Row 0 holds the left side. With 2+3=5 and the caret behind the whole equation, the caret
    // goes behind the 3, and a typed 4 makes the left side 2+34.
    const NodeRow* left = equation->GetRows().GetAt(0);
    CFormulaNode* last = left && left->GetCount() > 0 ? left->GetAt(left->GetCount() - 1) : nullptr;
    if (!last)
        return;
    for (std::int32_t i = 0; i < left->GetCount(); ++i) {
        const FormulaNodeType type = left->GetAt(i)->GetType();
        if (type == NODE_TYPE_ASSIGNMENT || type == NODE_TYPE_MEASURE || type == NODE_TYPE_EQUATION)
            return;
    }
    // Text gets the caret behind its last character, so 12 gives the character index 2 and typing
    // lengthens that text. An empty placeholder, or an element such as a fraction, gets it behind
    // the element as a whole.
    if (last->GetType() == NODE_TYPE_EDIT_STRING && !last->IsEmptyPlaceholder())
        caret.PlaceAtNode(last, false, CARET_IN_TEXT, last->GetTextLength(), 0);
    else
        caret.PlaceAtNode(last, false, CARET_AFTER, -1, 0);
}

}  // namespace

// Decides what may be typed outside free text. Characters such as + or ( are refused, and
// TypeCharacter then reports them as handled without inserting them.
bool WindowInput::IsTypable(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return true;
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    // The basic Cyrillic capitals and small letters; not Ё and ё.
    if (c >= 0x0410 && c <= 0x044F)
        return true;
    return c == u' ' || c == u'.' || c == u'_' || c == u'\'';
}

// The caret's tree is looked up by key among the document's formulas, so the result is null both
// without a tree and when its key is not one of theirs. Callers must test it before an edit.
CFormulaTree* WindowInput::CaretFormula() const {
    const NodeTree* tree = window_.GetCaret().GetCurrentTree();
    return tree ? window_.FindDocumentFormula(tree->GetKey()) : nullptr;
}

// Expects the lock to be held. The layout gives the sizes that the placement needs, and the scroll
// bars and the scroll position follow from the placement.
void WindowInput::RefreshAfterEdit() {
    window_.RelayoutCurrentFormula();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.ScrollToCaret(false);
}

bool WindowInput::TypeCharacter(char16_t character, std::int32_t repeat) {
    CriticalSectionGuard guard(window_.GetLock());
    CFormulaCaret& caret = window_.GetCaret();
    // Noted before the deletion and ContinueLeftSide can move the caret; it decides at the end
    // whether suggestions are offered.
    const bool startedInText = InFreeText(caret.GetCurrentStop());
    if (!caret.GetCurrentStop() || !CaretFormula() || (!startedInText && !IsTypable(character)))
        return true;
    CCommandHistory& history = window_.GetHistory();
    // The deletion and the insertion are one user action; the group is
    // closed however the insertion ends.
    UserActionGroup group(history);
    if (caret.IsWholeFormulaSelected())
        history.DeleteTrees(false);
    ContinueLeftSide(caret);
    bool typedLast = false;
    for (std::int32_t i = 0; i < repeat; ++i) {
        typedLast = false;
        CFormulaTree* tree = CaretFormula();
        if (!tree)
            break;
        CFormulaNode* made = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        // The helper hands back a changed copy, the node that the copy is to replace and the caret
        // for afterwards. The choice is made from the caret as it stands now, not from
        // startedInText.
        std::unique_ptr<CFormulaNode> clone =
            InFreeText(caret.GetCurrentStop())
                ? InsertTextStringText(&caret, &made, &oldParent, &snapshot, character)
                : InsertEditStringText(&caret, &made, &oldParent, &snapshot, character);
        // A character that was not taken skips the turn with typedLast false. If the last of three
        // repeats is refused, no suggestions are asked for, although two characters went in.
        if (!clone)
            continue;
        if (!tree->ReplaceNodes(oldParent, std::move(clone), snapshot, true))
            return true;
        caret.UpdateRememberedX();
        typedLast = true;
    }
    if (window_.GetVisibleFormulas().empty() && window_.GetFormulaCount() > 0)
        window_.SetVisibleFormulas({window_.GetFormula(0)});
    placement_.PruneVisibleList();
    RefreshAfterEdit();
    if (window_.GetVisibleFormulas().size() == 1)
        placement_.PlaceAll();
    if (typedLast && !startedInText) {
        suggestions_.Show();
        if (window_.GetSuggestionPopup().GetItemCount() == 0)
            window_.GetSuggestionPopup().Hide();
    }
    return true;
}

// Runs one caret move given as a member function pointer. The view scrolls when the caret reports
// a move, and the result is true even when the caret could go no further, so the key counts as
// handled.
bool WindowInput::Move(std::int32_t (CFormulaCaret::*move)()) {
    CriticalSectionGuard guard(window_.GetLock());
    window_.HideSuggestions();
    if ((window_.GetCaret().*move)())
        placement_.ScrollToCaret(false);
    return true;
}

bool WindowInput::MoveVertically(bool up) {
    CriticalSectionGuard guard(window_.GetLock());
    // The keys choose among the names offered while the popup shows.
    if (SuggestionPopup& popup = window_.GetSuggestionPopup(); popup.IsShown()) {
        popup.MoveSelection(up ? -1 : 1);
        return true;
    }
    CFormulaCaret& caret = window_.GetCaret();
    // Asked before the move, about the formula the caret may leave; afterwards the key could be
    // that of another formula.
    const bool wasVisible = placement_.IsFormulaVisible(caret.GetCaretFormulaKey());
    if (up ? caret.MoveUp() : caret.MoveDown())
        ShowCaretAfterMove(wasVisible);
    return true;
}

// From a visible formula, scrolling is enough. Otherwise the formulas are placed first so that the
// scroll has positions to work with, and once more because the scroll changes what the window
// shows.
void WindowInput::ShowCaretAfterMove(bool wasVisible) {
    if (wasVisible) {
        placement_.ScrollToCaret(false);
    } else {
        placement_.PlaceAll();
        placement_.ScrollToCaret(false);
        placement_.PlaceAll();
    }
}

bool WindowInput::Page(bool down) {
    CriticalSectionGuard guard(window_.GetLock());
    window_.HideSuggestions();
    CFormulaTree* formula = CaretFormula();
    if (!formula)
        return true;
    CFormulaCaret& caret = window_.GetCaret();
    const bool wasVisible = placement_.IsFormulaVisible(formula->GetKey());
    const std::int32_t height = placement_.GetClientHeight();
    // Paging down goes one client height and paging up two, so a height of 600 gives 600 or -1200.
    // The formula found there is the target.
    const CFormulaTree* target =
        placement_.PlaceFromFormula(formula->GetKey(), down ? height : -2 * height);
    // The upper formula is passed first in both directions: the caret's own when paging down, the
    // target when paging up.
    if (down ? caret.PageDown(formula, target, height) : caret.PageUp(target, formula, height))
        ShowCaretAfterMove(wasVisible);
    return true;
}

// `index` is where the deleted formula stood. With four formulas left, index 2 lays out 1 and 2,
// the neighbours of the gap; index 4, the old last place, lays out 3; index 0 lays out the new
// first. A negative index lays out nothing, but the placement is still renewed.
void WindowInput::RefreshAfterFormulaDeleted(std::int32_t index) {
    const std::int32_t count = window_.GetFormulaCount();
    if (index >= 1 && index < count)
        window_.RelayoutFormulas(index - 1, index, RelayoutReason::Layout);
    else if (index >= 1 && index == count)
        window_.RelayoutFormulas(index - 1, index - 1, RelayoutReason::Layout);
    else if (index == 0)
        window_.RelayoutFormulas(0, 0, RelayoutReason::Layout);
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.PlaceAll();
    placement_.ScrollToCaret(false);
    placement_.PlaceAll();
}

// Lets a backward deletion take the last character in a structure instead of the whole structure.
// With the caret behind a power whose exponent is 12, it moves behind the 2, so the exponent
// becomes 1. The caret stays put when something is selected, when the node has no rows or is a
// bracket, or when the stop before is not in editable text with a character to delete.
void WindowInput::EnterStructureBeforeCaret() {
    CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* stop = caret.GetCurrentStop();
    if (!stop || stop->GetKind() != CARET_AFTER || caret.GetSelectedCount() != 0 ||
        caret.GetFormulaSelectionCount() != 0)
        return;
    const CFormulaNode* structure = stop->GetNode();
    if (structure->GetRows().GetCount() == 0 || IsBracketType(structure->GetType()))
        return;
    CaretStop* inside = stop->GetPrev();
    const CFormulaNode* text = inside ? inside->GetNode() : nullptr;
    if (!text || inside->GetKind() != CARET_IN_TEXT || inside->GetCharIndex() <= 0 ||
        !text->IsEditable())
        return;
    // The stop before may belong to a neighbour; it counts as inside only when the structure is
    // among its node's ancestors.
    for (const CFormulaNode* up = text->GetParent(); up; up = up->GetParent())
        if (up == structure) {
            caret.SetCurrentStop(inside);
            return;
        }
}

bool WindowInput::DeleteBackward() {
    CriticalSectionGuard guard(window_.GetLock());
    window_.HideSuggestions();
    CFormulaTree* tree = CaretFormula();
    if (!tree)
        return true;
    EnterStructureBeforeCaret();
    CCommandHistory& history = window_.GetHistory();
    if (window_.GetCaret().IsWholeFormulaSelected() || tree->IsEmpty()) {
        // Looked up before the deletion, after which the key no longer leads to a place in the
        // document.
        const std::int32_t index = window_.DocumentIndexOf(tree->GetKey());
        if (index >= 0 && history.DeleteFormula(true))
            RefreshAfterFormulaDeleted(index);
    } else if (history.DeleteNodes(true, true)) {
        RefreshAfterEdit();
    }
    return true;
}

bool WindowInput::DeleteForward() {
    CriticalSectionGuard guard(window_.GetLock());
    window_.HideSuggestions();
    CFormulaTree* tree = CaretFormula();
    if (!tree)
        return true;
    CCommandHistory& history = window_.GetHistory();
    if (!window_.GetCaret().IsWholeFormulaSelected() && !tree->IsEmpty()) {
        if (history.DeleteNodes(false, true))
            RefreshAfterEdit();
    } else if (history.DeleteFormula(true)) {
        RefreshAfterFormulaDeleted(window_.GetCurrentFormulaIndex());
    }
    return true;
}

bool WindowInput::UndoOrRedo(bool undo) {
    CriticalSectionGuard guard(window_.GetLock());
    window_.HideSuggestions();
    CFormulaCaret& caret = window_.GetCaret();
    // Done before the step, which may replace the nodes that the selection refers to. The
    // selection is therefore dropped even when there is nothing to undo or redo.
    caret.ClearSelection();
    CCommandHistory& history = window_.GetHistory();
    if (!(undo ? history.Undo() : history.Redo()))
        return true;
    window_.RelayoutCurrentFormula();
    placement_.PlaceAll();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    caret.UpdateRememberedX();
    placement_.ScrollToCaret(true);
    return true;
}

// False passes the command on, as for the clipboard commands; the caret and deletion commands are
// consumed even when they change nothing.
bool WindowInput::RunCommand(WindowCommand command) {
    switch (command) {
        case WindowCommand::AcceptSuggestion:
            suggestions_.AcceptOrInsertFormula();
            return true;
        case WindowCommand::CaretPrev:
            return Move(&CFormulaCaret::MovePrev);
        case WindowCommand::CaretNext:
            return Move(&CFormulaCaret::MoveNext);
        case WindowCommand::CaretRowStart:
            return Move(&CFormulaCaret::MoveRowStart);
        case WindowCommand::CaretRowEnd:
            return Move(&CFormulaCaret::MoveRowEnd);
        case WindowCommand::CaretNextElement:
            return Move(&CFormulaCaret::MoveNextElement);
        case WindowCommand::CaretPrevElement:
            return Move(&CFormulaCaret::MovePrevElement);
        case WindowCommand::CaretOut: {
            // Esc while names are offered only closes the offer: the caret
            // stays in the word being typed.
            CriticalSectionGuard guard(window_.GetLock());
            if (SuggestionPopup& popup = window_.GetSuggestionPopup(); popup.IsShown()) {
                popup.Hide();
                return true;
            }
            // Move takes the lock again while the guard above still holds it, so the lock has to
            // let its owner in a second time.
            return Move(&CFormulaCaret::MoveOut);
        }
        case WindowCommand::SelectGrowBackward:
            return Move(&CFormulaCaret::GrowSelectionBackward);
        case WindowCommand::SelectGrowForward:
            return Move(&CFormulaCaret::GrowSelectionForward);
        case WindowCommand::SelectNextElement:
            return Move(&CFormulaCaret::SelectNextElement);
        case WindowCommand::SelectPrevElement:
            return Move(&CFormulaCaret::SelectPrevElement);
        case WindowCommand::SelectAll:
            return Move(&CFormulaCaret::SelectAll);
        case WindowCommand::SelectToRowStart:
            return Move(&CFormulaCaret::SelectToRowStart);
        case WindowCommand::SelectToRowEnd:
            return Move(&CFormulaCaret::SelectToRowEnd);
        case WindowCommand::CaretUp:
            return MoveVertically(true);
        case WindowCommand::CaretDown:
            return MoveVertically(false);
        case WindowCommand::PageUp:
            return Page(false);
        case WindowCommand::PageDown:
            return Page(true);
        case WindowCommand::FirstFormula:
        case WindowCommand::LastFormula: {
            CriticalSectionGuard guard(window_.GetLock());
            window_.HideSuggestions();
            CFormulaCaret& c = window_.GetCaret();
            if (command == WindowCommand::FirstFormula ? c.MoveFirstFormula()
                                                       : c.MoveLastFormula()) {
                placement_.PlaceAll();
                placement_.ScrollToCaret(false);
                placement_.PlaceAll();
            }
            return true;
        }
        case WindowCommand::DeleteBackward:
            return DeleteBackward();
        case WindowCommand::DeleteForward:
            return DeleteForward();
        case WindowCommand::Undo:
            return UndoOrRedo(true);
        case WindowCommand::Redo:
            return UndoOrRedo(false);
        case WindowCommand::ShowSuggestions:
            suggestions_.Show();
            return true;
        case WindowCommand::Copy:
        case WindowCommand::Paste:
        case WindowCommand::Cut:
            // The window's clipboard runs them.
            return false;
        default:
            // The insert and letter commands; the menu's commands are the
            // result commands'.
            if (FindInsertAction(command)) {
                // The caret moves here just for commands with an insert action, so a menu command
                // finds it where the user left it. The guard ends with this block, before Run is
                // called.
                CriticalSectionGuard guard(window_.GetLock());
                ContinueLeftSide(window_.GetCaret());
            }
            return inserts_.Run(command);
    }
}

bool WindowInput::PressLeft(gfx::Point point) {
    if (selecting_)
        return false;
    window_.HideSuggestions();
    CriticalSectionGuard guard(window_.GetLock());
    const CFormulaTree* tree = placement_.FormulaFromPoint(point, false);
    if (!tree)
        return false;
    window_.GetCaret().PlaceAtPoint(*tree, point);
    selecting_ = true;
    pressedAt_ = point;
    return true;
}

bool WindowInput::MoveMouse(gfx::Point point) {
    if (!selecting_)
        return false;
    CriticalSectionGuard guard(window_.GetLock());
    const auto& visible = window_.GetVisibleFormulas();
    // A drag begins once the pointer is more than kDragSlack away on one axis, so a click with a
    // small tremor selects nothing. The distance runs from the press, which stays fixed: back near
    // it, moves extend nothing again.
    if (visible.empty() || (std::abs(point.x - pressedAt_.x) <= kDragSlack &&
                            std::abs(point.y - pressedAt_.y) <= kDragSlack))
        return false;
    if (window_.GetCaret().ExtendSelectionToPoint(point, visible.front(), visible.back()))
        placement_.ScrollToCaret(false);
    return true;
}

bool WindowInput::PressRight(gfx::Point point) {
    window_.GetResultTip().Hide();
    CriticalSectionGuard guard(window_.GetLock());
    const CFormulaTree* tree = placement_.FormulaFromPoint(point, true);
    if (!tree)
        return false;
    CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* current = caret.GetCurrentStop();
    const CaretStop* nearest = caret.FindNearestStop(*tree, point);
    const CFormulaNode* node = nearest ? nearest->GetNode() : nullptr;
    bool onSelection = false;
    // A press on the selection keeps it. Elements count when the nearest node is selected; for
    // selected text it is enough that the pointer is nearest to the same text node, even beside
    // the selected characters.
    if (caret.GetSelectedCount() != 0)
        onSelection = node && node->IsSelected();
    else if (caret.GetTextSelectionCount() != 0)
        onSelection = current && node == current->GetNode();
    if (!onSelection)
        caret.PlaceAtPoint(*tree, point);
    return true;
}

std::optional<NodeHit> WindowInput::HitTestNode(gfx::Point point) const {
    if (menuOpen_)
        return std::nullopt;
    CriticalSectionGuard guard(window_.GetLock());
    const CFormulaCaret& caret = window_.GetCaret();
    if (caret.GetFormulaSelectionCount() != 0)
        return std::nullopt;
    const CFormulaTree* tree = placement_.FormulaFromPoint(point, true);
    const CaretStop* stop = tree ? caret.FindNearestStop(*tree, point) : nullptr;
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node)
        return std::nullopt;
    // The nearest stop can be far from the pointer, so its node is a hit only when the pointer
    // lies within the node's own rectangle.
    if (!node->GetSubtreeRect().Contains(Px(point.x), Px(point.y)))
        return std::nullopt;
    NodeHit hit{node->GetFormulaKey(), node->GetNodeId(), 0};
    NodeRow* row = nullptr;
    // A node within the selection stands for the selection. With first 1 and last 3, elements 1 to
    // 3 are tried, nested nodes included, and a match gives the id of element 1 and an
    // elementCount of 2. Outside the selection the hit stays the single node with a count of 0.
    if (caret.GetSelectedCount() != 0 && caret.GetCaretRow(&row) >= 0 && row) {
        const std::int32_t first = caret.GetSelectionFirst();
        const std::int32_t last = caret.GetSelectionLast();
        for (std::int32_t i = first; i <= last; ++i) {
            const CFormulaNode* element = row->GetAt(i);
            if (element && (element == node || element->HasDescendant(node))) {
                hit.nodeId = row->GetAt(first)->GetNodeId();
                hit.elementCount = last - first;
                break;
            }
        }
    }
    return hit;
}

// False means that no left press on a formula was open, so the release is not consumed. The
// selection made by the drag stays.
bool WindowInput::ReleaseLeft() {
    if (!selecting_)
        return false;
    selecting_ = false;
    return true;
}

}  // namespace tq
