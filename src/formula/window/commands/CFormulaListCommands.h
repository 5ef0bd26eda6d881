#pragma once
// The commands that change the window's list of formulas: a new empty
// formula, deleting the selected formulas (or the current empty one),
// replacing selected formulas by one empty formula before an insertion, and
// pasting formulas, as formulas or, one formula at a caret inside a formula,
// as elements there. A formula taken out withdraws its calculations first,
// through the live formula; the copies kept for undo are hidden and
// withdraw nothing when they go.

#include <cstdint>
#include <memory>
#include <vector>

#include "formula/window/commands/CFormulaCommand.h"

namespace tq {

class CFormulaCaret;
class CFormulaNode;
class CFormulaTree;
class FormulaWindowState;
class NodeRow;

// What the commands of the formula list share: the window's document.
class CDocumentCommand : public CFormulaCommand {
protected:
    explicit CDocumentCommand(FormulaWindowState& window);

    CFormulaCaret& Caret() const;
    // A formula of one empty placeholder under that key; a new key of the
    // window for -1. Null when the window has no key left.
    std::unique_ptr<CFormulaTree> NewEmptyFormula(std::int32_t key) const;
    // A hidden copy of the document formula at the index.
    std::unique_ptr<CFormulaTree> KeepCopy(std::int32_t index) const;
    // The document formula at the index withdraws its calculations and
    // goes.
    void Remove(std::int32_t index);
    // A shown copy of a kept formula into the document at the index.
    CFormulaTree& PutBack(const CFormulaTree& kept, std::int32_t index);
    // The kept formula itself, shown, into the document at the index.
    CFormulaTree& PutBack(std::unique_ptr<CFormulaTree> kept, std::int32_t index);
    // Each document formula from first to last laid out with the caret at
    // the snapshot, calculated when automatic calculation is on.
    void RelayoutRange(std::int32_t first, std::int32_t last, const CaretSnapshot& snapshot);

    FormulaWindowState& window_;
};

// A new empty formula after the caret's, or before it when the caret stands
// at its formula's first stop (the caret then stays where it was).
class CInsertFormulaCommand final : public CDocumentCommand {
public:
    explicit CInsertFormulaCommand(FormulaWindowState& window);
    bool Execute() override;
    void Undo() override;

private:
    // The new formula's key from its first Execute on, so that it keeps it
    // through undo and redo.
    std::int32_t key_ = -1;
};

// Deletes the selected formulas, or the caret's; deleting every formula
// leaves the first one, emptied.
class CDeleteFormulaCommand final : public CDocumentCommand {
public:
    explicit CDeleteFormulaCommand(FormulaWindowState& window);
    ~CDeleteFormulaCommand() override;
    // Refused on a document that is one empty formula.
    bool Execute() override;
    void Undo() override;

private:
    std::int32_t first_;
    std::int32_t last_;
    std::vector<std::unique_ptr<CFormulaTree>> kept_;
    bool wholeDocument_ = false;
};

// The selected formulas replaced by one empty formula under the last one's
// key, where an insertion then goes.
class CDeleteTreesCommand final : public CDocumentCommand {
public:
    explicit CDeleteTreesCommand(FormulaWindowState& window);
    ~CDeleteTreesCommand() override;
    // Refused without selected formulas.
    bool Execute() override;
    void Undo() override;

private:
    std::int32_t first_;
    std::int32_t last_;
    std::vector<std::unique_ptr<CFormulaTree>> kept_;
};

// Pasted formulas: before the caret's formula, in place of the selected ones
// or of the caret's empty formula; one formula pasted with the caret inside
// a formula gives its elements at the caret, renumbered when their ids
// would collide, but for an equation or definition, which stands as a
// formula of its own after the caret's (before it from its first stop). Pasted as
// formulas, the trees themselves go into the document, and an undo keeps
// copies of them for the redo: a paste copies no formula.
class CInsertTreesCommand final : public CDocumentCommand {
public:
    // Takes the trees, made for the paste and never shown; those without a
    // root are dropped.
    CInsertTreesCommand(FormulaWindowState& window,
                        std::vector<std::unique_ptr<CFormulaTree>> trees);
    ~CInsertTreesCommand() override;
    // Refused when the caret node is not editable, or inside a formula when
    // the caret stands on a structure's glyph or the paste would take a
    // locked part or change a row of fixed length.
    bool Execute() override;
    void Undo() override;

private:
    // Whether a paste inside a formula at the caret node of that kind keeps
    // the row's locked parts (a logarithm's name) and, in a row of fixed
    // length (a sum's lower limit), its count: PasteInside refuses it else.
    bool KeepsRowParts(const CFormulaNode& node, const NodeRow& row, std::int32_t kind) const;
    bool PasteInside();
    bool PasteFormulas();

    // The trees to paste, hidden, while they are not in the document.
    std::vector<std::unique_ptr<CFormulaTree>> pasted_;
    // Their keys, by which an undo finds them in the document.
    std::vector<std::int32_t> keys_;
    // Hidden copies of the formulas the last Execute replaced.
    std::vector<std::unique_ptr<CFormulaTree>> removed_;
    // Inside a formula: a hidden copy of the caret node's replace scope,
    // its parent's id (0 for the root) and its index over the parent's rows.
    std::unique_ptr<CFormulaNode> savedScope_;
    std::int32_t scopeParentId_ = 0;
    std::int32_t scopeIndex_ = -1;
    // Inside a formula: its node id counter when first pasted; -1 before.
    std::int32_t idCounter_ = -1;
    std::int32_t first_ = -1;
    std::int32_t last_ = -1;
    // As formulas: they replace the caret's empty formula, or follow the
    // caret's formula (an equation pasted past its start).
    bool replacesEmpty_ = false;
    bool afterCaret_ = false;
};

}  // namespace tq
