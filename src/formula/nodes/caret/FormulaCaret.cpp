/*
 * Tracks the caret as a pointer to a stop inside per-formula stop lists, with signed counts for
 * selected elements and characters. Since a layout replaces the stops, the position travels
 * through a CaretSnapshot: it is taken, the formula's list is cleared and refilled or put off, and
 * the stop is looked up again by node, kind and character index. The current pointer must be
 * dropped before the list that owns its stop is cleared or erased.
 */
#include "formula/nodes/caret/FormulaCaret.h"

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"

namespace tq {

NodeTree* FormulaCaret::GetCurrentTree() const {
    return current_ && current_->GetNode() ? current_->GetNode()->GetTree() : nullptr;
}

// Position of the caret's node among its parent's rows; -1 without a caret or for a node without a
// parent.
std::int32_t FormulaCaret::CaretIndex() const {
    if (!current_ || !current_->GetNode()->GetParent())
        return -1;
    return current_->GetNode()->GetParent()->GetRows().IndexOf(current_->GetNode());
}

// A negative count extends to the left of the caret: index 3 with -2 selected gives first 1. An
// index of -1 passes through unchanged.
std::int32_t FormulaCaret::GetSelectionFirst() const {
    const std::int32_t index = CaretIndex();
    return index >= 0 && selected_ < 0 ? index + selected_ : index;
}

// A positive count includes the caret's own element: index 3 with 2 selected gives last 4, while
// counts of 0 and 1 both give 3.
std::int32_t FormulaCaret::GetSelectionLast() const {
    const std::int32_t index = CaretIndex();
    return index >= 0 && selected_ > 1 ? index + selected_ - 1 : index;
}

// The sign tells on which side of the caret the selection lies: at character 5, -2 spans 3 to 5
// and +2 spans 5 to 7.
std::int32_t FormulaCaret::GetTextSelectionStart() const {
    if (!current_)
        return -1;
    return current_->GetCharIndex() + (textSelected_ < 0 ? textSelected_ : 0);
}

std::int32_t FormulaCaret::GetTextSelectionEnd() const {
    if (!current_)
        return -1;
    return current_->GetCharIndex() + (textSelected_ > 0 ? textSelected_ : 0);
}

void FormulaCaret::TakeSnapshot(CaretSnapshot& snapshot) const {
    // Without a caret only the kind is written, so the remaining fields are not meaningful;
    // RestoreSnapshot returns early on that kind.
    if (!current_) {
        snapshot.kind = CARET_NONE;
        return;
    }
    const CFormulaNode* node = current_->GetNode();
    snapshot.window = GetWindow();
    snapshot.formulaKey = node->GetFormulaKey();
    snapshot.nodeId = node->GetNodeId();
    snapshot.parentId = node->GetParent() ? node->GetParent()->GetNodeId() : 0;
    snapshot.selectedElements = selected_;
    snapshot.kind = current_->GetKind();
    snapshot.charIndex = current_->GetCharIndex();
}

void FormulaCaret::RestoreSnapshot(CaretSnapshot& snapshot) {
    if (snapshot.kind == CARET_NONE)
        return;
    NodeTree* tree = snapshot.GetTree();
    if (!tree)
        return;
    CaretStopList& stops = GetStopList(tree->GetKey());
    // Both ids must still resolve for an exact look-up. Otherwise the caret falls to the formula's
    // last stop, and the snapshot is rewritten to name that stop. An empty list gives index -1,
    // for which GetAt returns null.
    if (snapshot.GetNode() && snapshot.GetParentNode()) {
        current_ = stops.FindStopById(snapshot.nodeId, snapshot.kind, snapshot.charIndex);
    } else {
        current_ = stops.GetAt(stops.GetCount() - 1);
        if (current_) {
            snapshot.nodeId = current_->GetNode()->GetNodeId();
            snapshot.kind = current_->GetKind();
            snapshot.charIndex = current_->GetCharIndex();
        }
    }
    selected_ = snapshot.selectedElements;
    textSelected_ = snapshot.selectedCharacters;
}

void FormulaCaret::PlaceAtNode(CFormulaNode* node, bool rebuild, std::int32_t kind,
                               std::int32_t charIndex, std::int32_t selectedCount) {
    // A rebuild needs a node in a tree with a root; otherwise the stops already there are
    // searched.
    if (rebuild && node && node->GetTree() && node->GetTree()->GetRoot()) {
        CaretSnapshot snapshot;
        snapshot.Set(node->GetTree(), node, selectedCount, 0, kind, charIndex, 0);
        RebuildStops(*node->GetTree()->GetRoot(), snapshot);
    }
    // Looked up after the rebuild, which may have replaced the stops. No match leaves the caret
    // without a stop.
    current_ = FindStop(node, kind, charIndex);
    selected_ = selectedCount;
}

bool FormulaCaret::IsInsideNode(const CFormulaNode* node) const {
    return current_ && node && node->ContainsNode(current_->GetNode());
}

// Creates the list on first use. The list lives on the heap, so the reference holds until
// RemoveStopList erases it.
CaretStopList& FormulaCaret::GetStopList(std::int32_t formulaKey) {
    std::unique_ptr<CaretStopList>& list = stopLists_[formulaKey];
    if (!list)
        list = std::make_unique<CaretStopList>();
    return *list;
}

CaretStopList* FormulaCaret::FindStopList(std::int32_t formulaKey) const {
    const auto found = stopLists_.find(formulaKey);
    return found == stopLists_.end() ? nullptr : found->second.get();
}

void FormulaCaret::RemoveStopList(std::int32_t formulaKey) {
    const auto found = stopLists_.find(formulaKey);
    if (found == stopLists_.end())
        return;
    // The list owns its stops, so a caret standing on one must let go before the erase.
    if (current_ && found->second->IndexOf(current_) >= 0)
        SetCurrentStop(nullptr);
    stopLists_.erase(found);
}

CaretStop* FormulaCaret::FindStop(const CFormulaNode* node, std::int32_t kind,
                                  std::int32_t charIndex) const {
    // A node's stops are in its own formula's list: looking there first
    // keeps a paste of many formulas, each laid out in turn, from scanning
    // every list of the document for every one of them.
    if (node) {
        if (const CaretStopList* own = FindStopList(node->GetFormulaKey()))
            if (CaretStop* stop = own->FindStop(node, kind, charIndex))
                return stop;
    }
    // A list whose stops are put off holds, once built, only stops of its
    // own formula's nodes, which the search above covers: building it here
    // would find nothing more.
    for (const auto& [key, list] : stopLists_)
        if (!list->IsDeferred())
            if (CaretStop* stop = list->FindStop(node, kind, charIndex))
                return stop;
    return nullptr;
}

void FormulaCaret::RebuildStops(CFormulaNode& root, CaretSnapshot& snapshot) {
    // Resolved through the snapshot's ids; it may belong to a formula other than the one being
    // rebuilt.
    CFormulaNode* node = snapshot.kind != CARET_NONE ? snapshot.GetNode() : nullptr;
    const std::int32_t key = root.GetFormulaKey();
    CaretStopList& stops = GetStopList(key);
    // The caret must not be left on a stop that the rebuild deletes (it never
    // stands on put-off stops).
    const bool caretWasHere =
        GetCurrentStop() && !stops.IsDeferred() && stops.IndexOf(GetCurrentStop()) >= 0;
    // Nothing may read the caret's stop once it is gone, before it is placed
    // again.
    if (caretWasHere)
        SetCurrentStop(nullptr);
    // A window's formula that the caret neither leaves nor enters needs its
    // stops only when the caret, the mouse or a search comes to it.
    FormulaHost* host = GetWindow();
    const NodeTree* shown = host ? host->FindFormula(key) : nullptr;
    // Putting off also requires that the host finds this very root under the key, because
    // BuildDeferred repeats that look-up and leaves the list empty when it fails.
    if (!caretWasHere && !(node && node->GetFormulaKey() == key) && shown &&
        shown->GetRoot() == &root) {
        stops.Defer(root, *host, key);
    } else {
        // The nodes append to the list, so it is emptied first; the text ends are unlinked last,
        // once the neighbour links exist.
        stops.Clear();
        root.BuildCaretStops(nullptr, nullptr);
        stops.UnlinkTextEnds();
    }

    bool placed = false;
    // Checked before restoring, since RestoreSnapshot would set the caret to null when the stop is
    // missing.
    if (node && FindStop(node, snapshot.kind, snapshot.charIndex)) {
        RestoreSnapshot(snapshot);
        placed = true;
    } else if (node) {
        const CFormulaNode* parent = node->GetParent();
        const CFormulaNode* nearest = nullptr;
        // For the root or an element directly under it, the formula's first stop supplies the
        // node. Deeper nodes climb from their parent until an ancestor with a before stop is
        // found.
        if (node->GetType() == NODE_TYPE_ROOT || (parent && parent->GetType() == NODE_TYPE_ROOT)) {
            nearest = stops.GetCount() > 0 ? stops.GetAt(0)->GetNode() : nullptr;
        } else {
            nearest = parent;
            while (nearest && !FindStop(nearest, CARET_BEFORE, -1))
                nearest = nearest->GetParent();
        }
        if (CaretStop* stop = nearest ? FindStop(nearest, CARET_BEFORE, -1) : nullptr) {
            SetCurrentStop(stop);
            ClearSelectedCount();
            UpdateRememberedX();
            UpdateSelection();
            placed = true;
        }
    }
    // A caret that stood in this formula goes to its last stop when nothing else matched; a caret
    // elsewhere stays where it is.
    if (!placed && caretWasHere)
        SetCurrentStop(stops.GetAt(stops.GetCount() - 1));
    // RestoreSnapshot sets just the stop and the counts, so the selection is brought up to date
    // here.
    UpdateSelection();
}

// The position is taken before the rebuild, while the current stop still exists. Without a caret
// the snapshot's kind is none, and RebuildStops then has no node to place.
void FormulaCaret::RebuildStopsAtCaret(CFormulaNode& root) {
    CaretSnapshot snapshot;
    TakeSnapshot(snapshot);
    RebuildStops(root, snapshot);
}

}  // namespace tq
