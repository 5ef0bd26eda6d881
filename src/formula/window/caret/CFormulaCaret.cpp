/*
 * Moves a formula window's caret between the stops of laid-out formulas and keeps its selection,
 * held as signed counts of characters in a text, elements in a row and whole formulas. A command
 * finds a target stop, passes it to SetCurrentStop, sets the counts and ends in UpdateSelection,
 * mostly through Finish, which marks the nodes anew from those counts. ClearSelection works out
 * what to unmark from the current stop, so it has to run before the caret moves. Commands return 0
 * when they give up early and 1 when they run to their end, even if the caret stayed where it was.
 */
#include "formula/window/caret/CFormulaCaret.h"

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/caret/CaretWindow.h"

namespace tq {

namespace {

// A step of the arrow keys: past a structure's glyph that stands between two
// of its own parts (a root's sign between degree and radicand, a fraction's
// bar), where the caret shows at the end of the first part but typing would
// land nowhere.
CaretStop* StepOverGlyph(CaretStop* from, CaretStop* reached, bool forward) {
    if (!from || !reached || reached->GetKind() != CARET_ON_GLYPH)
        return reached;
    const CFormulaNode* structure = reached->GetNode();
    CaretStop* beyond = forward ? reached->GetNext() : reached->GetPrev();
    // Both the stop left and the stop beyond must belong to the structure. If either lies outside,
    // as when the caret enters from a neighbouring element, the glyph's own stop is kept.
    const auto inside = [&](const CaretStop* stop) {
        return stop && structure->HasDescendant(stop->GetNode());
    };
    return inside(from) && inside(beyond) ? beyond : reached;
}

// Null for a root, which has no parent and so stands in no row; callers must expect that.
NodeRow* RowOf(const CFormulaNode* node) {
    return node && node->GetParent() ? node->GetParent()->GetRows().FindRowOf(node) : nullptr;
}

// This and the three helpers below hand a null on, so that chains such as Last(LastRow(root)) need
// no test at each link.
const NodeRow* FirstRow(const CFormulaNode* node) {
    return node ? node->GetRows().GetAt(0) : nullptr;
}

const NodeRow* LastRow(const CFormulaNode* node) {
    return node ? node->GetRows().GetAt(node->GetRows().GetCount() - 1) : nullptr;
}

CFormulaNode* First(const NodeRow* row) {
    return row ? row->GetAt(0) : nullptr;
}

CFormulaNode* Last(const NodeRow* row) {
    return row ? row->GetAt(row->GetCount() - 1) : nullptr;
}

// Both ends are inclusive and clamped to the row: first -2 and last 1 mark elements 0 and 1, and a
// last below first marks nothing.
void SetSelectedRange(const NodeRow* row, std::int32_t first, std::int32_t last, bool selected) {
    if (!row)
        return;
    for (std::int32_t i = std::max(first, 0); i <= last && i < row->GetCount(); ++i)
        row->GetAt(i)->SetSelected(selected ? 1 : 0);
}

}  // namespace

// An empty placeholder does not count as filled, so the row moves leave the caret beside it
// instead of looking for a stop between its characters.
bool CFormulaCaret::IsFilledText(const CFormulaNode* node) {
    return node &&
           (node->GetType() == NODE_TYPE_EDIT_STRING || node->GetType() == NODE_TYPE_TEXT_STRING) &&
           !node->IsEmptyPlaceholder();
}

FormulaHost* CFormulaCaret::GetWindow() const {
    return &window_.GetHost();
}

// -1 without a stop. caretFormulaKey_ outlives a stop that was set to null, so the key alone does
// not prove that the caret stands anywhere.
std::int32_t CFormulaCaret::CaretFormulaIndex() const {
    return GetCurrentStop() ? window_.DocumentIndexOf(caretFormulaKey_) : -1;
}

// The layout is ensured before the stop list is looked up. Null when there is no such tree or it
// has no list, and callers then leave the caret where it is.
CaretStop* CFormulaCaret::FirstStopOf(std::int32_t formulaIndex) {
    const CFormulaTree* tree = window_.EnsureLaidOut(formulaIndex);
    const CaretStopList* stops = tree ? FindStopList(tree->GetKey()) : nullptr;
    return stops ? stops->GetAt(0) : nullptr;
}

void CFormulaCaret::MarkForRepaint() const {
    if (NodeTree* tree = GetCurrentTree())
        tree->SetDirty();
}

// Every change of stop in this class comes through here, so that entering another formula is
// announced once, with the old key in wParam and the new one in lParam. The message is posted, not
// sent: its handler runs later, when the caret already has its new stop. A null stop neither
// announces anything nor changes the key.
void CFormulaCaret::SetCurrentStop(CaretStop* stop) {
    const std::int32_t key = stop && stop->GetNode() ? stop->GetNode()->GetFormulaKey() : -1;
    if (stop && key != caretFormulaKey_) {
        PostWindowMessage(window_.GetMessageHandle(), WM_CARET_FORMULA_CHANGED,
                          static_cast<WParam>(static_cast<LParam>(caretFormulaKey_)), key);
        caretFormulaKey_ = key;
    }
    FormulaCaret::SetCurrentStop(stop);
}

// The tree is marked for repaint only when the count differs from the last one set here or
// restored from a snapshot; `force` marks it regardless.
void CFormulaCaret::SetSelectedCount(std::int32_t count, bool force) {
    if (count != lastSetSelected_ || force)
        MarkForRepaint();
    FormulaCaret::SetSelectedCount(count);
    lastSetSelected_ = count;
}

void CFormulaCaret::SetTextSelection(std::int32_t count) {
    if (count != previousTextSelected_)
        MarkForRepaint();
    // Read before the base class stores the new count, or the old one would be lost.
    previousTextSelected_ = GetTextSelectionCount();
    FormulaCaret::SetTextSelection(count);
}

void CFormulaCaret::ResetCounts() {
    SetSelectedCount(0);
    SetTextSelection(0);
}

// The common end of most commands. Its 1 is what lets SelectToward tell a step that ran through
// from one that gave up.
std::int32_t CFormulaCaret::Finish() {
    UpdateSelection();
    UpdateRememberedX();
    return 1;
}

// The base class records the position; this adds the counts and frame that RestoreSnapshot needs
// to bring the selection back. Without a stop the added fields keep what the snapshot already
// held.
void CFormulaCaret::TakeSnapshot(CaretSnapshot& snapshot) const {
    FormulaCaret::TakeSnapshot(snapshot);
    if (!GetCurrentStop())
        return;
    snapshot.selectedCharacters = GetTextSelectionCount();
    snapshot.selectedFormulas = selectedFormulas_;
    snapshot.previousFormulaCount = previousFormulaCount_;
    snapshot.previousFormulaKey = previousFormulaKey_;
    snapshot.elementFrame = elementFrame_;
    snapshot.rememberedX = rememberedX_;
}

// Returns to a recorded position, which may since have been edited away. If the node or its parent
// is gone, the caret goes to the formula's last stop without a selection, and the snapshot itself
// is rewritten to describe that place.
void CFormulaCaret::RestoreSnapshot(CaretSnapshot& snapshot) {
    if (snapshot.kind == CARET_NONE)
        return;
    // A snapshot of a formula that left the document names nothing to go to.
    NodeTree* tree = snapshot.window == &window_.GetHost() ? snapshot.GetTree() : nullptr;
    if (!tree)
        return;
    CaretStopList& stops = GetStopList(tree->GetKey());
    CaretStop* target = nullptr;
    if (tree->FindNode(snapshot.nodeId) && tree->FindNode(snapshot.parentId)) {
        target = stops.FindStopById(snapshot.nodeId, snapshot.kind, snapshot.charIndex);
    } else {
        target = stops.GetAt(stops.GetCount() - 1);
        if (target) {
            const CFormulaNode* node = target->GetNode();
            snapshot.nodeId = node->GetNodeId();
            snapshot.parentId = node->GetParent() ? node->GetParent()->GetNodeId() : 0;
            snapshot.formulaKey = node->GetFormulaKey();
            snapshot.kind = target->GetKind();
            snapshot.charIndex = target->GetCharIndex();
        }
        snapshot.selectedElements = snapshot.selectedCharacters = snapshot.selectedFormulas = 0;
        snapshot.rememberedX = 0;
        snapshot.previousFormulaCount = snapshot.previousFormulaKey = -1;
    }
    if (snapshot.selectedElements != lastSetSelected_)
        MarkForRepaint();
    // The counts and the previous formula range must be in place before UpdateSelection below,
    // which unmarks and marks from them. The base setters are called directly, so that
    // previousTextSelected_ is not changed by a restore.
    FormulaCaret::SetSelectedCount(snapshot.selectedElements);
    lastSetSelected_ = snapshot.selectedElements;
    FormulaCaret::SetTextSelection(snapshot.selectedCharacters);
    selectedFormulas_ = snapshot.selectedFormulas;
    previousFormulaCount_ = snapshot.previousFormulaCount;
    previousFormulaKey_ = snapshot.previousFormulaKey;
    SetCurrentStop(target);
    if (CFormulaNode* root = tree->GetRoot())
        root->SetSelected(0);
    // Lasts only when there is no stop with a node to measure; otherwise UpdateSelection computes
    // the frame anew. The remembered x below follows the same rule.
    elementFrame_ = snapshot.elementFrame;
    UpdateSelection();
    if (GetCurrentStop() && GetCurrentStop()->GetNode())
        UpdateRememberedX();
    else
        rememberedX_ = snapshot.rememberedX;
}

// Puts the caret at a given place of a node, with that many elements selected. With `rebuild` the
// tree's stops are made anew first, because FindStop must search the list that matches the edited
// tree. If no stop matches, the method returns before it touches the current stop or the counts.
void CFormulaCaret::PlaceAtNode(CFormulaNode* node, bool rebuild, std::int32_t kind,
                                std::int32_t charIndex, std::int32_t selectedCount) {
    NodeTree* tree = node ? node->GetTree() : nullptr;
    if (rebuild && tree && tree->GetRoot()) {
        CaretSnapshot snapshot;
        snapshot.Set(tree, node, selectedCount, 0, kind, -1, 0);
        RebuildStops(*tree->GetRoot(), snapshot);
    }
    CaretStop* stop = FindStop(node, kind, charIndex);
    if (!stop)
        return;
    SetCurrentStop(stop);
    SetSelectedCount(selectedCount);
    UpdateRememberedX();
    UpdateSelection();
}

// A negative count runs back from the caret's formula and includes it: at index 5 with count -3
// the selection is 3 to 5. A count of zero or more starts at the caret's formula, so this returns
// 5.
std::int32_t CFormulaCaret::GetFormulaSelectionFirst() const {
    if (!GetCurrentStop())
        return -1;
    const std::int32_t f = CaretFormulaIndex();
    return selectedFormulas_ < 0 ? f + selectedFormulas_ + 1 : f;
}

// The mirror case: at index 5 with count 3 the selection ends at 7, while zero or a negative count
// ends at 5.
std::int32_t CFormulaCaret::GetFormulaSelectionLast() const {
    if (!GetCurrentStop())
        return -1;
    const std::int32_t f = CaretFormulaIndex();
    return selectedFormulas_ >= 1 ? f + selectedFormulas_ - 1 : f;
}

// True only for the top row of a formula, and only for a positive count: in a row of four elements
// 4 passes and -4 does not.
bool CFormulaCaret::IsWholeFormulaSelected() const {
    const CFormulaNode* node = GetCurrentStop() ? GetCurrentStop()->GetNode() : nullptr;
    const CFormulaNode* parent = node ? node->GetParent() : nullptr;
    if (!parent || parent->GetType() != NODE_TYPE_ROOT)
        return false;
    const NodeRow* row = FirstRow(parent);
    return row && GetSelectedCount() == row->GetCount();
}

bool CFormulaCaret::IsAtFirstStop() const {
    return GetCurrentStop() && !GetCurrentStop()->GetPrev();
}

// Gives the index of the caret's node in its row, or -1 when it has none. `row` may be null; when
// given it is always written, with null if there is no row.
std::int32_t CFormulaCaret::GetCaretRow(NodeRow** row) const {
    const CFormulaNode* node = GetCurrentStop() ? GetCurrentStop()->GetNode() : nullptr;
    NodeRow* found = RowOf(node);
    if (row)
        *row = found;
    return found ? found->IndexOf(node) : -1;
}

// Keeps the caret's horizontal place in whole pixels: the left edge for a stop before a node or on
// its glyph, the right edge for one after it, the caret line itself within a text. Without a node,
// or for another kind of stop, the old value stays.
void CFormulaCaret::UpdateRememberedX() {
    const CaretStop* stop = GetCurrentStop();
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node)
        return;
    switch (stop->GetKind()) {
        case CARET_BEFORE:
            rememberedX_ = node->GetSubtreeRect().left.RoundPixels();
            break;
        case CARET_ON_GLYPH:
            rememberedX_ = node->GetOwnRect().left.RoundPixels();
            break;
        case CARET_IN_TEXT:
            rememberedX_ = stop->GetCaretLine().left.RoundPixels();
            break;
        case CARET_AFTER:
            rememberedX_ = node->GetSubtreeRect().right.RoundPixels();
            break;
        default:
            break;
    }
}

// Runs the action on the formulas a signed count covers, the one at `index` included. From index
// 5, count 3 gives 5 to 7 and count -3 gives 3 to 5. A negative index, as for a formula no longer
// in the document, or a zero count does nothing, and a null tree is skipped.
void CFormulaCaret::ForCoveredFormulas(std::int32_t index, std::int32_t count,
                                       const std::function<void(CFormulaTree&)>& action) const {
    if (index < 0 || count == 0)
        return;
    const std::int32_t first = count > 0 ? index : index + count + 1;
    const std::int32_t last = count > 0 ? index + count - 1 : index;
    for (std::int32_t i = std::max(first, 0); i <= last; ++i)
        if (CFormulaTree* tree = window_.GetFormula(i))
            action(*tree);
}

// Brings the marks on the nodes into line with the counts. The old marks go first, on the caret's
// row and on the previous formula range, and then either whole formulas or elements are marked.
// The steps must keep that order, since the old and new ranges can overlap and unmarking last
// would wipe out the new marks.
void CFormulaCaret::UpdateSelection() {
    const CaretStop* stop = GetCurrentStop();
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node)
        return;
    // Characters are selected only in the caret's own text.
    if (stop->GetKind() != CARET_IN_TEXT && GetTextSelectionCount() != 0)
        SetTextSelection(0);
    const NodeRect subtree = node->GetSubtreeRect().RoundedPixels();
    const NodeRect own = node->GetOwnRect().RoundedPixels();
    switch (stop->GetKind()) {
        case CARET_BEFORE:
        case CARET_IN_TEXT:
            elementFrame_ = {subtree.left - 1, subtree.top - 1, subtree.right + 1,
                             subtree.bottom + 1};
            break;
        case CARET_ON_GLYPH:
            elementFrame_ = {own.left - 1, own.top - 1, own.right - 1, own.bottom + 1};
            break;
        case CARET_AFTER:
            // Left on the node's right edge, right on its left: the caret
            // bar stands after the element, its underline runs back.
            elementFrame_ = {subtree.right, subtree.top - 1, subtree.left, subtree.bottom + 1};
            break;
        default:
            break;
    }
    const NodeRow* row = RowOf(node);
    // The whole row is cleared, not just the old range, because the counts have already changed
    // and no longer tell what was marked.
    if (row)
        SetSelectedRange(row, 0, row->GetCount() - 1, false);
    else if (GetSelectedCount() != 0)
        SetSelectedCount(0);  // a node outside any row selects no elements
    const auto unmark = [](CFormulaTree& tree) {
        if (tree.GetRoot())
            tree.GetRoot()->SetSelected(0);
    };
    // GrowSelection records this range before it changes the count. Without it, a formula that has
    // just left the selection would keep its mark.
    if (previousFormulaKey_ != -1)
        ForCoveredFormulas(window_.DocumentIndexOf(previousFormulaKey_), previousFormulaCount_,
                           unmark);
    // Selected formulas are marked at their roots, and the return then skips the element marks,
    // although an element count may be set as well.
    if (selectedFormulas_ != 0) {
        ForCoveredFormulas(CaretFormulaIndex(), selectedFormulas_, [](CFormulaTree& tree) {
            if (tree.GetRoot())
                tree.GetRoot()->SetSelected(1);
        });
        return;
    }
    if (GetSelectedCount() != 0)
        SetSelectedRange(row, GetSelectionFirst(), GetSelectionLast(), true);
}

// Must run while the caret still stands where the selection was made: the formulas or elements to
// unmark are counted from the current stop. Afterwards all three counts are zero.
void CFormulaCaret::ClearSelection() {
    if (!GetCurrentStop())
        return;
    if (selectedFormulas_ != 0) {
        ForCoveredFormulas(CaretFormulaIndex(), selectedFormulas_, [](CFormulaTree& tree) {
            if (tree.GetRoot())
                tree.GetRoot()->SetSelected(0);
        });
        selectedFormulas_ = 0;
        UpdateRememberedX();
    } else {
        SetSelectedRange(RowOf(GetCurrentStop()->GetNode()), GetSelectionFirst(),
                         GetSelectionLast(), false);
    }
    SetSelectedCount(0);
    if (previousTextSelected_ != 0)
        MarkForRepaint();
    previousTextSelected_ = GetTextSelectionCount();
    FormulaCaret::SetTextSelection(0);
}

std::int32_t CFormulaCaret::MovePrev() {
    CaretStop* stop = GetCurrentStop();
    if (!stop)
        return 0;
    ClearSelection();
    const std::int32_t f = CaretFormulaIndex();
    // From a formula's first stop the caret goes up to the end of the formula above, after the
    // last element of that one's first row. In the first formula it stays, though the selection is
    // still cleared.
    if (!stop->GetPrev() && f > 0) {
        const CFormulaTree* above = window_.EnsureLaidOut(f - 1);
        if (CaretStop* end = Stop(Last(FirstRow(above->GetRoot())), CARET_AFTER))
            SetCurrentStop(end);
    } else if (stop->GetPrev()) {
        SetCurrentStop(StepOverGlyph(stop, stop->GetPrev(), false));
    }
    return Finish();
}

std::int32_t CFormulaCaret::MoveNext() {
    CaretStop* stop = GetCurrentStop();
    if (!stop)
        return 0;
    ClearSelection();
    // Past the last stop the caret goes to the next formula's first one. In the last formula, or
    // with a formula that has no document index, it stays.
    if (stop->GetNext()) {
        SetCurrentStop(StepOverGlyph(stop, stop->GetNext(), true));
    } else {
        const std::int32_t f = CaretFormulaIndex();
        if (f >= 0 && f < window_.GetFormulaCount() - 1)
            if (CaretStop* next = FirstStopOf(f + 1))
                SetCurrentStop(next);
    }
    ResetCounts();
    return Finish();
}

// Goes toward the start of the row, and on repeated calls outward. The selection is cleared even
// when the result is 0.
std::int32_t CFormulaCaret::MoveRowStart() {
    ClearSelection();
    const CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node || !node->GetParent())
        return 0;
    CFormulaNode* parent = node->GetParent();
    const std::int32_t index = GetCaretRow(nullptr);
    CaretStop* target = nullptr;
    // Already before the first element, the caret goes to the start of the row that holds the
    // parent. In the formula's top row there is no such row, and the call returns 0.
    if (stop->GetKind() == CARET_BEFORE && index == 0) {
        if (!parent->GetParent())
            return 0;
        target = Stop(First(RowOf(parent)), CARET_BEFORE);
    } else if (stop->GetKind() != CARET_IN_TEXT) {
        target = Stop(parent, CARET_BEFORE);
    }
    // Reached from within a text, or when the stop wanted does not exist. The climb takes the
    // nearest ancestor with a stop before it, and if it reaches the root, the formula's first
    // stop. A filled text found this way is entered at index 0.
    if (!target) {
        CFormulaNode* a = parent;
        while (a->GetParent() && !Stop(a, CARET_BEFORE))
            a = a->GetParent();
        target =
            a->GetParent() ? Stop(a, CARET_BEFORE) : GetStopList(node->GetFormulaKey()).GetAt(0);
        if (target && IsFilledText(target->GetNode()))
            if (CaretStop* inText = Stop(target->GetNode(), CARET_IN_TEXT, 0))
                target = inText;
    }
    if (target)
        SetCurrentStop(target);
    ResetCounts();
    return Finish();
}

// Goes to the end of the row, and from there outward. Like MoveRowStart, it clears the selection
// even when it returns 0.
std::int32_t CFormulaCaret::MoveRowEnd() {
    ClearSelection();
    const CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node || !node->GetParent())
        return 0;
    NodeRow* row = RowOf(node);
    const bool beforeClosingBrace = stop->GetKind() == CARET_BEFORE && row && Last(row) == node &&
                                    node->GetType() == NODE_TYPE_CLOSE_BRACE;
    const bool atTextEnd = IsFilledText(node) && stop->GetCharIndex() == node->GetTextLength();
    // Three places count as the end: after an element, before a closing brace that ends the row,
    // and behind the last character of a text, such as index 2 in a text of length 2.
    const bool atEnd = stop->GetKind() == CARET_AFTER || beforeClosingBrace || atTextEnd;
    const bool lastOfRow = row && Last(row) == node;

    CaretStop* target = nullptr;
    bool climb = false;
    // A text's end is the row's end only when the text is the row's last element. If others
    // follow, the caret goes behind the last of them; if none do, it climbs out of the row.
    if (!atEnd || (atTextEnd && !lastOfRow)) {
        target = Stop(Last(row), CARET_AFTER);
    } else if (atTextEnd) {
        climb = true;
    } else {
        CFormulaNode* parent = node->GetParent();
        if (!parent->GetParent())
            return 0;
        target = Stop(Last(RowOf(parent)), CARET_AFTER);
    }
    if (!target || climb) {
        CFormulaNode* a = node->GetParent();
        // Looks outward for the nearest ancestor with a stop after it. At the root, which no
        // element encloses, the end of the formula's last row is taken instead.
        while (a->GetParent() && !Stop(a, CARET_AFTER))
            a = a->GetParent();
        if (a->GetParent()) {
            target = Stop(a, CARET_AFTER);
        } else {
            CFormulaNode* last = Last(LastRow(a));
            target = IsFilledText(last) ? Stop(last, CARET_IN_TEXT, last->GetTextLength())
                                        : Stop(last, CARET_AFTER);
        }
    }
    // A filled text is entered at its end, where typing continues it. This also gives the position
    // that atTextEnd recognises on the next call, so that call can climb.
    if (target && IsFilledText(target->GetNode()))
        if (CaretStop* inText =
                Stop(target->GetNode(), CARET_IN_TEXT, target->GetNode()->GetTextLength()))
            target = inText;
    if (target)
        SetCurrentStop(target);
    ResetCounts();
    return Finish();
}

// Steps by whole elements without entering them. In a row of three, index 1 leads before index 2,
// index 2 leads after itself, and from there the result is 0. The target is found before anything
// changes, so a 0 leaves caret and selection alone.
std::int32_t CFormulaCaret::MoveNextElement() {
    const CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    NodeRow* row = nullptr;
    const std::int32_t index = GetCaretRow(&row);
    if (!node || !row || stop->GetKind() == CARET_AFTER)
        return 0;
    CaretStop* target = index == row->GetCount() - 1 ? Stop(node, CARET_AFTER)
                                                     : Stop(row->GetAt(index + 1), CARET_BEFORE);
    if (!target)
        return 0;
    SetCurrentStop(target);
    ResetCounts();
    return Finish();
}

// The reverse of MoveNextElement: from behind an element the caret first goes before that same
// element, and only then to the one on its left. At index 0 it returns 0 with nothing changed.
std::int32_t CFormulaCaret::MovePrevElement() {
    const CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    NodeRow* row = nullptr;
    const std::int32_t index = GetCaretRow(&row);
    if (!node || !row)
        return 0;
    CaretStop* target = nullptr;
    if (stop->GetKind() == CARET_AFTER) {
        target = Stop(node, CARET_BEFORE);
    } else {
        if (index == 0)
            return 0;
        target = Stop(row->GetAt(index - 1), CARET_BEFORE);
    }
    if (!target)
        return 0;
    SetCurrentStop(target);
    ResetCounts();
    return Finish();
}

// From before or after an element the caret goes before the parent; from within a text or on a
// glyph it goes before that node itself. Leaving a structure from inside a text therefore takes
// two calls.
std::int32_t CFormulaCaret::MoveOut() {
    const CaretStop* stop = GetCurrentStop();
    if (!stop)
        return 0;
    CFormulaNode* node = stop->GetNode();
    const bool outOfParent = stop->GetKind() == CARET_BEFORE || stop->GetKind() == CARET_AFTER;
    CaretStop* target = Stop(outOfParent ? node->GetParent() : node, CARET_BEFORE);
    if (!target)
        return 0;
    SetCurrentStop(target);
    ResetCounts();
    return Finish();
}

std::int32_t CFormulaCaret::MoveFirstFormula() {
    if (!GetCurrentStop())
        return 0;
    ClearSelection();
    if (CaretStop* first = FirstStopOf(0))
        SetCurrentStop(first);
    return Finish();
}

std::int32_t CFormulaCaret::MoveLastFormula() {
    if (!GetCurrentStop())
        return 0;
    ClearSelection();
    const CFormulaTree* last = window_.EnsureLaidOut(window_.GetFormulaCount() - 1);
    const CaretStopList* stops = last ? FindStopList(last->GetKey()) : nullptr;
    // The stop farthest to the right is chosen by its caret line, not by its place in the list, so
    // the formula must be laid out first. Of equal ones the earliest is kept.
    CaretStop* rightmost = nullptr;
    for (std::int32_t i = 0; stops && i < stops->GetCount(); ++i)
        if (!rightmost || stops->GetAt(i)->GetCaretLine().right > rightmost->GetCaretLine().right)
            rightmost = stops->GetAt(i);
    if (rightmost)
        SetCurrentStop(rightmost);
    return Finish();
}

std::int32_t CFormulaCaret::MoveFormulaStart() {
    const CFormulaNode* node = GetCurrentStop() ? GetCurrentStop()->GetNode() : nullptr;
    if (!node || !node->GetParent())
        return 0;
    const CFormulaNode* root = node->GetTree() ? node->GetTree()->GetRoot() : nullptr;
    if (CaretStop* target = Stop(First(FirstRow(root)), CARET_BEFORE))
        SetCurrentStop(target);
    // UpdateSelection is called without Finish, so the remembered x stays as it was;
    // MoveFormulaEnd does the same.
    ResetCounts();
    UpdateSelection();
    return 1;
}

std::int32_t CFormulaCaret::MoveFormulaEnd() {
    const CFormulaNode* node = GetCurrentStop() ? GetCurrentStop()->GetNode() : nullptr;
    if (!node)
        return 0;
    const CFormulaNode* root = node->GetTree() ? node->GetTree()->GetRoot() : nullptr;
    if (CaretStop* target = Stop(Last(LastRow(root)), CARET_AFTER))
        SetCurrentStop(target);
    ResetCounts();
    UpdateSelection();
    return 1;
}

std::int32_t CFormulaCaret::GrowSelectionBackward() {
    return GrowSelection(false);
}

std::int32_t CFormulaCaret::GrowSelectionForward() {
    return GrowSelection(true);
}

// Widens the selection by one level a call: the text, the row, the row around it, then
// neighbouring formulas. The direction matters when leaving a text and when choosing the
// neighbour. A caret on a glyph or on a root gives 0.
std::int32_t CFormulaCaret::GrowSelection(bool forward) {
    const CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node || !node->GetParent() || stop->GetKind() == CARET_ON_GLYPH)
        return 0;
    // Recorded before the count changes, so that UpdateSelection can unmark the old range of
    // formulas.
    previousFormulaKey_ = caretFormulaKey_;
    previousFormulaCount_ = selectedFormulas_;
    if (stop->GetKind() == CARET_IN_TEXT) {
        const std::int32_t length = node->GetTextLength();
        // The first call takes the whole text: in one of length 3 the caret goes to index 0 with a
        // count of 3. Once that is selected, going forward selects the text as one element, while
        // going backward falls through to the row.
        if (GetTextSelectionCount() != length) {
            if (CaretStop* start = Stop(node, CARET_IN_TEXT, 0))
                SetCurrentStop(start);
            SetTextSelection(length);
            return Finish();
        }
        if (forward) {
            if (CaretStop* before = Stop(node, CARET_BEFORE))
                SetCurrentStop(before);
            SetSelectedCount(1);
            return Finish();
        }
    }
    const NodeRow* row = RowOf(node);
    CaretStop* to = nullptr;
    if (row && GetSelectedCount() == row->GetCount()) {
        const CFormulaNode* parent = node->GetParent();
        const NodeRow* target = nullptr;
        if (parent->GetParent()) {
            target = RowOf(parent);
        } else {
            // The whole formula is selected: the neighbouring one joins, or
            // leaves when the selection grew the other way.
            const std::int32_t f = CaretFormulaIndex();
            const std::int32_t neighbour = forward ? f + 1 : f - 1;
            if (f < 0 || neighbour < 0 || neighbour >= window_.GetFormulaCount())
                return 0;
            // The caret moves to the neighbour, so the sign tells on which side the others lie.
            // Going forward from formula 4 with count 0 gives formula 5 with -2, which covers 4
            // and 5. Going back from there gives formula 4 with 0, a single formula again.
            std::int32_t& n = selectedFormulas_;
            if (forward)
                n = n == 0 ? -2 : n == 2 ? 0 : n - 1;
            else
                n = n == 0 ? 2 : n == -2 ? 0 : n + 1;
            target = FirstRow(window_.EnsureLaidOut(neighbour)->GetRoot());
        }
        to = Stop(First(target), CARET_BEFORE);
        // A row whose first element has no stop: outward through the
        // caret node's ancestors.
        for (const CFormulaNode* a = parent; !to && a && a->GetParent(); a = a->GetParent())
            to = forward ? Stop(a, CARET_BEFORE) : Stop(First(RowOf(a)), CARET_BEFORE);
    } else {
        to = Stop(First(row), CARET_BEFORE);
    }
    if (to)
        SetCurrentStop(to);
    // The row is read from the stop actually reached, since the search above may have ended in
    // another row than the one aimed at, or left the caret in place.
    const NodeRow* now = RowOf(GetCurrentStop()->GetNode());
    SetSelectedCount(now ? now->GetCount() : 0);
    if (!forward)
        SetTextSelection(0);
    return Finish();
}

// Extends the selection one step to the left: by a character within a text, else by an element. At
// a text's first character it changes over to elements, and UpdateSelection then drops the
// character count because the caret is no longer in a text.
std::int32_t CFormulaCaret::SelectPrevElement() {
    CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    NodeRow* row = nullptr;
    const std::int32_t index = GetCaretRow(&row);
    if (!node || !row || stop->GetKind() == CARET_ON_GLYPH)
        return 0;
    const std::int32_t kind = stop->GetKind();
    if ((kind == CARET_IN_TEXT && stop->GetCharIndex() == 0) || kind == CARET_BEFORE) {
        // At the row's first element nothing can be added. Before the element the result is still
        // 1, so SelectToward compares the state instead of trusting the result.
        if (index == 0)
            return kind == CARET_IN_TEXT ? 0 : 1;
        const std::int32_t n = GetSelectedCount();
        CaretStop* to = Stop(row->GetAt(index - 1), CARET_BEFORE);
        if (!to)
            return 0;
        // From 0 or 1 the count becomes 2, the element reached and the one left. -1 becomes 1,
        // since 0 would mean no selection; otherwise it rises by one, as from -3 to -2.
        SetSelectedCount(n == 0 || n == 1 ? 2 : n == -1 ? 1 : n + 1);
        SetCurrentStop(to);
        UpdateSelection();
        if (kind != CARET_IN_TEXT)
            UpdateRememberedX();
        return 1;
    }
    if (kind == CARET_IN_TEXT) {
        if (!stop->GetPrev())
            return 0;
        SetCurrentStop(stop->GetPrev());
        // A positive character count runs right from the caret, a negative one left. Moving left
        // therefore adds one, which also shrinks a selection made to the right: -2 becomes -1.
        SetTextSelection(GetTextSelectionCount() + 1);
        return Finish();
    }
    // What remains is a caret behind the element: that element is selected and the caret goes
    // before it.
    SetSelectedCount(1);
    if (CaretStop* before = Stop(node, CARET_BEFORE))
        SetCurrentStop(before);
    return Finish();
}

// Extends the selection one step to the right. With no elements selected, the first step takes the
// caret's own element without moving; later steps move the caret. At the end of a text or row
// nothing changes, yet the result is 1.
std::int32_t CFormulaCaret::SelectNextElement() {
    CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    NodeRow* row = nullptr;
    const std::int32_t index = GetCaretRow(&row);
    if (!node || !row || stop->GetKind() == CARET_ON_GLYPH)
        return 0;
    const std::int32_t n = GetSelectedCount();
    if (stop->GetKind() == CARET_IN_TEXT) {
        if (stop->GetCharIndex() < node->GetTextLength()) {
            if (!stop->GetNext())
                return 0;
            SetCurrentStop(stop->GetNext());
            SetTextSelection(GetTextSelectionCount() - 1);
        }
    } else if (stop->GetKind() != CARET_AFTER && index < row->GetCount() - 1) {
        if (n != 0) {
            CaretStop* to = Stop(row->GetAt(index + 1), CARET_BEFORE);
            if (!to)
                return 0;
            SetCurrentStop(to);
            // Mirrors SelectPrevElement: 1 becomes -1, skipping 0, then -2 and so on, while a
            // selection made to the left shrinks, as from 3 to 2.
            SetSelectedCount(n == 1 ? -1 : n - 1);
        } else {
            SetSelectedCount(1);
        }
    } else if (n == 0) {
        SetSelectedCount(1);
    }
    return Finish();
}

std::int32_t CFormulaCaret::SelectToward(bool end) {
    const CaretStop* start = GetCurrentStop();
    if (!start || start->GetKind() == CARET_ON_GLYPH)
        return 0;
    const bool inText = start->GetKind() == CARET_IN_TEXT;
    std::int32_t moved = 0;
    // One element or character a step, as the element selection extends,
    // until a step changes nothing; in a text, no further than its end.
    for (;;) {
        const CaretStop* before = GetCurrentStop();
        // Stops at the text's edge, or the next step to the left would go on to whole elements.
        // From index 1 in a text of length 4, selecting to the end takes three steps and leaves a
        // count of -3.
        if (inText && before->GetCharIndex() == (end ? before->GetNode()->GetTextLength() : 0))
            break;
        const std::int32_t elements = GetSelectedCount();
        const std::int32_t characters = GetTextSelectionCount();
        if (!(end ? SelectNextElement() : SelectPrevElement()))
            break;
        // A step can return 1 without changing anything, as at the end of a row; without this
        // comparison the loop would not end.
        if (GetCurrentStop() == before && GetSelectedCount() == elements &&
            GetTextSelectionCount() == characters)
            break;
        moved = 1;
    }
    return moved;
}

std::int32_t CFormulaCaret::SelectToRowStart() {
    return SelectToward(false);
}

std::int32_t CFormulaCaret::SelectToRowEnd() {
    return SelectToward(true);
}

std::int32_t CFormulaCaret::SelectFormula(std::int32_t index) {
    const CFormulaTree* formula = window_.EnsureLaidOut(index);
    if (!GetCurrentStop() || !formula)
        return 0;
    ClearSelection();
    if (CaretStop* first = FirstStopOf(index))
        SetCurrentStop(first);
    // Set after ClearSelection, which resets it to 0. A count of -1 covers the caret's formula
    // alone. The element count below is set to the full row, so IsWholeFormulaSelected holds and
    // GrowSelection goes on to a neighbouring formula.
    selectedFormulas_ = -1;
    const NodeRow* row = FirstRow(formula->GetRoot());
    SetSelectedCount(row ? row->GetCount() : 0);
    return Finish();
}

std::int32_t CFormulaCaret::SelectAll() {
    if (!GetCurrentStop())
        return 0;
    ClearSelection();
    const std::int32_t count = window_.GetFormulaCount();
    if (CaretStop* first = FirstStopOf(count - 1))
        SetCurrentStop(first);
    // The caret stands in the last formula and the selection runs back to the first: with four
    // formulas, index 3 and count -4 cover 0 to 3.
    selectedFormulas_ = -count;
    const CFormulaTree* last = window_.EnsureLaidOut(count - 1);
    const NodeRow* row = last ? FirstRow(last->GetRoot()) : nullptr;
    SetSelectedCount(row ? row->GetCount() : 0);
    return Finish();
}

}  // namespace tq
