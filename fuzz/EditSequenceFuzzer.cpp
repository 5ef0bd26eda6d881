// A run of edits from an empty formula, as a user makes them: typed
// characters, insertions by type, deletions, caret moves by stop, undo and
// redo. After every step the links and ids agree, the caret chain is whole,
// a second relayout moves nothing, and a formula whose brackets all match
// has as many "[" as "]" in its engine text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "FormulaInvariants.h"
#include "FormulaSession.h"
#include "FuzzInput.h"

namespace {

using namespace tq;

// Long enough for nesting and undo chains, short enough for many runs.
constexpr int kMaxSteps = 32;

// What users type most, and characters the typing must take as they come.
constexpr char16_t kTyped[] = {u'x', u'y', u'1',  u'2', u'0', u'.', u',',      u' ',      u'a',
                               u'e', u'E', u'_',  u'(', u')', u'+', u'-',      u'*',      u'/',
                               u'^', u'=', u'\'', u'"', u'[', u']', u'\u03C0', u'\u00B2', u'\t'};

enum class Step { Type, Insert, DeleteBack, DeleteForward, Next, Prev, Jump, Undo, Redo, Count };

void Move(fuzz::FormulaSession& session, bool forward, int steps) {
    for (int i = 0; i < steps; ++i) {
        CaretStop* current = session.Host().caret.GetCurrentStop();
        CaretStop* to = current ? (forward ? current->GetNext() : current->GetPrev()) : nullptr;
        if (!to)
            return;
        session.Host().caret.SetCurrentStop(to);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    fuzz::FormulaSession session;
    CFormulaTree& tree = session.Tree();
    // An empty formula, as a window makes one: a placeholder alone.
    CFormulaNode* root = tree.CreateRoot(NODE_TYPE_ROOT);
    root->GetRows().GetAt(0)->Append(tree.CreateNode(root, NODE_TYPE_EDIT_STRING, 0));
    session.LayoutAtStart();
    if (!session.Host().caret.GetCurrentStop())
        session.PlaceAt(0);

    for (int step = 0; step < kMaxSteps && !in.AtEnd(); ++step) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t arg = in.Byte();
        switch (static_cast<Step>(op % static_cast<int>(Step::Count))) {
            case Step::Type:
                session.Type(kTyped[arg % std::size(kTyped)]);
                break;
            case Step::Insert:
                session.Insert(fuzz::InsertKindCodes()[arg % fuzz::InsertKindCodes().size()]);
                break;
            case Step::DeleteBack:
                session.Delete(true);
                break;
            case Step::DeleteForward:
                session.Delete(false);
                break;
            case Step::Next:
                Move(session, true, 1 + arg % 8);
                break;
            case Step::Prev:
                Move(session, false, 1 + arg % 8);
                break;
            case Step::Jump:
                session.PlaceAt(arg % std::max(1, session.Stops().GetCount()));
                break;
            case Step::Undo:
                session.Undo();
                break;
            case Step::Redo:
                session.Redo();
                break;
            case Step::Count:
                break;
        }
        if (std::getenv("TQ_FUZZ_TRACE")) {
            const std::u16string text = session.EngineText().GetText();
            const CFormulaNode* at = session.CaretNode();
            std::fprintf(stderr, "step %d (%d, %d): %s\n  %s\n  caret on %d kind %d\n", step,
                         op % static_cast<int>(Step::Count), arg,
                         std::string(text.begin(), text.end()).c_str(),
                         fuzz::Dump(*tree.GetRoot()).c_str(), at ? at->GetNodeId() : -1,
                         session.Host().caret.GetCurrentStop()
                             ? session.Host().caret.GetCurrentStop()->GetKind()
                             : 0);
        }
        fuzz::CheckLinks(tree);
        fuzz::CheckCaretChain(session.Stops());
        fuzz::CheckRelayoutStable(tree);
        fuzz::CheckBracketText(*tree.GetRoot(), session.EngineText());
        // Every step leaves a formula a document can hold.
        fuzz::CheckShape(tree, "an edited formula passes the shape check");
    }
    return 0;
}
