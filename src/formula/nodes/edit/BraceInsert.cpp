// Inserting a bracket at the caret.

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"

namespace tq {

namespace {

// Any other stop kind, such as one on a structure's glyph, makes both insertions below return null
// before anything is cloned.
bool HandledStop(std::int32_t kind) {
    return kind == CARET_BEFORE || kind == CARET_IN_TEXT || kind == CARET_AFTER;
}

// Splits the text at `row[index]` at the caret's character into two texts of
// its kind around `bracket`; returns the right part.
CFormulaNode* SplitAround(const InsertPlace& place, NodeRow& row, std::int32_t index,
                          std::unique_ptr<CFormulaNode> bracket) {
    // The bracket lands at index + 1 and the right part at index + 2, so a text "abcd" with the
    // caret at 2 becomes "ab", bracket, "cd".
    CFormulaNode* owner = row.GetOwner();
    const CFormulaNode& text = *row.GetAt(index);
    const std::u16string_view whole = text.GetText();
    const auto at = static_cast<std::size_t>(place.charIndex);
    std::unique_ptr<CFormulaNode> left =
        place.tree->CreateNode(owner, text.GetType(), text.GetSizeLevel());
    std::unique_ptr<CFormulaNode> right =
        place.tree->CreateNode(owner, text.GetType(), text.GetSizeLevel());
    // Both halves are made before the row changes, so a failure here leaves the row as it was.
    if (!left || !right)
        return nullptr;
    left->SetText(whole.substr(0, at));
    right->SetText(whole.substr(at));
    // Kept as a raw pointer because ownership moves into the row below, while the caller still
    // needs the node for the caret.
    CFormulaNode* rightPart = right.get();
    row.ReplaceAt(index, std::move(left));
    row.InsertAt(std::move(bracket), index + 1);
    row.InsertAt(std::move(right), index + 2);
    return rightPart;
}

// Meant to be read after Normalize, when the bracket's own row holds what it took in. Null when
// the bracket has no row.
const CFormulaNode* FirstInside(const CFormulaNode& bracket) {
    const NodeRow* own = bracket.GetRows().GetAt(0);
    return own ? own->GetAt(0) : nullptr;
}

}  // namespace

// Works on a clone of the caret's scope and returns it for the caller to swap in. Null means
// nothing was inserted, and the out parameters and the snapshot are then untouched.
std::unique_ptr<CFormulaNode> InsertOpenBrace(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    const std::optional<InsertPlace> place = FindInsertPlace(caret);
    if (!place || !place->tree || !HandledStop(place->kind))
        return nullptr;
    // A caret before a close bracket has no element of its own to enclose, so it skips the
    // selection range and puts the new bracket at the front of the row.
    const bool beforeClose = place->node->GetType() == NODE_TYPE_CLOSE_BRACE;
    std::int32_t first = 0, last = 0;
    if (place->kind == CARET_BEFORE && !beforeClose && !GetSelectionRange(*place, &first, &last))
        return nullptr;
    std::optional<ScopeClone> scope = CloneScope(*place);
    if (!scope)
        return nullptr;
    std::unique_ptr<CFormulaNode> made = place->tree->CreateNode(
        scope->clone.get(), NODE_TYPE_OPEN_BRACE, place->node->GetSizeLevel());
    if (!made)
        return nullptr;
    // Taken before `made` is moved into the row; the clone owns the bracket from then on.
    CFormulaNode* bracket = made.get();
    NodeRow& row = *scope->row;
    const std::int32_t b = scope->index;
    const std::int32_t length = place->node->GetTextLength();

    // This case also catches an empty text, whose only index is 0, so the split below gets two
    // non-empty halves.
    if (place->kind == CARET_IN_TEXT && place->charIndex == 0) {
        row.InsertAt(std::move(made), b);
        PlaceCaret(snapshot, *place, scope->node, CARET_BEFORE);
    } else if (place->kind == CARET_IN_TEXT && place->charIndex < length) {
        CFormulaNode* right = SplitAround(*place, row, b, std::move(made));
        if (!right)
            return nullptr;
        Normalize(*bracket);
        PlaceCaret(snapshot, *place, right, CARET_BEFORE);
    } else {
        // At the end of a text, after an element or before one: the bracket
        // takes the rest of the row up to its close bracket.
        std::int32_t at = b + 1;
        // Without a selection `first` is the caret element's own index. In a row a, b, c with b
        // and c selected, the bracket goes to index 1, before b.
        if (place->kind == CARET_BEFORE)
            at = beforeClose ? 0 : first;
        row.InsertAt(std::move(made), at);
        Normalize(*bracket);
        PlaceCaret(snapshot, *place, FirstInside(*bracket), CARET_BEFORE);
    }
    if (oldParent)
        *oldParent = place->scope;
    if (newNode)
        *newNode = bracket;
    return std::move(scope->clone);
}

// Like the open bracket, but the node that is cloned may lie above the caret's parent, so the rest
// of the method uses `scopeNode` and `anchor` instead of the place's own scope and node.
std::unique_ptr<CFormulaNode> InsertCloseBrace(FormulaCaret* caret, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    const std::optional<InsertPlace> place = FindInsertPlace(caret);
    if (!place || !place->tree || !HandledStop(place->kind))
        return nullptr;
    const CFormulaNode* p = place->node;
    const NodeRow* liveRow = place->scope->GetRows().FindRowOf(p);
    if (!liveRow)
        return nullptr;
    // Read from the live row, before any clone exists, because it helps decide which node has to
    // be cloned.
    const bool lastOfRow = liveRow->IndexOf(p) == liveRow->GetCount() - 1;
    const std::int32_t length = p->GetTextLength();
    const bool inText = place->kind == CARET_IN_TEXT;

    // Where the bracket goes: the caret's scope, or the innermost open
    // bracket around the caret when it closes after all of that content.
    CFormulaNode* scopeNode = place->scope;
    const CFormulaNode* anchor = p;
    // True after an element, or at the end of a text that ends its row. In a text "ab" that is
    // last, index 2 closes and index 1 splits; if another element follows the text, index 2 does
    // not close either.
    const bool closing = !(inText && (place->charIndex < length || !lastOfRow)) &&
                         !p->IsEmptyPlaceholder() && place->kind != CARET_BEFORE;
    if (closing && scopeNode->GetType() != NODE_TYPE_OPEN_BRACE) {
        // Only the nearest enclosing open bracket is considered. If its row is empty the search
        // still stops, and the caret's own scope is kept.
        for (CFormulaNode* above = scopeNode->GetParent(); above; above = above->GetParent())
            if (above->GetType() == NODE_TYPE_OPEN_BRACE) {
                const NodeRow* own = above->GetRows().GetAt(0);
                if (own && own->GetCount() > 0) {
                    scopeNode = above;
                    anchor = own->GetAt(own->GetCount() - 1);
                }
                break;
            }
    }
    // When an outer bracket was chosen, the index and node found here are those of its last
    // element, not of the caret's. The branches below that put the caret back on `scope->node` run
    // only when the anchor is still the caret node.
    std::optional<ScopeClone> scope = CloneScopeOf(*scopeNode, *anchor);
    if (!scope)
        return nullptr;
    // At the size of the row it joins: closing an outer bracket from a
    // smaller script, it would shrink what it takes in by the difference
    // once a layout gives it the row's size.
    std::unique_ptr<CFormulaNode> made =
        place->tree->CreateNode(scope->clone.get(), NODE_TYPE_CLOSE_BRACE, anchor->GetSizeLevel());
    if (!made)
        return nullptr;
    CFormulaNode* bracket = made.get();
    CFormulaNode* clone = scope->clone.get();
    NodeRow& row = *scope->row;
    const std::int32_t g = scope->index;

    if (inText && !closing) {
        if (place->charIndex == 0) {
            row.InsertAt(std::move(made), g);
            Normalize(*bracket);
            PlaceCaret(snapshot, *place, scope->node, CARET_BEFORE);
        } else if (place->charIndex == length) {
            row.InsertAt(std::move(made), g + 1);
            PlaceCaretAfter(snapshot, *place, bracket);
        } else {
            CFormulaNode* right = SplitAround(*place, row, g, std::move(made));
            if (!right)
                return nullptr;
            Normalize(*bracket);
            PlaceCaret(snapshot, *place, right, CARET_BEFORE);
        }
    } else if (p->IsEmptyPlaceholder()) {
        row.InsertAt(std::move(made), g + 1);
        Normalize(*bracket);
        if (clone->GetType() == NODE_TYPE_OPEN_BRACE)
            PlaceCaretAfter(snapshot, *place, clone);
        else
            PlaceCaretAfter(snapshot, *place, bracket);
    } else if (place->kind == CARET_BEFORE) {
        row.InsertAt(std::move(made), g);
        Normalize(*bracket);
        PlaceCaret(snapshot, *place, scope->node, CARET_BEFORE);
    } else {
        row.InsertAt(std::move(made), g + 1);
        const CFormulaNode* closedOpen = nullptr;
        // At the root the whole row is normalized, not just the new bracket. The element at g is
        // therefore read again afterwards: if an open bracket stands there, the caret goes after
        // it.
        if (clone->GetType() == NODE_TYPE_ROOT) {
            Normalize(*clone);
            const CFormulaNode* former = row.GetAt(g);
            if (former && former->GetType() == NODE_TYPE_OPEN_BRACE)
                closedOpen = former;
        }
        // The cloned scope is itself the bracket being closed, so the caret leaves it altogether
        // and goes on in the row outside.
        if (clone->GetType() == NODE_TYPE_OPEN_BRACE)
            PlaceCaretAfter(snapshot, *place, clone);
        else if (closedOpen)
            PlaceCaretAfter(snapshot, *place, closedOpen);
        else
            PlaceCaretAfter(snapshot, *place, bracket);
    }
    // Must be the node that was cloned, which can be an ancestor of the caret's parent, because
    // the returned clone takes its place.
    if (oldParent)
        *oldParent = scopeNode;
    if (newNode)
        *newNode = bracket;
    return std::move(scope->clone);
}

}  // namespace tq
