#pragma once
// One formula of a fake window with the window's command history, for the
// formula fuzz targets: the services are made once per process, each input
// gets a fresh formula, and the edits are made as the window's commands make
// them (insert by type, typing, deletion at the caret, undo and redo), each
// swapped in through the history and laid out on fake metrics.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ParserString.h"
#include "formula/FormulaFakes.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/NodeKinds.h"
#include "formula/tree/SubtreeWalks.h"
#include "formula/window/commands/CCommandHistory.h"

namespace tq::fuzz {

// Every kind a document may hold, and every kind the tree inserts by type
// code, in the order of the kinds table (inputs pick them by index).
inline const std::vector<FormulaNodeType>& NodeKindCodes() {
    static const std::vector<FormulaNodeType> codes = [] {
        std::vector<FormulaNodeType> all;
        for (const NodeKind& kind : NodeKinds())
            all.push_back(kind.type);
        return all;
    }();
    return codes;
}
inline const std::vector<FormulaNodeType>& InsertKindCodes() {
    static const std::vector<FormulaNodeType> codes = [] {
        std::vector<FormulaNodeType> inserted;
        for (const NodeKind& kind : NodeKinds())
            if (kind.insert)
                inserted.push_back(kind.type);
        return inserted;
    }();
    return codes;
}

class FormulaSession {
public:
    static constexpr std::int32_t kKey = 2;

    // A formula without a root, for a reader to fill.
    FormulaSession() : FormulaSession(Env().host) {}
    // The same on a window of the caller's (a test's, with its services).
    explicit FormulaSession(test::FakeHost& host) : host_(host) {
        tree_ = std::make_unique<CFormulaTree>(&host_, kKey);
        host_.formulas[kKey] = tree_.get();
        host_.positions[kKey] = 1;
        history_ = std::make_unique<CCommandHistory>(host_.caret);
        host_.history = [this](CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                               const CaretSnapshot& snapshot, bool endGroup) {
            return history_->ReplaceNodes(oldParent, std::move(newParent), snapshot, endGroup);
        };
    }
    ~FormulaSession() {
        host_.history = nullptr;
        host_.refused = 0;
        history_.reset();
        host_.caret.SetCurrentStop(nullptr);
        tree_.reset();
        host_.formulas.erase(kKey);
        host_.positions.erase(kKey);
        host_.caret.RemoveStopList(kKey);
        host_.replaced.clear();
        // What the results posted as they submitted.
        host_.messages.Take();
    }
    FormulaSession(const FormulaSession&) = delete;
    FormulaSession& operator=(const FormulaSession&) = delete;

    CFormulaTree& Tree() { return *tree_; }
    test::FakeHost& Host() { return host_; }
    CaretStopList& Stops() { return host_.caret.GetStopList(kKey); }

    // Laid out with the caret at the formula's start.
    void LayoutAtStart() {
        CaretSnapshot start;
        start.SetToFormulaStart(tree_.get());
        tree_->RelayoutToSnapshot(start, RelayoutReason::Layout);
    }

    // The caret on the stop of that index in list order, nothing selected;
    // false when there is no such stop.
    bool PlaceAt(std::int32_t index) {
        host_.caret.SetCurrentStop(Stops().GetAt(index));
        host_.caret.SetSelectedCount(0);
        host_.caret.SetTextSelection(0);
        return host_.caret.GetCurrentStop() != nullptr;
    }

    bool Insert(FormulaNodeType type) {
        CFormulaNode* created = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        return Apply(tree_->InsertByType(type, &created, &oldParent, &snapshot), oldParent,
                     snapshot);
    }

    // Into an editable text, else into free text.
    bool Type(char16_t character) {
        CFormulaNode* created = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        auto clone = InsertEditStringText(&host_.caret, &created, &oldParent, &snapshot, character);
        if (!clone)
            clone = InsertTextStringText(&host_.caret, &created, &oldParent, &snapshot, character);
        return Apply(std::move(clone), oldParent, snapshot);
    }

    // The caret's node dissolved in a clone of its parent.
    bool DissolveAtCaret(bool backward) { return DissolveAbove(0, backward); }
    // The structure holding the caret's node dissolved in a clone of its
    // own parent.
    bool DissolveEnclosing(bool backward) { return DissolveAbove(1, backward); }

    // The caret's node deleted from a clone of its parent.
    bool DeleteAtCaret() {
        CFormulaNode* node = CaretNode();
        CFormulaNode* parent = node ? node->GetParent() : nullptr;
        // The window's delete commands leave locked parts alone.
        if (!parent || !node->IsDeletable())
            return false;
        std::unique_ptr<CFormulaNode> clone = parent->Clone(nullptr);
        NodeRow* row = nullptr;
        const std::int32_t index = clone->GetRows().IndexOfId(node->GetNodeId(), &row);
        CaretSnapshot snapshot;
        if (index < 0 || row->GetOwner() != clone.get() ||
            !clone->DeleteChild(row, index, &snapshot))
            return false;
        return Apply(std::move(clone), parent, snapshot);
    }

    // As the window's delete keys do: the caret's node dissolved, else
    // deleted.
    bool Delete(bool backward) { return DissolveAtCaret(backward) || DeleteAtCaret(); }

    bool Undo() { return history_->Undo(); }
    bool Redo() { return history_->Redo(); }

    CFormulaNode* CaretNode() const {
        return host_.caret.GetCurrentStop() ? host_.caret.GetCurrentStop()->GetNode() : nullptr;
    }

    // The main row's engine text, as an equation exports its left side.
    ParserString EngineText() const {
        ParserString out;
        const NodeRow* row = tree_->GetRoot()->GetRows().GetAt(0);
        for (std::int32_t i = 0; row && i < row->GetCount(); ++i)
            AppendEngineText(*row->GetAt(i), &out, &i);
        return out;
    }
    std::u16string DisplayText() const {
        std::u16string out;
        std::int32_t index = 0;
        AppendDisplayText(*tree_->GetRoot(), &out, &index);
        return out;
    }

private:
    // What every input shares: options in a temporary folder, the program's
    // texts and catalogue, and one window holding the engine. The engine
    // runs no worker: a result files its expression, which nothing
    // evaluates, so that an input runs the same way every time.
    struct Environment {
        test::FormulaServices services;
        test::FakeHost host{services, false};
    };
    static Environment& Env() {
        static Environment environment;
        return environment;
    }

    // `levels` 0: the caret's node; 1: its parent.
    bool DissolveAbove(int levels, bool backward) {
        CFormulaNode* node = CaretNode();
        for (int i = 0; node && i < levels; ++i)
            node = node->GetParent();
        CFormulaNode* parent = node ? node->GetParent() : nullptr;
        if (!parent)
            return false;
        std::unique_ptr<CFormulaNode> clone = parent->Clone(nullptr);
        CFormulaNode* inClone = FindNodeById(*clone, node->GetNodeId());
        CaretSnapshot snapshot;
        if (!inClone || inClone == clone.get() || !inClone->Dissolve(&snapshot, backward))
            return false;
        return Apply(std::move(clone), parent, snapshot);
    }

    bool Apply(std::unique_ptr<CFormulaNode> clone, CFormulaNode* oldParent,
               const CaretSnapshot& snapshot) {
        if (!clone || !oldParent)
            return false;
        return tree_->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
    }

    test::FakeHost& host_;
    std::unique_ptr<CFormulaTree> tree_;
    std::unique_ptr<CCommandHistory> history_;
};

}  // namespace tq::fuzz
