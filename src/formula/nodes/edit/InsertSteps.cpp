/*
 * Carries out the common part of an insertion at the caret. The caret's stop is resolved to a
 * place, the parent of its node is cloned, and the copy of that node is found in the clone by id,
 * so that later edits touch only the clone. For structures, BeginStructure makes the new node,
 * TakeArgument puts it into the row with its content, and Finish hands over the clone; they must
 * run in that order. The caret's new position is written to a snapshot instead of being set on the
 * live caret.
 */
#include "formula/nodes/edit/InsertSteps.h"

#include <algorithm>

#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/NodeWalk.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/StructureParts.h"

namespace tq {

// A node without a parent is refused because an insertion needs a row around it. The tree may
// still be null, so callers check it.
std::optional<InsertPlace> FindInsertPlace(FormulaCaret* caret) {
    CaretStop* stop = caret ? caret->GetCurrentStop() : nullptr;
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node || !node->GetParent() || stop->GetKind() == CARET_ON_GLYPH)
        return std::nullopt;
    InsertPlace place;
    place.caret = caret;
    place.stop = stop;
    place.node = node;
    place.scope = node->GetParent();
    place.tree = caret->GetCurrentTree() ? caret->GetCurrentTree() : node->GetTree();
    place.kind = stop->GetKind();
    place.charIndex = stop->GetCharIndex();
    // The stored index can exceed the text: index 5 in a text of three characters becomes 3. Other
    // stop kinds keep their index unchanged.
    if (place.kind == CARET_IN_TEXT)
        place.charIndex = std::clamp(place.charIndex, 0, node->GetTextLength());
    return place;
}

std::optional<ScopeClone> CloneScope(const InsertPlace& place) {
    return CloneScopeOf(*place.scope, *place.node);
}

std::optional<ScopeClone> CloneScopeOf(const CFormulaNode& scope, const CFormulaNode& child) {
    // The child must be in a row of the scope, or the clone holds no copy of
    // it to work on.
    if (scope.GetRows().IndexOf(&child) < 0)
        return std::nullopt;
    ScopeClone result;
    result.clone = scope.Clone(nullptr);
    // The clone keeps the node ids, which is how the copy is matched to the live child. The owner
    // check below makes sure that the row belongs to the clone itself.
    result.index = result.clone->GetRows().IndexOfId(child.GetNodeId(), &result.row);
    if (!result.row || result.row->GetOwner() != result.clone.get())
        return std::nullopt;
    result.node = result.row->GetAt(result.index);
    return result;
}

// Finds the copy of the caret node's row in the rebuilt nodes and walks both rows in step. True
// when there is no row to protect.
bool KeepsLockedParts(const CFormulaNode& node, CFormulaNode& rebuilt) {
    const CFormulaNode* parent = node.GetParent();
    const NodeRow* row = parent ? parent->GetRows().FindRowOf(&node) : nullptr;
    if (!row)
        return true;
    std::int32_t rowIndex = 0;
    // Ends without a bounds check because the row was found among these same rows.
    while (parent->GetRows().GetAt(rowIndex) != row)
        ++rowIndex;
    // Searched by id through the whole subtree, since the rebuilt node may be an ancestor of the
    // row's owner.
    const CFormulaNode* copy = FindInSubtree(
        rebuilt, [id = parent->GetNodeId()](const CFormulaNode& n) { return n.GetNodeId() == id; });
    // A rebuild that holds no copy of the row's owner leaves the row alone.
    if (!copy)
        return true;
    const NodeRow* copyRow = copy->GetRows().GetAt(rowIndex);
    if (!copyRow)
        return false;
    // The parts stay, in order. Elements added beside them in a fixed-size
    // row are the replace command's to refuse: the caret node stays in the
    // row, whose count then differs.
    std::int32_t at = 0;
    // `at` only moves forward, which enforces the order. With locked ids 4 and 7, a copy row 4, 9,
    // 7 passes, while 7, 4 fails: finding 4 uses up the row and 7 is no longer ahead.
    for (std::int32_t i = 0; i < row->GetCount(); ++i) {
        if (row->resizable && !parent->IsLockedElement(*row, i))
            continue;
        const std::int32_t id = row->GetAt(i)->GetNodeId();
        while (at < copyRow->GetCount() && copyRow->GetAt(at)->GetNodeId() != id)
            ++at;
        if (at == copyRow->GetCount())
            return false;
        ++at;
    }
    return true;
}

bool GetSelectionRange(const InsertPlace& place, std::int32_t* first, std::int32_t* last) {
    const NodeRow* row = place.scope->GetRows().FindRowOf(place.node);
    if (!row)
        return false;
    *first = place.caret->GetSelectionFirst();
    *last = place.caret->GetSelectionLast();
    // Rejects the -1 the caret reports when it has no node in a row. With nothing selected, both
    // ends are the caret element's index, so the range is that one element.
    return *first >= 0 && *first <= *last && *last < row->GetCount();
}

std::optional<StructureInsert> BeginStructure(FormulaCaret* caret, FormulaNodeType type,
                                              SelectionUse use) {
    const std::optional<InsertPlace> place = FindInsertPlace(caret);
    if (!place || !place->tree)
        return std::nullopt;
    StructureInsert in;
    in.place = *place;
    // With TakenOutsideText, a caret in a text leaves the selection flag false, and the range then
    // stays 0 to 0 and must not be read.
    in.selection = use != SelectionUse::Ignored && caret->GetSelectedCount() != 0 &&
                   !(use == SelectionUse::TakenOutsideText && place->kind == CARET_IN_TEXT);
    if (in.selection && !GetSelectionRange(in.place, &in.first, &in.last))
        return std::nullopt;
    std::optional<ScopeClone> scope = CloneScope(in.place);
    if (!scope)
        return std::nullopt;
    // Moving the scope keeps its row and node pointers valid, because the clone they point into
    // stays where it is on the heap.
    in.scope = std::move(*scope);
    in.level = place->node->GetSizeLevel();
    in.made = place->tree->CreateNode(in.scope.clone.get(), type, in.level);
    if (!in.made)
        return std::nullopt;
    in.node = in.made.get();
    return in;
}

// `made` must already be in the clone's row, or the reported node would still belong to this
// object. The clone is moved out, so this can be called once.
std::unique_ptr<CFormulaNode> StructureInsert::Finish(CFormulaNode** oldParent,
                                                      CFormulaNode** newNode) {
    if (oldParent)
        *oldParent = place.scope;
    if (newNode)
        *newNode = node;
    return std::move(scope.clone);
}

ArgumentCase TakeArgument(StructureInsert& in, NodeRow& argument) {
    NodeRow& row = *in.scope.row;
    const std::int32_t i = in.scope.index;
    const std::int32_t kind = in.place.kind;
    const bool around = kind == CARET_BEFORE || kind == CARET_AFTER;
    if (in.selection) {
        // The range leaves the row first, so its first index is free for the structure: a, b, c, d
        // with 1 to 2 selected becomes a, structure, d, with b and c in the argument.
        MoveElements(row, in.first, in.last, argument);
        row.InsertAt(std::move(in.made), in.first);
        return ArgumentCase::Selection;
    }
    if ((in.place.node->IsEmptyPlaceholder() && around) || kind == CARET_IN_TEXT) {
        // Removing and inserting at the same index puts the structure exactly where its argument
        // stood.
        argument.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in.made), i);
        return kind == CARET_IN_TEXT ? ArgumentCase::Text : ArgumentCase::Placeholder;
    }
    if (!around)
        return ArgumentCase::None;
    argument.Append(in.place.tree->CreateNode(in.node, NODE_TYPE_EDIT_STRING, in.level));
    // Inserting at i pushes the caret's element to the right of the structure; i + 1 leaves it on
    // the left.
    row.InsertAt(std::move(in.made), kind == CARET_BEFORE ? i : i + 1);
    return kind == CARET_BEFORE ? ArgumentCase::Before : ArgumentCase::After;
}

void PlaceCaretAfter(CaretSnapshot* snapshot, const InsertPlace& place, const CFormulaNode* node) {
    const CFormulaNode* parent = node->GetParent();
    // By id: a scope clone still points at the live parent, which holds the
    // live node of that id.
    NodeRow* row = nullptr;
    const std::int32_t index = parent ? parent->GetRows().IndexOfId(node->GetNodeId(), &row) : -1;
    const CFormulaNode* next = row && row->GetOwner() == parent ? row->GetAt(index + 1) : nullptr;
    if (next && next->GetType() != NODE_TYPE_CLOSE_BRACE)
        PlaceCaret(snapshot, place, next, CARET_BEFORE);
    else
        PlaceCaret(snapshot, place, node, CARET_AFTER);
}

// A null snapshot is allowed: the insertion goes ahead and no caret position is recorded.
void PlaceCaret(CaretSnapshot* snapshot, const InsertPlace& place, const CFormulaNode* node,
                std::int32_t kind, std::int32_t charIndex) {
    if (snapshot)
        snapshot->Set(place.tree, node, 0, 0, kind, charIndex, 0);
}

}  // namespace tq
