// A run of edits from an empty formula, as a user makes them: typed
// characters, insertions by type, deletions, caret moves by stop, undo and
// redo. After every step the links and ids agree, the caret chain is whole,
// a second relayout moves nothing, and a formula whose brackets all match
// has as many "[" as "]" in its engine text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EditSequence.h"
#include "FormulaInvariants.h"
#include "FormulaSession.h"
#include "FuzzInput.h"

using namespace tq;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    fuzz::FormulaSession session;
    CFormulaTree& tree = session.Tree();
    fuzz::StartEmpty(session);

    for (int step = 0; step < fuzz::kMaxEditSteps && !in.AtEnd(); ++step) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t arg = in.Byte();
        fuzz::MakeEditStep(session, op, arg);
        if (std::getenv("TQ_FUZZ_TRACE")) {
            const std::u16string text = session.EngineText().GetText();
            const CFormulaNode* at = session.CaretNode();
            std::fprintf(stderr, "step %d (%d, %d): %s\n  %s\n  caret on %d kind %d\n", step,
                         op % static_cast<int>(fuzz::EditStep::Count), arg,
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
