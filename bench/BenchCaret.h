#pragma once
// The caret the formula benchmarks hand their windows: it stands where it is
// put (nowhere at first) and follows the snapshots an edit takes and restores,
// with no selection.

#include <cstdint>
#include <memory>
#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"

namespace tq {

class BenchCaret final : public FormulaCaret {
public:
    void AddReference() override {}
    void Release() override {}
    FormulaHost* GetWindow() const override { return window; }
    void UpdateSelection() override {}
    void UpdateRememberedX() override {}

    FormulaHost* window = nullptr;
};

// What the benchmark windows' command does with an edit: the new nodes go in
// where the old stood, hidden copies of both are kept as an undo would keep
// them, and the formula is laid out again from the snapshot.
struct BenchSwap {
    void Apply(CFormulaTree& formula, BenchCaret& caret, const CFormulaNode& oldParent,
               std::unique_ptr<CFormulaNode> newParent, const CaretSnapshot& snapshot,
               bool redraw) {
        CFormulaNode* live = formula.FindNode(oldParent.GetNodeId());
        keptNew = newParent->Clone(&formula);
        keptNew->SetVisible(0);
        if (live == formula.GetRoot()) {
            keptOld = live->Clone(&formula);
            formula.SetRoot(std::move(newParent));
        } else {
            NodeRow* row = live->GetParent()->GetRows().FindRowOf(live);
            const std::int32_t index = row->IndexOf(live);
            keptOld = row->RemoveAt(index);
            row->InsertAt(std::move(newParent), index);
        }
        keptOld->SetVisible(0);
        caret.SetCurrentStop(nullptr);  // placed again from the snapshot, as the window does
        CaretSnapshot at = snapshot;
        formula.RelayoutToSnapshot(at, redraw ? RelayoutReason::Calculate : RelayoutReason::Layout);
    }

    std::unique_ptr<CFormulaNode> keptOld;
    std::unique_ptr<CFormulaNode> keptNew;
};

}  // namespace tq
