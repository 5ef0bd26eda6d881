#pragma once
// The undo and redo history of a formula window: runs every change as a
// command, groups the commands of one user action, keeps the newest 200
// groups and drops what can no longer be redone. One per caret controller.

#include <cstdint>
#include <deque>
#include <memory>

#include "formula/window/commands/CCommand.h"

namespace tq {

class CFormulaNode;
class CaretSnapshot;
class FormulaCaret;

class CCommandHistory {
public:
    static constexpr std::int32_t kGroupLimit = 200;

    explicit CCommandHistory(FormulaCaret& caret, std::int32_t groupLimit = kGroupLimit);
    CCommandHistory(const CCommandHistory&) = delete;
    CCommandHistory& operator=(const CCommandHistory&) = delete;

    // Runs the command into the open group, closing the group after it when
    // asked. A command that cannot act is dropped and the open group it
    // would have joined undone; false then. Whatever could be redone goes.
    bool Execute(std::unique_ptr<CCommand> command, bool endGroup);
    // Closes the open group, if any.
    void EndGroup();
    // Undoes the newest group, newest command first; false when there is
    // none.
    bool Undo();
    // Runs the last undone group again, oldest command first; false when
    // there is none or a command could not act (the group's commands that
    // ran are undone again).
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // Groups that can be undone; an open group counts.
    std::int32_t GetGroupCount() const;

    // Swaps an edit's rebuilt clone in for the live node of its id as one
    // command (CReplaceNodesCommand); the caret goes to the snapshot.
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool endGroup);

private:
    void RollbackOpenGroup();
    void TrimToLimit();

    FormulaCaret& caret_;
    std::int32_t groupLimit_;
    // Newest at the front; a null entry closes the group behind it.
    std::deque<std::unique_ptr<CCommand>> undo_;
    // The next command to redo at the front; null entries separate groups.
    std::deque<std::unique_ptr<CCommand>> redo_;
};

}  // namespace tq
