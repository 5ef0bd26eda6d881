/*
 * Changes the window's list of formulas, or the elements inside one formula, and reverses those
 * changes. Each Execute returns the caret to the command's snapshot before it reads the selection,
 * so a redo works on the same range as the first run. Formulas taken out survive as hidden copies,
 * from which Undo clones shown ones back into the document. Deletions and pastes let the caret's
 * stop go before they destroy nodes, and set the caret again through a relayout at the end.
 * Between runs a formula is found by index or by key, not by pointer, because the tree objects are
 * replaced.
 */
#include "formula/window/commands/CFormulaListCommands.h"

#include <algorithm>
#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/SubtreeWalks.h"
#include "formula/window/FormulaWindowState.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

// The top-level elements live in the root's first row. The formula must have a root, as nothing
// here checks for one.
NodeRow& MainRow(const CFormulaTree& formula) {
    return *formula.GetRoot()->GetRows().GetAt(0);
}

// Looks at the node itself, then at its descendants depth first, and stops at the first id the
// formula already holds.
bool SharesAnId(const CFormulaNode& node, const CFormulaTree& formula) {
    if (formula.FindNode(node.GetNodeId()))
        return true;
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            if (SharesAnId(*row->GetAt(i), formula))
                return true;
    return false;
}

}  // namespace

// --- CDocumentCommand ---

CDocumentCommand::CDocumentCommand(FormulaWindowState& window)
    : CFormulaCommand(window.GetCaret()), window_(window) {}

CFormulaCaret& CDocumentCommand::Caret() const {
    return window_.GetCaret();
}

std::unique_ptr<CFormulaTree> CDocumentCommand::NewEmptyFormula(std::int32_t key) const {
    std::unique_ptr<CFormulaTree> formula;
    try {
        // With a negative key the tree draws its own, which throws when none is free; a key of 0
        // or more is used as given.
        formula = key < 0 ? std::make_unique<CFormulaTree>(&window_, false)
                          : std::make_unique<CFormulaTree>(&window_, key);
    } catch (const NoFreeFormulaKey&) {
        return nullptr;
    }
    CFormulaNode* root = formula->CreateRoot(NODE_TYPE_ROOT);
    // The row must not stay empty: CInsertFormulaCommand puts the caret on element 0 of this row
    // right after the formula is made.
    MainRow(*formula).Append(
        formula->CreateNode(root, NODE_TYPE_EDIT_STRING, root->GetSizeLevel()));
    return formula;
}

std::unique_ptr<CFormulaTree> CDocumentCommand::KeepCopy(std::int32_t index) const {
    return Hidden(window_.GetFormula(index)->Clone());
}

// Does nothing when the window returns no formula for the index. The formulas behind the removed
// one move down by one, so a caller removing a run passes the same index each time: 2 to 4 go by
// three calls with 2.
void CDocumentCommand::Remove(std::int32_t index) {
    CFormulaTree* formula = window_.GetFormula(index);
    if (!formula)
        return;
    // Hidden, its nodes withdraw nothing when they go: it withdraws first.
    if (formula->GetRoot())
        formula->GetRoot()->WithdrawCalculation();
    formula->SetVisible(0);
    window_.RemoveFormulaAt(index);
}

CFormulaTree& CDocumentCommand::PutBack(const CFormulaTree& kept, std::int32_t index) {
    return PutBack(kept.Clone(), index);
}

CFormulaTree& CDocumentCommand::PutBack(std::unique_ptr<CFormulaTree> shown, std::int32_t index) {
    shown->SetVisible(1);
    shown->SyncNodeIdCounter();
    // Taken before the pointer is moved away, and handed to the caller, so it relies on the window
    // keeping this very tree.
    CFormulaTree& formula = *shown;
    window_.InsertFormulaAt(index, std::move(shown));
    return formula;
}

void CDocumentCommand::RelayoutRange(std::int32_t first, std::int32_t last,
                                     const CaretSnapshot& snapshot) {
    // Clamped at both ends: -1 to 1 in a document of one formula lays out index 0 alone, and -1 to
    // -1 does nothing.
    for (std::int32_t i = std::max(first, 0); i <= last && i < window_.GetFormulaCount(); ++i)
        RelayoutTo(*window_.GetFormula(i), snapshot);
}

// --- CInsertFormulaCommand ---

CInsertFormulaCommand::CInsertFormulaCommand(FormulaWindowState& window)
    : CDocumentCommand(window) {}

bool CInsertFormulaCommand::Execute() {
    caret_.RestoreSnapshot(before_);
    const std::int32_t index = window_.GetCurrentFormulaIndex();
    if (index < 0)
        return false;
    std::unique_ptr<CFormulaTree> made = NewEmptyFormula(key_);
    if (!made)
        return false;
    key_ = made->GetKey();
    CFormulaTree& formula = *made;
    CaretSnapshot at;
    // Inserted at the caret formula's own index, the new formula pushes that one to index + 1; in
    // the other branch the caret's formula keeps its index.
    if (Caret().IsAtFirstStop()) {
        // Before the caret's formula, the caret staying in it: the
        // snapshot's own character index finds its stop in a text too.
        window_.InsertFormulaAt(index, std::move(made));
        at = before_;
        // Changes the local copy only; before_ keeps its value for Undo and for a redo.
        at.selectedFormulas = 0;
    } else {
        window_.InsertFormulaAt(index + 1, std::move(made));
        at.Set(&formula, MainRow(formula).GetAt(0), 0, 0, CARET_BEFORE, -1, 0);
    }
    RelayoutTo(formula, at);
    return true;
}

void CInsertFormulaCommand::Undo() {
    // Looked up by key, because the formula went in at the caret's index or one past it, depending
    // on the branch Execute took.
    Remove(window_.DocumentIndexOf(key_));
    caret_.RestoreSnapshot(before_);
}

// --- CDeleteFormulaCommand ---

CDeleteFormulaCommand::CDeleteFormulaCommand(FormulaWindowState& window)
    : CDocumentCommand(window),
      first_(window.GetCaret().GetFormulaSelectionFirst()),
      last_(window.GetCaret().GetFormulaSelectionLast()) {}

// Defaulted here, where CFormulaTree is a complete type: the header only declares it, and
// destroying kept_ has to delete such objects. The destructors of the other commands that own
// trees stand in this file for the same reason.
CDeleteFormulaCommand::~CDeleteFormulaCommand() = default;

bool CDeleteFormulaCommand::Execute() {
    caret_.RestoreSnapshot(before_);
    const std::int32_t count = window_.GetFormulaCount();
    if (count == 1 && window_.GetFormula(0)->IsEmpty())
        return false;
    const std::int32_t first = Caret().GetFormulaSelectionFirst();
    const std::int32_t last = Caret().GetFormulaSelectionLast();
    if (first < 0 || last >= count || first > last)
        return false;
    // A redo fills the list afresh; copies left from the run before would be put back twice by
    // Undo.
    kept_.clear();
    for (std::int32_t i = first; i <= last; ++i)
        kept_.push_back(KeepCopy(i));
    caret_.SetCurrentStop(nullptr);
    CFormulaTree* next = nullptr;
    // Of three formulas, a selection of 0 to 2 sets this and 0 to 1 does not. Undo reads it to
    // choose the matching way back.
    wholeDocument_ = first == 0 && last == count - 1;
    if (wholeDocument_) {
        // The first formula stays, emptied.
        next = window_.GetFormula(first);
        // This formula does not pass through Remove, so its calculations are withdrawn here, while
        // the nodes that DeleteAll takes away still exist.
        next->GetRoot()->WithdrawCalculation();
        NodeRow& row = MainRow(*next);
        row.DeleteAll();
        next->SyncNodeIdCounter();
        row.Append(next->CreateNode(next->GetRoot(), NODE_TYPE_EDIT_STRING,
                                    next->GetRoot()->GetSizeLevel()));
        // Each removal moves the next formula down into first + 1. With three formulas, the passes
        // for 1 and 2 both remove index 1.
        for (std::int32_t i = first + 1; i <= last; ++i)
            Remove(first + 1);
    } else {
        // Fetched before the removals shift the indexes: the formula after the range, or the one
        // before it when the range ends the document. Of five formulas, deleting 1 to 2 picks 3
        // and deleting 3 to 4 picks 2. first - 1 cannot be negative, as a range covering
        // everything took the branch above.
        next = window_.GetFormula(last < count - 1 ? last + 1 : first - 1);
        for (std::int32_t i = first; i <= last; ++i)
            Remove(first);
    }
    CaretSnapshot start;
    start.SetToFormulaStart(next);
    next->RelayoutToSnapshot(start, RelayoutReason::Layout);
    return true;
}

void CDeleteFormulaCommand::Undo() {
    // Nothing was kept, so no deletion took place and there is nothing to reverse.
    if (kept_.empty())
        return;
    caret_.SetCurrentStop(nullptr);
    if (wholeDocument_) {
        CFormulaTree& formula = *window_.GetFormula(0);
        // The first formula never left the document, so only its root is replaced, by a clone; the
        // remaining copies are inserted behind it from index 1.
        formula.SetRoot(Shown(*kept_.front()->GetRoot(), formula));
        formula.SyncNodeIdCounter();
        for (std::size_t k = 1; k < kept_.size(); ++k)
            PutBack(*kept_[k], static_cast<std::int32_t>(k));
        RelayoutRange(0, static_cast<std::int32_t>(kept_.size()) - 1, before_);
    } else {
        // Ascending order makes each index valid when it is reached: with first_ at 2, three
        // copies go to 2, 3 and 4. They are cloned, not moved.
        for (std::size_t k = 0; k < kept_.size(); ++k)
            PutBack(*kept_[k], first_ + static_cast<std::int32_t>(k));
        RelayoutRange(first_, last_, before_);
    }
    caret_.RestoreSnapshot(before_);
}

// --- CDeleteTreesCommand ---

CDeleteTreesCommand::CDeleteTreesCommand(FormulaWindowState& window)
    : CDocumentCommand(window),
      first_(window.GetCaret().GetFormulaSelectionFirst()),
      last_(window.GetCaret().GetFormulaSelectionLast()) {}

CDeleteTreesCommand::~CDeleteTreesCommand() = default;

bool CDeleteTreesCommand::Execute() {
    caret_.RestoreSnapshot(before_);
    if (Caret().GetFormulaSelectionCount() == 0)
        return false;
    const std::int32_t first = Caret().GetFormulaSelectionFirst();
    const std::int32_t last = Caret().GetFormulaSelectionLast();
    if (first < 0 || last >= window_.GetFormulaCount() || first > last)
        return false;
    // Read while the formula still exists, since the removals below destroy it.
    const std::int32_t key = window_.GetFormula(last)->GetKey();
    kept_.clear();
    for (std::int32_t i = first; i <= last; ++i)
        kept_.push_back(KeepCopy(i));
    caret_.SetCurrentStop(nullptr);
    for (std::int32_t i = first; i <= last; ++i)
        Remove(first);
    // Made only after the removals, so that the document does not hold two formulas under this key
    // at once.
    std::unique_ptr<CFormulaTree> made = NewEmptyFormula(key);
    CFormulaTree& formula = *made;
    window_.InsertFormulaAt(first, std::move(made));
    CaretSnapshot start;
    start.SetToFormulaStart(&formula);
    formula.RelayoutToSnapshot(start, RelayoutReason::Layout);
    return true;
}

void CDeleteTreesCommand::Undo() {
    caret_.SetCurrentStop(nullptr);
    // The empty formula stands at first_ and shares its key with the last kept copy, so it has to
    // go before the copies return. This counts on later commands having been undone first.
    Remove(first_);
    for (std::size_t k = 0; k < kept_.size(); ++k)
        PutBack(*kept_[k], first_ + static_cast<std::int32_t>(k));
    // The range follows from the number of copies: three of them with first_ at 1 give 1 to 3.
    RelayoutRange(first_, first_ + static_cast<std::int32_t>(kept_.size()) - 1, before_);
    caret_.RestoreSnapshot(before_);
}

// --- CInsertTreesCommand ---

namespace {

// An equation or definition stands only at the top of its own formula:
// beside other elements it would be nested into them.
bool HoldsWholeFormulaStructure(const CFormulaTree& tree) {
    // Only the main row is searched, so an equation nested deeper does not count. A tree without a
    // root gives a null row and the answer false.
    const NodeRow* row = tree.GetRoot() ? tree.GetRoot()->GetRows().GetAt(0) : nullptr;
    for (std::int32_t i = 0; row && i < row->GetCount(); ++i)
        switch (row->GetAt(i)->GetType()) {
            case NODE_TYPE_EQUATION:
            case NODE_TYPE_ASSIGNMENT:
            case NODE_TYPE_MEASURE:
                return true;
            default:
                break;
        }
    return false;
}

}  // namespace

CInsertTreesCommand::CInsertTreesCommand(FormulaWindowState& window,
                                         std::vector<std::unique_ptr<CFormulaTree>> trees)
    : CDocumentCommand(window) {
    for (std::unique_ptr<CFormulaTree>& tree : trees)
        if (tree && tree->GetRoot()) {
            // The key is read before the tree is moved from.
            keys_.push_back(tree->GetKey());
            pasted_.push_back(Hidden(std::move(tree)));
        }
    CFormulaNode* node = before_.GetNode();
    auto* formula = dynamic_cast<CFormulaTree*>(before_.GetTree());
    const bool nothingSelected =
        Caret().GetFormulaSelectionCount() == 0 && !Caret().IsWholeFormulaSelected();
    // The single formula has no room for another.
    const bool wholeFormula = pasted_.size() == 1 && formula &&
                              formula->GetKey() != kSingleFormulaKey &&
                              HoldsWholeFormulaStructure(*pasted_.front());
    // Settles for good how the command pastes: a savedScope_ means elements inside the formula,
    // none means whole formulas. Pasting inside needs exactly one tree, no selected formulas and a
    // caret node other than the root. An equation, assignment or measure goes inside only when the
    // formula is empty or has the key kSingleFormulaKey.
    if (Caret().GetFormulaSelectionCount() == 0 && node && formula &&
        node->GetType() != NODE_TYPE_ROOT && pasted_.size() == 1 &&
        (!wholeFormula || formula->IsEmpty())) {
        // The whole formula: its layout may move nodes out of the caret
        // node's scope (a pasted bracket finding its partner elsewhere).
        CFormulaNode* scope = formula->GetRoot();
        savedScope_ = Hidden(scope->Clone(formula));
        // A scope without a parent gives id 0 and index -1, which Undo takes as the sign to
        // replace the root.
        const CFormulaNode* parent = scope->GetParent();
        scopeParentId_ = parent ? parent->GetNodeId() : 0;
        scopeIndex_ = parent ? parent->GetRows().GetFlatIndex(scope) : -1;
    } else {
        first_ = Caret().GetFormulaSelectionFirst();
        last_ = Caret().GetFormulaSelectionLast();
        // Pasted into an empty formula, the formulas take its place.
        const CFormulaTree* at = window_.GetFormula(first_);
        // PasteFormulas finds no selection in this case, so the flag is what makes it remove the
        // empty formula.
        replacesEmpty_ = nothingSelected && at && at->IsEmpty();
        // An equation pasted past the start of a formula follows it.
        afterCaret_ =
            nothingSelected && wholeFormula && !replacesEmpty_ && !Caret().IsAtFirstStop();
    }
}

CInsertTreesCommand::~CInsertTreesCommand() = default;

bool CInsertTreesCommand::Execute() {
    const CFormulaNode* node = before_.GetNode();
    // Tested on the snapshot before the caret moves, so a refusal here leaves the caret alone.
    // After a paste as formulas pasted_ stays empty until Undo refills it, so a second Execute
    // without an undo is refused too.
    if (!node || !node->IsEditable() || pasted_.empty())
        return false;
    caret_.RestoreSnapshot(before_);
    return savedScope_ ? PasteInside() : PasteFormulas();
}

// Works on a clone of the one pasted tree, so pasted_ stays filled for a redo. The refusals come
// before the first change to the formula. After that the elements are renumbered if needed, put
// into the row in the way the caret's kind asks for, and the caret is set behind them.
bool CInsertTreesCommand::PasteInside() {
    const CaretStop* stop = caret_.GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    auto* formula = node ? dynamic_cast<CFormulaTree*>(node->GetTree()) : nullptr;
    NodeRow* row =
        node && node->GetParent() ? node->GetParent()->GetRows().FindRowOf(node) : nullptr;
    if (!formula || !row)
        return false;
    const std::int32_t kind = stop->GetKind();
    if (kind == CARET_ON_GLYPH || !KeepsRowParts(*node, *row, kind))
        return false;
    // A redo numbers the new nodes as the first paste did, so that the
    // commands after it find them by their ids again.
    if (idCounter_ < 0)
        idCounter_ = formula->GetNodeIdCounter();
    else
        formula->SetNodeIdCounter(idCounter_);
    // Read before the caret's stop is let go below; the branches after that work from these values
    // and no longer ask the caret.
    const std::int32_t level = node->GetSizeLevel();
    const std::int32_t first = caret_.GetSelectionFirst();
    const std::int32_t last = caret_.GetSelectionLast();
    const bool elementsSelected = caret_.GetSelectedCount() != 0;
    const std::int32_t textStart = caret_.GetTextSelectionStart();
    const std::int32_t textEnd = caret_.GetTextSelectionEnd();

    // The pasted elements, at the caret node's level, with ids the formula
    // does not hold.
    std::unique_ptr<CFormulaTree> pasted = pasted_.front()->Clone();
    pasted->SetSizeLevel(level);
    std::vector<std::unique_ptr<CFormulaNode>> elements;
    for (auto& element : MainRow(*pasted).Clear())
        elements.push_back(std::move(element));
    // One shared id anywhere below the elements is enough to renumber all of them, so old and new
    // numbers are not mixed.
    const bool collides = std::any_of(elements.begin(), elements.end(), [&](const auto& element) {
        return SharesAnId(*element, *formula);
    });
    std::int32_t id = formula->GetNodeIdCounter();
    // A renumbered node's children count on from its own formula's counter:
    // that counter goes on from the target's.
    if (collides)
        pasted->SetNodeIdCounter(id);
    for (auto& element : elements) {
        if (collides)
            RenumberNodes(*element, pasted->NextNodeId());
        // Elements that keep their ids can lie above the target's counter: with the counter at 20
        // and a largest pasted id of 35, it has to go on from 35.
        id = std::max(id, MaxNodeId(*element));
    }
    // The parts of a split text take their ids after them.
    formula->SetNodeIdCounter(id);
    for (auto& element : elements)
        element->SetVisible(1);

    caret_.SetCurrentStop(nullptr);
    // Inserts the elements in order and returns the index of the last: three elements at 2 land on
    // 2, 3 and 4, and 4 is returned. The pointers are moved out of the list, so only one call can
    // be made per paste.
    const auto insertAll = [&](std::int32_t at) {
        for (auto& element : elements) {
            CFormulaNode* placed = element.get();
            row->InsertAt(std::move(element), at++);
            placed->SetTree(formula);
        }
        return at - 1;
    };
    std::int32_t lastInserted = -1;
    // In a closed brace the elements go right behind the caret node; the plain CARET_AFTER branch
    // would put them at the end of the row.
    const bool inClosedBrace =
        kind == CARET_AFTER && node->GetParent()->GetType() == NODE_TYPE_OPEN_BRACE &&
        static_cast<const COpenBraceFormulaNode*>(node->GetParent())->IsClosed();
    if (kind == CARET_BEFORE || inClosedBrace) {
        // A placeholder gives up its place, selected elements 2 to 4 go by three removals at index
        // 2, and in a closed brace with nothing selected the paste starts one past the node.
        std::int32_t at = first;
        if (node->IsEmptyPlaceholder()) {
            row->RemoveAt(row->IndexOf(node));
        } else if (elementsSelected) {
            for (std::int32_t i = first; i <= last; ++i)
                row->RemoveAt(first);
        } else if (inClosedBrace) {
            ++at;
        }
        // The removals may have shortened the row, so the index is capped at its count, which
        // appends.
        lastInserted = insertAll(std::min(at, row->GetCount()));
    } else if (kind == CARET_AFTER) {
        if (node->IsEmptyPlaceholder())
            row->RemoveAt(row->GetCount() - 1);
        // Appends whatever the caret node's index is. This branch lays out and returns by itself,
        // as nothing can follow the last element.
        insertAll(row->GetCount());
        formula->SyncNodeIdCounter();
        CaretSnapshot at;
        at.Set(formula, row->GetAt(row->GetCount() - 1), 0, 0, CARET_AFTER, -1, 0);
        RelayoutTo(*formula, at);
        return true;
    } else {
        // In a text: its parts before and after the selected characters
        // around the pasted elements.
        const std::u16string text = node->GetText();
        // Both halves of a split text get this type: a text string stays one, anything else
        // becomes edit strings.
        const FormulaNodeType type = node->GetType() == NODE_TYPE_TEXT_STRING
                                         ? NODE_TYPE_TEXT_STRING
                                         : NODE_TYPE_EDIT_STRING;
        CFormulaNode* parent = node->GetParent();
        std::int32_t at = row->IndexOf(node);
        // The node must not be used after this; its text, type, parent and index have been copied
        // out above.
        row->RemoveAt(at);
        // With "abcdef" and characters 2 to 4 selected, the left part is "ab", the right part
        // "ef", and "cd" gives way to the pasted elements. At textStart 0 no left part is made, so
        // no empty string is left in the row.
        if (textStart > 0) {
            std::unique_ptr<CFormulaNode> left = formula->CreateNode(parent, type, level);
            left->SetText(LeftString(text, static_cast<std::size_t>(textStart)));
            row->InsertAt(std::move(left), at++);
        }
        for (auto& element : elements) {
            element->SetSizeLevel(level);
            element->LoadStyle();
        }
        lastInserted = insertAll(at);
        // textEnd is exclusive; at the end of the text, or when negative, there is no right part.
        if (textEnd >= 0 && textEnd < static_cast<std::int32_t>(text.size())) {
            std::unique_ptr<CFormulaNode> right = formula->CreateNode(parent, type, level);
            right->SetText(RightString(text, text.size() - static_cast<std::size_t>(textEnd)));
            row->InsertAt(std::move(right), lastInserted + 1);
        }
    }
    formula->SyncNodeIdCounter();
    // With elements placed at 2 to 4, a row of six puts the caret before index 5, and a row of
    // five puts it after index 4.
    CaretSnapshot at;
    if (lastInserted + 1 < row->GetCount())
        at.Set(formula, row->GetAt(lastInserted + 1), 0, 0, CARET_BEFORE, -1, 0);
    else
        at.Set(formula, row->GetAt(lastInserted), 0, 0, CARET_AFTER, -1, 0);
    RelayoutTo(*formula, at);
    return true;
}

// Works out beforehand, without touching the row, which elements first to last the paste would
// take out and how many it would put in. The cases mirror the branches of PasteInside, so a change
// to what is removed or inserted there has to be made here as well.
bool CInsertTreesCommand::KeepsRowParts(const CFormulaNode& node, const NodeRow& row,
                                        std::int32_t kind) const {
    // What the paste takes out of the row and puts in, as PasteInside does.
    const CFormulaNode& owner = *node.GetParent();
    const std::int32_t at = row.IndexOf(&node);
    std::int32_t first = at;
    // One below first stands for an empty range: the lock loop does not run and last - first + 1
    // is 0.
    std::int32_t last = at - 1;
    std::int32_t added = MainRow(*pasted_.front()).GetCount();
    const bool inClosedBrace = kind == CARET_AFTER && owner.GetType() == NODE_TYPE_OPEN_BRACE &&
                               static_cast<const COpenBraceFormulaNode&>(owner).IsClosed();
    if (kind == CARET_IN_TEXT) {
        last = at;
        const auto length = static_cast<std::int32_t>(node.GetText().size());
        const std::int32_t textEnd = caret_.GetTextSelectionEnd();
        // Each remaining part of a split text counts as an element: one element pasted into the
        // middle of a text puts three in for one taken out.
        added += (caret_.GetTextSelectionStart() > 0 ? 1 : 0) +
                 (textEnd >= 0 && textEnd < length ? 1 : 0);
    } else if (node.IsEmptyPlaceholder() && (kind == CARET_BEFORE || inClosedBrace)) {
        last = at;
    } else if (node.IsEmptyPlaceholder() && kind == CARET_AFTER) {
        first = last = row.GetCount() - 1;
    } else if ((kind == CARET_BEFORE || inClosedBrace) && caret_.GetSelectedCount() != 0) {
        first = caret_.GetSelectionFirst();
        last = caret_.GetSelectionLast();
    }
    for (std::int32_t i = first; i <= last; ++i)
        if (owner.IsLockedElement(row, i))
            return false;
    // In a row of fixed length the exchange must be even: one element for a placeholder passes,
    // two for it do not.
    return row.resizable || added == last - first + 1;
}

bool CInsertTreesCommand::PasteFormulas() {
    const std::int32_t first = Caret().GetFormulaSelectionFirst();
    const std::int32_t last = Caret().GetFormulaSelectionLast();
    if (first < 0 || last >= window_.GetFormulaCount())
        return false;
    removed_.clear();
    const bool replace = Caret().GetFormulaSelectionCount() != 0 ||
                         Caret().IsWholeFormulaSelected() || replacesEmpty_;
    caret_.SetCurrentStop(nullptr);
    if (replace) {
        for (std::int32_t i = first; i <= last; ++i) {
            // The copy is taken before Remove hides and drops the formula; both use first, because
            // the rest of the range moves down into it.
            removed_.push_back(KeepCopy(first));
            Remove(first);
        }
    }
    // afterCaret_ is set only with nothing selected and no empty formula to replace, so nothing
    // was removed and last still names the caret's formula.
    const std::int32_t begin = afterCaret_ ? last + 1 : first;
    std::int32_t at = begin;
    for (std::unique_ptr<CFormulaTree>& tree : pasted_)
        PutBack(std::move(tree), at++);
    // The trees have been moved into the document, and the list holds only null pointers by now.
    pasted_.clear();
    const std::int32_t lastPasted = at - 1;
    CFormulaTree* next = at < window_.GetFormulaCount() - 1 ? window_.GetFormula(at)
                                                            : window_.GetFormula(lastPasted);
    CaretSnapshot start;
    start.SetToFormulaStart(next);
    // Each layout takes the caret away first: it is put back once, by the
    // last one, rather than once a pasted formula.
    for (std::int32_t i = lastPasted; i >= begin; --i)
        RelayoutTo(*window_.GetFormula(i), i == begin ? start : CaretSnapshot{});
    return true;
}

void CInsertTreesCommand::Undo() {
    caret_.SetCurrentStop(nullptr);
    if (savedScope_) {
        CFormulaTree* formula = BeforeFormula();
        if (!formula)
            return;
        // A clone is put in, so savedScope_ remains for a further undo after a redo, and still
        // tells Execute to paste inside.
        std::unique_ptr<CFormulaNode> shown = Shown(*savedScope_, *formula);
        // Found by id rather than by a stored pointer, since the node objects may have been
        // replaced since the command was made.
        CFormulaNode* parent = scopeParentId_ != 0 ? formula->FindNode(scopeParentId_) : nullptr;
        if (parent && scopeIndex_ >= 0)
            parent->GetRows().ReplaceAtFlat(scopeIndex_, std::move(shown));
        else
            formula->SetRoot(std::move(shown));
        CountAboveEveryId(*formula);
        RelayoutTo(*formula, before_);
        return;
    }
    // The document holds the pasted formulas themselves; copies of them
    // stay for the redo.
    pasted_.clear();
    // Going through keys_ in order rebuilds pasted_ in the order of the first paste, wherever the
    // formulas stand now. A key the document no longer holds is passed over, and the redo then
    // pastes without that formula.
    for (const std::int32_t key : keys_) {
        const std::int32_t index = window_.DocumentIndexOf(key);
        if (index < 0)
            continue;
        pasted_.push_back(KeepCopy(index));
        Remove(index);
    }
    // With the pasted formulas gone, first_ is again the place the replaced ones were taken from.
    for (std::size_t k = 0; k < removed_.size(); ++k)
        PutBack(*removed_[k], first_ + static_cast<std::int32_t>(k));
    // Also runs when nothing had been replaced; the range then covers the formulas the caret stood
    // in when the command was made.
    RelayoutRange(first_, last_, before_);
    caret_.RestoreSnapshot(before_);
}

}  // namespace tq
