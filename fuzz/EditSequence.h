#pragma once
// A run of edits from an empty formula as fuzz bytes give it: each step a
// typed character, an insertion by type, a deletion, a caret move by stop,
// undo or redo, made through the window's command history. The edit
// sequence target checks the formula after each step; the archive's tests
// save and read the seeds' formulas.

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "FormulaSession.h"
#include "FuzzInput.h"

namespace tq::fuzz {

// Long enough for nesting and undo chains, short enough for many runs.
inline constexpr int kMaxEditSteps = 32;

// What users type most, and characters the typing must take as they come.
inline constexpr char16_t kTyped[] = {
    u'x', u'y', u'1', u'2', u'0', u'.', u',',  u' ', u'a', u'e', u'E',      u'_',      u'(', u')',
    u'+', u'-', u'*', u'/', u'^', u'=', u'\'', u'"', u'[', u']', u'\u03C0', u'\u00B2', u'\t'};

enum class EditStep {
    Type,
    Insert,
    DeleteBack,
    DeleteForward,
    Next,
    Prev,
    Jump,
    Undo,
    Redo,
    Count
};

inline void MoveCaret(FormulaSession& session, bool forward, int steps) {
    for (int i = 0; i < steps; ++i) {
        CaretStop* current = session.Host().caret.GetCurrentStop();
        CaretStop* to = current ? (forward ? current->GetNext() : current->GetPrev()) : nullptr;
        if (!to)
            return;
        session.Host().caret.SetCurrentStop(to);
    }
}

// An empty formula, as a window makes one (a placeholder alone), laid out
// with the caret in it.
inline void StartEmpty(FormulaSession& session) {
    CFormulaTree& tree = session.Tree();
    CFormulaNode* root = tree.CreateRoot(NODE_TYPE_ROOT);
    root->GetRows().GetAt(0)->Append(tree.CreateNode(root, NODE_TYPE_EDIT_STRING, 0));
    session.LayoutAtStart();
    if (!session.Host().caret.GetCurrentStop())
        session.PlaceAt(0);
}

// The step the two bytes name.
inline void MakeEditStep(FormulaSession& session, std::uint8_t op, std::uint8_t arg) {
    switch (static_cast<EditStep>(op % static_cast<int>(EditStep::Count))) {
        case EditStep::Type:
            session.Type(kTyped[arg % std::size(kTyped)]);
            break;
        case EditStep::Insert:
            session.Insert(InsertKindCodes()[arg % InsertKindCodes().size()]);
            break;
        case EditStep::DeleteBack:
            session.Delete(true);
            break;
        case EditStep::DeleteForward:
            session.Delete(false);
            break;
        case EditStep::Next:
            MoveCaret(session, true, 1 + arg % 8);
            break;
        case EditStep::Prev:
            MoveCaret(session, false, 1 + arg % 8);
            break;
        case EditStep::Jump:
            session.PlaceAt(arg % std::max(1, session.Stops().GetCount()));
            break;
        case EditStep::Undo:
            session.Undo();
            break;
        case EditStep::Redo:
            session.Redo();
            break;
        case EditStep::Count:
            break;
    }
}

}  // namespace tq::fuzz
