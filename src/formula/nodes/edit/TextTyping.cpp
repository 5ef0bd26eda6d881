/*
 * Types text at the caret, as an edit string or as free text, through one shared routine that
 * differs only by the leaf type. The routine checks the place and the selection on the live
 * formula, clones the caret's scope, and then either changes the copy of the caret's text or puts
 * a new leaf beside it or in place of selected elements. The clone is returned for the caller to
 * swap in, and the snapshot receives the caret position after the typed text. Null means that
 * nothing was typed.
 */
#include "formula/nodes/edit/TextTyping.h"

#include <algorithm>
#include <cstdlib>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"

namespace tq {

namespace {

// The two pointers name the same node except when text is typed after a placeholder of its own
// kind: the caret goes there, but no new node is reported.
struct Typed {
    CFormulaNode* node = nullptr;      // where the caret goes
    CFormulaNode* received = nullptr;  // reported as the new node
    std::int32_t charIndex = 0;        // for a non-empty text
};

// The text with the caret's character selection (or nothing) replaced by
// `text`; `at` becomes the index just after the inserted text.
std::u16string InsertIntoText(const InsertPlace& place, const CFormulaNode& node,
                              std::u16string_view text, std::int32_t* at) {
    // Works on a copy; the caller writes the result back to the node.
    std::u16string result = node.GetText();
    const auto length = static_cast<std::int32_t>(result.size());
    std::int32_t start = place.charIndex;
    const std::int32_t selected = place.caret->GetTextSelectionCount();
    // The count's sign only gives the direction, so the start comes from the caret and the length
    // from the absolute value. In "abcde" with the stop at 4 and a count of -3, "bcd" goes; typing
    // "x" gives "axe" and an index of 2.
    if (selected != 0) {
        start = std::clamp(place.caret->GetTextSelectionStart(), 0, length);
        // Cut to what is left of the text, so a selection that runs past the end erases only up to
        // the end.
        const std::int32_t count = std::min(std::abs(selected), length - start);
        result.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
    }
    result.insert(static_cast<std::size_t>(start), text);
    *at = start + static_cast<std::int32_t>(text.size());
    return result;
}

// Every check on the live formula comes before the clone is made, and each failure returns before
// the out parameters or the snapshot are written.
std::unique_ptr<CFormulaNode> Type(FormulaNodeType leafType, FormulaCaret* caret,
                                   CFormulaNode** newNode, CFormulaNode** oldParent,
                                   CaretSnapshot* snapshot, std::u16string_view text) {
    const std::optional<InsertPlace> place = FindInsertPlace(caret);
    if (!place || !place->tree)
        return nullptr;
    // A single space is accepted only inside a text, for both leaf types; next to an element it
    // inserts nothing.
    if (text == u" " && place->kind != CARET_IN_TEXT)
        return nullptr;
    const bool elementsSelected = caret->GetSelectedCount() != 0;
    std::int32_t first = 0, last = 0;
    if (elementsSelected && !GetSelectionRange(*place, &first, &last))
        return nullptr;
    // A locked part (a logarithm's name) is not typed over, as it is not
    // deleted: without it the structure would be none of its kind.
    if (elementsSelected) {
        // The row can be dereferenced because GetSelectionRange has just succeeded, which it does
        // only when the row exists.
        const NodeRow& live = *place->scope->GetRows().FindRowOf(place->node);
        for (std::int32_t k = first; k <= last; ++k)
            if (place->scope->IsLockedElement(live, k))
                return nullptr;
    }
    std::optional<ScopeClone> scope = CloneScope(*place);
    if (!scope)
        return nullptr;
    NodeRow& row = *scope->row;
    const std::int32_t i = scope->index;
    CFormulaNode* n = scope->node;
    const bool freeText = leafType == NODE_TYPE_TEXT_STRING;
    // The leaf belongs to the clone and takes the caret node's size level. It is null when the
    // tree makes no such node.
    auto newLeaf = [&](std::u16string_view leafText) {
        std::unique_ptr<CFormulaNode> leaf =
            place->tree->CreateNode(scope->clone.get(), leafType, place->node->GetSizeLevel());
        if (leaf)
            leaf->SetText(leafText);
        return leaf;
    };
    // Puts a new leaf into the row and makes it the node that received the text.
    Typed typed;
    // InsertAt returns null when the row took the leaf. On failure `typed` may already point to a
    // lost leaf, so callers return at once.
    auto insertLeaf = [&](std::int32_t at, std::u16string_view leafText) {
        std::unique_ptr<CFormulaNode> leaf = newLeaf(leafText);
        if (!leaf)
            return false;
        typed.node = typed.received = leaf.get();
        typed.charIndex = static_cast<std::int32_t>(leafText.size());
        return row.InsertAt(std::move(leaf), at) == nullptr;
    };
    // Both flags are read before any text is set, because filling the node would end its
    // placeholder state.
    const bool emptyEdit = n->GetType() == NODE_TYPE_EDIT_STRING && n->IsEmptyPlaceholder();
    const bool emptyFree = n->GetType() == NODE_TYPE_TEXT_STRING && n->IsEmptyPlaceholder();
    // A placeholder of the typed kind takes the text itself.
    const bool ownPlaceholder = freeText ? emptyFree : emptyEdit;

    if (elementsSelected) {
        // Runs from the last index down so that the indices still to be removed do not shift: for
        // 1 to 3 it removes 3, 2, 1, and index 1 is then where the new leaf goes.
        for (std::int32_t k = last; k >= first; --k)
            row.RemoveAt(k);
        if (!insertLeaf(first, text))
            return nullptr;
        typed.charIndex = std::min<std::int32_t>(1, typed.node->GetTextLength());
    } else if (place->kind == CARET_BEFORE) {
        // Filling the placeholder avoids leaving an empty element beside the new text.
        if (ownPlaceholder) {
            n->SetText(text);
            typed = {n, n, n->GetTextLength()};
        } else if (freeText && emptyEdit) {
            // An edit placeholder cannot hold free text, so a leaf of the other kind replaces it
            // at the same index.
            std::unique_ptr<CFormulaNode> leaf = newLeaf(text);
            if (!leaf)
                return nullptr;
            // Filled in before the move on the next line, which empties `leaf`.
            typed = {leaf.get(), leaf.get(), leaf->GetTextLength()};
            row.ReplaceAt(i, std::move(leaf));
        } else if (!insertLeaf(i, text)) {
            return nullptr;
        }
    } else if (place->kind == CARET_IN_TEXT) {
        // In an edit string a space is not stored but splits the text: "abcd" with the caret at 2
        // becomes "ab" and "cd", with the caret before "cd". At the end of the text the second
        // part is empty.
        if (!freeText && text == u" ") {
            // A copy is needed because SetText changes the node while its second half is still to
            // be used.
            const std::u16string whole = n->GetText();
            const auto at = static_cast<std::size_t>(place->charIndex);
            n->SetText(std::u16string_view(whole).substr(0, at));
            if (!insertLeaf(i + 1, std::u16string_view(whole).substr(at)))
                return nullptr;
            typed.charIndex = 0;
        } else if (freeText && n->GetType() != NODE_TYPE_TEXT_STRING) {
            // The caret's node stays whole and the free text becomes a separate element right
            // after it.
            if (!insertLeaf(i + 1, text))
                return nullptr;
        } else {
            // Also taken when edit text is typed inside a free text: the characters join the node
            // the caret is in, whatever its kind.
            std::int32_t after = 0;
            n->SetText(InsertIntoText(*place, *n, text, &after));
            typed = {n, n, after};
        }
    } else if (place->kind == CARET_AFTER) {
        if (ownPlaceholder) {
            n->SetText(text);
            // No new node is reported here, so `newNode` is set to null although the insertion
            // succeeded.
            typed = {n, nullptr, n->GetTextLength()};
        } else if (!insertLeaf(i + 1, text)) {
            return nullptr;
        }
    } else {
        return nullptr;
    }

    // The live scope is reported so that the caller knows which node the clone replaces.
    if (oldParent)
        *oldParent = place->scope;
    if (newNode)
        *newNode = typed.received;
    // An empty text, such as the second half of a split at the end, gets the stop before it
    // instead of one inside.
    if (typed.node->GetTextLength() == 0)
        PlaceCaret(snapshot, *place, typed.node, CARET_BEFORE);
    else
        PlaceCaret(snapshot, *place, typed.node, CARET_IN_TEXT, typed.charIndex);
    return std::move(scope->clone);
}

}  // namespace

// Edit text typed with the caret in a free text goes into that free text, so the result need not
// contain a new edit string.
std::unique_ptr<CFormulaNode> InsertEditStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot,
                                                   std::u16string_view text) {
    return Type(NODE_TYPE_EDIT_STRING, caret, newNode, oldParent, snapshot, text);
}

std::unique_ptr<CFormulaNode> InsertEditStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot, char16_t character) {
    // The view points at the parameter itself, which is enough because it is used only during this
    // call.
    return Type(NODE_TYPE_EDIT_STRING, caret, newNode, oldParent, snapshot,
                std::u16string_view(&character, 1));
}

// Spaces are kept as characters inside a free text, unlike in an edit string, where a single one
// splits the text.
std::unique_ptr<CFormulaNode> InsertTextStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot,
                                                   std::u16string_view text) {
    return Type(NODE_TYPE_TEXT_STRING, caret, newNode, oldParent, snapshot, text);
}

// Goes through the same routine with a view of length one, so a single space is refused outside a
// text here too.
std::unique_ptr<CFormulaNode> InsertTextStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot, char16_t character) {
    return Type(NODE_TYPE_TEXT_STRING, caret, newNode, oldParent, snapshot,
                std::u16string_view(&character, 1));
}

}  // namespace tq
