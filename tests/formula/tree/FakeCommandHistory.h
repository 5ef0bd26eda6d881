#pragma once
// A command history doing what the window's node-replacing command does:
// the caret put back where it stood when the command was made, the refusals
// (no parent, not editable, a fixed row whose count would change), the swap
// of the clone for the live node of its id, hidden copies of both versions
// for undo and redo, and the relayout to the caret snapshot.

#include <memory>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/tree/CFormulaTree.h"

namespace tq::test {

class FakeCommandHistory final : public ReplaceHandler {
public:
    FakeCommandHistory(FakeHost& host, CFormulaTree& tree) : host_(host), tree_(tree) {
        host_.history = this;
    }
    ~FakeCommandHistory() override { host_.history = nullptr; }
    FakeCommandHistory(const FakeCommandHistory&) = delete;
    FakeCommandHistory& operator=(const FakeCommandHistory&) = delete;

    bool Replace(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                 const CaretSnapshot& snapshot, bool) override {
        Command command;
        host_.caret.TakeSnapshot(command.caretBefore);
        command.caretAfter = snapshot;
        command.scopeId = oldParent->GetNodeId();
        const CFormulaNode* scope = newParent->GetReplaceScope();
        command.wholeFormula = !scope || scope == newParent.get() ||
                               scope->GetType() == NODE_TYPE_ROOT || oldParent == tree_.GetRoot();
        if (!Refuses(command, *newParent)) {
            if (command.wholeFormula) {
                command.before = tree_.GetRoot()->Clone(&tree_);
                Swap(command.scopeId, std::move(newParent));
                command.after = tree_.GetRoot()->Clone(&tree_);
            } else {
                command.after = newParent->Clone(&tree_);
                command.before = Swap(command.scopeId, std::move(newParent));
            }
            Hide(command);
            // As the window's command does: the caret's stop went with the
            // old nodes, and the relayout places it again from the snapshot.
            host_.caret.SetCurrentStop(nullptr);
            tree_.RelayoutToSnapshot(command.caretAfter, RelayoutReason::Layout);
            done_.push_back(std::move(command));
            undone_.clear();
            return true;
        }
        ++refused;
        return false;
    }

    bool Undo() {
        if (done_.empty())
            return false;
        Command command = std::move(done_.back());
        done_.pop_back();
        Restore(command, *command.before, command.caretBefore);
        undone_.push_back(std::move(command));
        return true;
    }

    bool Redo() {
        if (undone_.empty())
            return false;
        Command command = std::move(undone_.back());
        undone_.pop_back();
        Restore(command, *command.after, command.caretAfter);
        done_.push_back(std::move(command));
        return true;
    }

    std::size_t DoneCount() const { return done_.size(); }
    const CFormulaNode* KeptBefore() const {
        return done_.empty() ? nullptr : done_.back().before.get();
    }
    std::int32_t refused = 0;

private:
    struct Command {
        CaretSnapshot caretBefore;
        CaretSnapshot caretAfter;
        std::int32_t scopeId = -1;
        bool wholeFormula = false;
        std::unique_ptr<CFormulaNode> before;
        std::unique_ptr<CFormulaNode> after;
    };

    bool Refuses(Command& command, const CFormulaNode& clone) {
        host_.caret.RestoreSnapshot(command.caretBefore);
        const CaretStop* stop = host_.caret.GetCurrentStop();
        const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
        if (!node || !node->GetParent() || !node->IsEditable())
            return true;
        const NodeRow* row = node->GetParent()->GetRows().FindRowOf(node);
        if (row && !row->resizable) {
            NodeRow* cloneRow = nullptr;
            clone.GetRows().IndexOfId(node->GetNodeId(), &cloneRow);
            if (!cloneRow || cloneRow->GetCount() != row->GetCount())
                return true;
        }
        return !tree_.FindNode(command.scopeId);
    }

    // Puts the replacement in for the live node of that id; returns the
    // node taken out.
    std::unique_ptr<CFormulaNode> Swap(std::int32_t id, std::unique_ptr<CFormulaNode> replacement) {
        CFormulaNode* live = tree_.FindNode(id);
        if (live == tree_.GetRoot()) {
            std::unique_ptr<CFormulaNode> old = live->Clone(&tree_);
            tree_.SetRoot(std::move(replacement));
            return old;
        }
        NodeRow* row = live->GetParent()->GetRows().FindRowOf(live);
        const std::int32_t index = row->IndexOf(live);
        std::unique_ptr<CFormulaNode> old = row->RemoveAt(index);
        row->InsertAt(std::move(replacement), index);
        return old;
    }

    void Hide(Command& command) {
        command.before->SetVisible(0);
        command.after->SetVisible(0);
        tree_.GetRoot()->SetVisible(1);
    }

    void Restore(Command& command, const CFormulaNode& copy, CaretSnapshot snapshot) {
        std::unique_ptr<CFormulaNode> shown = copy.Clone(&tree_);
        shown->SetVisible(1);
        if (command.wholeFormula)
            tree_.SetRoot(std::move(shown));
        else
            Swap(command.scopeId, std::move(shown));
        host_.caret.SetCurrentStop(nullptr);
        tree_.RelayoutToSnapshot(snapshot, RelayoutReason::Layout);
    }

    FakeHost& host_;
    CFormulaTree& tree_;
    std::vector<Command> done_;
    std::vector<Command> undone_;
};

}  // namespace tq::test
