#include "formula/window/commands/CCommandHistory.h"

#include <algorithm>
#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/window/commands/CReplaceNodesCommand.h"

namespace tq {

namespace {

bool HoldsCommand(const std::deque<std::unique_ptr<CCommand>>& commands) {
    return std::any_of(commands.begin(), commands.end(),
                       [](const std::unique_ptr<CCommand>& command) { return command != nullptr; });
}

}  // namespace

CCommandHistory::CCommandHistory(FormulaCaret& caret, std::int32_t groupLimit)
    : caret_(caret), groupLimit_(groupLimit) {}

bool CCommandHistory::Execute(std::unique_ptr<CCommand> command, bool endGroup) {
    if (!command->Execute()) {
        command.reset();
        RollbackOpenGroup();
        return false;
    }
    undo_.push_front(std::move(command));
    if (endGroup)
        EndGroup();
    redo_.clear();
    TrimToLimit();
    return true;
}

void CCommandHistory::EndGroup() {
    if (!undo_.empty() && undo_.front())
        undo_.push_front(nullptr);
}

bool CCommandHistory::Undo() {
    if (!CanUndo())
        return false;
    if (!undo_.front())
        undo_.pop_front();
    redo_.push_front(nullptr);
    while (!undo_.empty() && undo_.front()) {
        redo_.push_front(std::move(undo_.front()));
        undo_.pop_front();
        redo_.front()->Undo();
    }
    return true;
}

bool CCommandHistory::Redo() {
    if (!CanRedo())
        return false;
    while (!redo_.front())
        redo_.pop_front();
    while (!redo_.empty() && redo_.front()) {
        // A command that cannot act stays first to redo.
        if (!redo_.front()->Execute()) {
            RollbackOpenGroup();
            return false;
        }
        undo_.push_front(std::move(redo_.front()));
        redo_.pop_front();
    }
    if (!redo_.empty())
        redo_.pop_front();
    undo_.push_front(nullptr);
    return true;
}

bool CCommandHistory::CanUndo() const {
    return HoldsCommand(undo_);
}

bool CCommandHistory::CanRedo() const {
    return HoldsCommand(redo_);
}

std::int32_t CCommandHistory::GetGroupCount() const {
    std::int32_t groups = 0;
    bool inGroup = false;
    for (const std::unique_ptr<CCommand>& command : undo_) {
        if (command && !inGroup)
            ++groups;
        inGroup = command != nullptr;
    }
    return groups;
}

bool CCommandHistory::ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                                   const CaretSnapshot& snapshot, bool endGroup) {
    return Execute(
        std::make_unique<CReplaceNodesCommand>(caret_, *oldParent, std::move(newParent), snapshot),
        endGroup);
}

void CCommandHistory::RollbackOpenGroup() {
    if (!undo_.empty() && undo_.front())
        Undo();
}

void CCommandHistory::TrimToLimit() {
    // Each pass drops the oldest group.
    while (GetGroupCount() > groupLimit_) {
        while (!undo_.empty() && !undo_.back())
            undo_.pop_back();
        while (!undo_.empty() && undo_.back())
            undo_.pop_back();
    }
}

}  // namespace tq
