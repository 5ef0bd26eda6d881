#pragma once
// The caret the formula benchmarks hand their windows: it stands where it is
// put (nowhere at first) and follows the snapshots an edit takes and restores,
// with no selection.

#include <cstdint>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/CaretSnapshot.h"
#include "formula/nodes/CaretStop.h"
#include "formula/nodes/FormulaCaret.h"

namespace tq {

class BenchCaret final : public FormulaCaret {
public:
    void AddReference() override {}
    void Release() override {}
    FormulaHost* GetWindow() const override { return window; }
    CaretStop* GetCurrentStop() const override { return current; }
    void SetCurrentStop(CaretStop* stop) override { current = stop; }
    NodeTree* GetCurrentTree() const override {
        return current && current->GetNode() ? current->GetNode()->GetTree() : nullptr;
    }
    std::int32_t GetSelectedCount() const override { return 0; }
    void ClearSelectedCount() override {}
    std::int32_t GetSelectionFirst() const override { return -1; }
    std::int32_t GetSelectionLast() const override { return -1; }
    std::int32_t GetTextSelectionCount() const override { return 0; }
    std::int32_t GetTextSelectionStart() const override { return -1; }
    std::int32_t GetTextSelectionEnd() const override { return -1; }
    void UpdateSelection() override {}
    void UpdateRememberedX() override {}
    void TakeSnapshot(CaretSnapshot& snapshot) const override {
        snapshot.kind = CARET_NONE;
        if (!current)
            return;
        const CFormulaNode* node = current->GetNode();
        snapshot.window = window;
        snapshot.formulaKey = node->GetFormulaKey();
        snapshot.nodeId = node->GetNodeId();
        snapshot.parentId = node->GetParent() ? node->GetParent()->GetNodeId() : 0;
        snapshot.kind = current->GetKind();
        snapshot.charIndex = current->GetCharIndex();
    }
    void RestoreSnapshot(CaretSnapshot& snapshot) override {
        current = GetStopList(snapshot.formulaKey)
                      .FindStopById(snapshot.nodeId, snapshot.kind, snapshot.charIndex);
    }
    void PlaceAtNode(CFormulaNode*, bool, std::int32_t, std::int32_t, std::int32_t) override {}

    FormulaHost* window = nullptr;
    CaretStop* current = nullptr;
};

}  // namespace tq
