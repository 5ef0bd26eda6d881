/*
 * Turns edits into command objects and sends them all through Execute, which runs a command and
 * files it under the newest group. Undo and Redo move whole groups between two deques, and a group
 * keeps its id on the way. The id at the top of the undo deque, or base_ when that is empty, is
 * the position that the saved mark is compared with. The methods from ReplaceNodes down only build
 * a command and hand it over, so failure, grouping and notification are handled in one place.
 */
#include "formula/window/commands/CCommandHistory.h"

#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/commands/CDeleteNodesCommand.h"
#include "formula/window/commands/CFormulaListCommands.h"
#include "formula/window/commands/CParameterCommands.h"
#include "formula/window/commands/CReplaceNodesCommand.h"

namespace tq {

namespace {

using Result = CNumberTypeFormulaNode;

}  // namespace

// window_ stays null here, so the commands on whole formulas reach Execute as null and fail there.
CCommandHistory::CCommandHistory(FormulaCaret& caret, std::int32_t groupLimit)
    : caret_(caret), groupLimit_(groupLimit) {}

CCommandHistory::CCommandHistory(FormulaWindowState& window, FormulaCaret& caret,
                                 std::int32_t groupLimit)
    : caret_(caret), window_(&window), groupLimit_(groupLimit) {}

bool CCommandHistory::Execute(std::unique_ptr<CCommand> command, bool endGroup) {
    // The command runs before it joins a group, so a failed one is not among those the rollback
    // undoes. A null command counts as a failure too and also rolls the open group back.
    if (!command || !command->Execute()) {
        command.reset();
        RollbackOpenGroup();
        return false;
    }
    // Only the newest group can be open, since a new one starts only when the last is closed. A
    // command that joins an open group takes no new id.
    if (undo_.empty() || !undo_.back().open)
        undo_.push_back(Group{nextId_++, {}, true});
    undo_.back().commands.push_back(std::move(command));
    if (endGroup)
        undo_.back().open = false;
    // Reached only on success: a command that fails while no group is open leaves the redo groups
    // usable.
    redo_.clear();
    TrimToLimit();
    NotifyModified();
    return true;
}

void CCommandHistory::EndGroup() {
    if (!undo_.empty())
        undo_.back().open = false;
}

bool CCommandHistory::Undo() {
    if (undo_.empty())
        return false;
    Group group = std::move(undo_.back());
    undo_.pop_back();
    // Newest first, because each command reverts from the state it left behind, before later ones
    // changed it.
    for (auto command = group.commands.rbegin(); command != group.commands.rend(); ++command)
        (*command)->Undo();
    // Closed even if it was open, so that after a redo the next command starts its own group.
    group.open = false;
    redo_.push_back(std::move(group));
    NotifyModified();
    return true;
}

bool CCommandHistory::Redo() {
    if (redo_.empty())
        return false;
    Group& group = redo_.back();
    // The group stays on redo_ until all its commands have run. If the third of three fails, done
    // is 2 and the loop below undoes commands 1 and 0; the failed one has left the document alone.
    for (std::size_t done = 0; done < group.commands.size(); ++done) {
        if (group.commands[done]->Execute())
            continue;
        // Back to where the redo began, the whole group still to redo.
        while (done > 0)
            group.commands[--done]->Undo();
        return false;
    }
    // The group returns with its old id, so redoing up to the saved group makes the document count
    // as unmodified again.
    undo_.push_back(std::move(group));
    redo_.pop_back();
    NotifyModified();
    return true;
}

void CCommandHistory::Clear() {
    undo_.clear();
    redo_.clear();
    // A fresh id differs from any savedAt_ taken earlier, so the emptied history counts as
    // modified.
    base_ = nextId_++;
    NotifyModified();
}

void CCommandHistory::MarkSaved() {
    // With the mark at group 5, undoing to group 4 reports modified and redoing 5 reports
    // unmodified.
    savedAt_ = Position();
    NotifyModified();
}

void CCommandHistory::MarkUnsaved() {
    // Ids are never reused, so no position will ever equal a fresh one.
    savedAt_ = nextId_++;
    NotifyModified();
}

void CCommandHistory::SetModifiedListener(std::function<void(bool)> listener) {
    modifiedListener_ = std::move(listener);
    // A new listener is told the present state at once, so it need not wait for the next change.
    toldModified_ = IsModified();
    if (modifiedListener_)
        modifiedListener_(toldModified_);
}

void CCommandHistory::NotifyModified() {
    // Counted before the early return, so the count grows even without a listener or when the
    // modified state stays the same.
    ++changes_;
    if (!modifiedListener_ || IsModified() == toldModified_)
        return;
    // Stored before the call, so a notification raised from within the listener does not repeat
    // the same value.
    toldModified_ = IsModified();
    modifiedListener_(toldModified_);
}

void CCommandHistory::RollbackOpenGroup() {
    if (undo_.empty() || !undo_.back().open)
        return;
    std::vector<std::unique_ptr<CCommand>>& commands = undo_.back().commands;
    for (auto command = commands.rbegin(); command != commands.rend(); ++command)
        (*command)->Undo();
    // Dropped without going to redo_; the position falls back to the group before, or to base_.
    undo_.pop_back();
    NotifyModified();
}

void CCommandHistory::TrimToLimit() {
    while (GetGroupCount() > groupLimit_) {
        // The dropped group can no longer be undone, so its id becomes the lowest position. With a
        // limit of 200 and ids from 1, the 201st group drops id 1; undoing the other 200 then ends
        // at position 1, which still matches a save made there.
        base_ = undo_.front().id;
        undo_.pop_front();
    }
}

bool CCommandHistory::ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                                   const CaretSnapshot& snapshot, bool endGroup) {
    // The command takes a reference to the old node, so null must be caught before it is built;
    // the open group is rolled back just as Execute would do.
    if (!oldParent || !newParent) {
        RollbackOpenGroup();
        return false;
    }
    return Execute(
        std::make_unique<CReplaceNodesCommand>(caret_, *oldParent, std::move(newParent), snapshot),
        endGroup);
}

bool CCommandHistory::DeleteNodes(bool backward, bool endGroup) {
    return Execute(std::make_unique<CDeleteNodesCommand>(caret_, backward), endGroup);
}

bool CCommandHistory::InsertFormula(bool endGroup) {
    return Execute(window_ ? std::make_unique<CInsertFormulaCommand>(*window_) : nullptr, endGroup);
}

bool CCommandHistory::DeleteFormula(bool endGroup) {
    return Execute(window_ ? std::make_unique<CDeleteFormulaCommand>(*window_) : nullptr, endGroup);
}

bool CCommandHistory::DeleteTrees(bool endGroup) {
    return Execute(window_ ? std::make_unique<CDeleteTreesCommand>(*window_) : nullptr, endGroup);
}

bool CCommandHistory::InsertTrees(const std::vector<const CFormulaTree*>& trees, bool endGroup) {
    // Returns before any tree is cloned, but still through Execute, so that the open group is
    // rolled back.
    if (!window_)
        return Execute(nullptr, endGroup);
    std::vector<std::unique_ptr<CFormulaTree>> copies;
    for (const CFormulaTree* tree : trees)
        if (tree) {
            // Hidden at once: a copy withdraws nothing of its original.
            copies.push_back(tree->Clone());
            copies.back()->SetVisible(0);
        }
    return InsertMadeTrees(std::move(copies), endGroup);
}

// Takes ownership of the trees; without a window they are destroyed on return.
bool CCommandHistory::InsertMadeTrees(std::vector<std::unique_ptr<CFormulaTree>> trees,
                                      bool endGroup) {
    return Execute(
        window_ ? std::make_unique<CInsertTreesCommand>(*window_, std::move(trees)) : nullptr,
        endGroup);
}

// The getter and setter passed as member pointers let one command class serve all five integer
// parameters.
bool CCommandHistory::ChangePrecision(CNumberTypeFormulaNode& node, std::int32_t value,
                                      bool endGroup) {
    return Execute(std::make_unique<CChangeParameterCommand>(
                       caret_, node, value, &Result::GetPrecision, &Result::SetPrecision),
                   endGroup);
}

bool CCommandHistory::ChangeAngleMeasure(CNumberTypeFormulaNode& node, std::int32_t value,
                                         bool endGroup) {
    return Execute(std::make_unique<CChangeParameterCommand>(
                       caret_, node, value, &Result::GetAngleMeasure, &Result::SetAngleMeasure),
                   endGroup);
}

bool CCommandHistory::ChangeNotation(CNumberTypeFormulaNode& node, std::int32_t value,
                                     bool endGroup) {
    return Execute(std::make_unique<CChangeParameterCommand>(
                       caret_, node, value, &Result::GetNotation, &Result::SetNotation),
                   endGroup);
}

bool CCommandHistory::ChangeComplexForm(CNumberTypeFormulaNode& node, std::int32_t value,
                                        bool endGroup) {
    return Execute(std::make_unique<CChangeParameterCommand>(
                       caret_, node, value, &Result::GetComplexForm, &Result::SetComplexForm),
                   endGroup);
}

bool CCommandHistory::ChangeFractionType(CNumberTypeFormulaNode& node, std::int32_t value,
                                         bool endGroup) {
    return Execute(std::make_unique<CChangeParameterCommand>(
                       caret_, node, value, &Result::GetFractionType, &Result::SetFractionType),
                   endGroup);
}

template <typename Number>
bool CCommandHistory::ChangeMeasure(CNumberTypeFormulaNode& node,
                                    const std::u16string& unitCategory,
                                    const CoeffMeasure<Number>& unit, bool endGroup) {
    return Execute(
        std::make_unique<CChangeMeasureCommand<Number>>(caret_, node, unitCategory, unit),
        endGroup);
}

// The template's body is visible only in this source file, so a number type used elsewhere needs
// its instantiation here or the program will not link.
template bool CCommandHistory::ChangeMeasure(CNumberTypeFormulaNode&, const std::u16string&,
                                             const CoeffMeasure<Real>&, bool);
template bool CCommandHistory::ChangeMeasure(CNumberTypeFormulaNode&, const std::u16string&,
                                             const CoeffMeasure<Integer>&, bool);
template bool CCommandHistory::ChangeMeasure(CNumberTypeFormulaNode&, const std::u16string&,
                                             const CoeffMeasure<Rational>&, bool);
template bool CCommandHistory::ChangeMeasure(CNumberTypeFormulaNode&, const std::u16string&,
                                             const CoeffMeasure<Complex>&, bool);

}  // namespace tq
