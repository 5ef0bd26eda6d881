#include "formula/nodes/caret/FormulaCaret.h"

#include "formula/nodes/CFormulaNode.h"

namespace tq {

bool FormulaCaret::IsInsideNode(const CFormulaNode* node) const {
    const CaretStop* stop = GetCurrentStop();
    return stop && node && node->ContainsNode(stop->GetNode());
}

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
    stopLists_.erase(formulaKey);
}

CaretStop* FormulaCaret::FindStop(const CFormulaNode* node, std::int32_t kind,
                                  std::int32_t charIndex) const {
    for (const auto& [key, list] : stopLists_)
        if (CaretStop* stop = list->FindStop(node, kind, charIndex))
            return stop;
    return nullptr;
}

void FormulaCaret::RebuildStops(CFormulaNode& root, CaretSnapshot& snapshot) {
    CFormulaNode* node = snapshot.kind != CARET_NONE ? snapshot.GetNode() : nullptr;
    CaretStopList& stops = GetStopList(root.GetFormulaKey());
    // The caret must not be left on a stop that the rebuild deletes.
    const bool caretWasHere = GetCurrentStop() && stops.IndexOf(GetCurrentStop()) >= 0;
    stops.Clear();
    root.BuildCaretStops(nullptr, nullptr);
    stops.UnlinkTextEnds();

    bool placed = false;
    if (node && FindStop(node, snapshot.kind, snapshot.charIndex)) {
        RestoreSnapshot(snapshot);
        placed = true;
    } else if (node) {
        const CFormulaNode* parent = node->GetParent();
        const CFormulaNode* nearest = nullptr;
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
    if (!placed && caretWasHere)
        SetCurrentStop(stops.GetAt(stops.GetCount() - 1));
    UpdateSelection();
}

void FormulaCaret::RebuildStopsAtCaret(CFormulaNode& root) {
    CaretSnapshot snapshot;
    TakeSnapshot(snapshot);
    RebuildStops(root, snapshot);
}

}  // namespace tq
