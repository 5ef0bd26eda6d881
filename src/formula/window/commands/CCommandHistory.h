#pragma once
// The undo and redo history of a formula window: runs every change as a
// command, groups the commands of one user action, keeps the newest 200
// groups, drops what can no longer be redone and tells whether the document
// stands where it was last saved. One per caret controller.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formula/window/commands/CCommand.h"
#include "numbers/CoeffMeasure.h"

namespace tq {

class CFormulaNode;
class Complex;
class Integer;
class Rational;
class Real;
class CFormulaTree;
class CNumberTypeFormulaNode;
class CaretSnapshot;
class FormulaCaret;
class FormulaWindowState;

class CCommandHistory {
public:
    static constexpr std::int32_t kGroupLimit = 200;

    // The commands that add, delete or paste whole formulas need the
    // window's document; without one they refuse.
    explicit CCommandHistory(FormulaCaret& caret, std::int32_t groupLimit = kGroupLimit);
    // `caret`: the window's.
    CCommandHistory(FormulaWindowState& window, FormulaCaret& caret,
                    std::int32_t groupLimit = kGroupLimit);
    CCommandHistory(const CCommandHistory&) = delete;
    CCommandHistory& operator=(const CCommandHistory&) = delete;

    // Runs the command into the open group, closing the group after it when
    // asked. A command that cannot act is dropped, and so is the open group
    // it would have joined, undone first: the document is as before the
    // user action and nothing of it can be redone. False then. On success
    // whatever could be redone goes.
    bool Execute(std::unique_ptr<CCommand> command, bool endGroup);
    // Closes the open group, if any.
    void EndGroup();
    // Undoes and drops the open group, if any: nothing of it can be redone.
    void RollbackOpenGroup();
    // The newest group still takes the next command.
    bool IsGroupOpen() const { return !undo_.empty() && undo_.back().open; }
    // Undoes the newest group, newest command first; false when there is
    // none.
    bool Undo();
    // Runs the last undone group again, oldest command first; false when
    // there is none or a command could not act: the group's commands that
    // ran are undone again and the whole group waits to be redone.
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Groups that can be undone; an open group counts.
    std::int32_t GetGroupCount() const { return static_cast<std::int32_t>(undo_.size()); }
    // Every command goes (New, Open); the document then stands nowhere the
    // history has been, until MarkSaved.
    void Clear();

    // The document as it stands is the one saved (Save, New, Open).
    void MarkSaved();
    // No state of the document is the saved one: it counts as modified until
    // the next MarkSaved (a task opened as a document to be saved elsewhere).
    void MarkUnsaved();
    // Set exactly when the history stands elsewhere than at the last mark.
    bool IsModified() const { return Position() != savedAt_; }
    // Grows with every change of the document or of its mark (a command
    // run, undone, redone or rolled back, a mark set): equal counts name the
    // same document, even within one open group.
    std::uint64_t GetChangeCount() const { return changes_; }
    // Called with IsModified whenever that changes (a title's mark); under
    // the window lock, so it must not wait for anything.
    void SetModifiedListener(std::function<void(bool)> listener);

    // --- The commands, each bound to the caret where it stands now ---

    // Swaps an edit's rebuilt clone in for the live node of its id; the
    // caret goes to the snapshot.
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool endGroup);
    bool DeleteNodes(bool backward, bool endGroup);
    bool InsertFormula(bool endGroup);
    bool DeleteFormula(bool endGroup);
    bool DeleteTrees(bool endGroup);
    // Pastes copies of the trees.
    bool InsertTrees(const std::vector<const CFormulaTree*>& trees, bool endGroup);
    // Pastes the trees themselves, made for the paste and never shown.
    bool InsertMadeTrees(std::vector<std::unique_ptr<CFormulaTree>> trees, bool endGroup);
    // Digits shown.
    bool ChangePrecision(CNumberTypeFormulaNode& node, std::int32_t value, bool endGroup);
    // 0 radians, 1 degrees, 2 grads.
    bool ChangeAngleMeasure(CNumberTypeFormulaNode& node, std::int32_t value, bool endGroup);
    // 0 binary, 1 octal, 2 decimal, 3 hexadecimal.
    bool ChangeNotation(CNumberTypeFormulaNode& node, std::int32_t value, bool endGroup);
    bool ChangeComplexForm(CNumberTypeFormulaNode& node, std::int32_t value, bool endGroup);
    bool ChangeFractionType(CNumberTypeFormulaNode& node, std::int32_t value, bool endGroup);
    // The unit a result is shown in, of a Real, Integer, Rational or Complex.
    template <typename Number>
    bool ChangeMeasure(CNumberTypeFormulaNode& node, const std::u16string& unitCategory,
                       const CoeffMeasure<Number>& unit, bool endGroup);

private:
    // The commands of one user action, oldest first.
    struct Group {
        std::uint64_t id;
        std::vector<std::unique_ptr<CCommand>> commands;
        bool open;
    };

    // The newest group on the undo deque, or the last one trimmed below it.
    std::uint64_t Position() const { return undo_.empty() ? base_ : undo_.back().id; }
    void TrimToLimit();
    // Tells the listener when IsModified is not what it was last told.
    void NotifyModified();

    FormulaCaret& caret_;
    FormulaWindowState* window_ = nullptr;
    std::int32_t groupLimit_;
    // Newest last.
    std::deque<Group> undo_;
    // The next group to redo last.
    std::deque<Group> redo_;
    // Group ids are never reused, so a position names one document state.
    std::uint64_t nextId_ = 1;
    std::uint64_t base_ = 0;
    std::uint64_t savedAt_ = 0;
    std::uint64_t changes_ = 0;
    std::function<void(bool)> modifiedListener_;
    bool toldModified_ = false;
};

}  // namespace tq
