// Formulas as a document reader hands them over: the bytes give a tree of
// any kinds, rows, texts, flags and ids. The shape check runs on each; one
// that passes is laid out on fake metrics, painted on the recording
// backend, exported, cloned and given caret stops, and then insert
// operations, typing, `Dissolve` and `DeleteChild` are made at its caret
// stops (all of them at every stop when built as the sweep target), each
// swapped in and undone through the window's command history, after which
// the formula must be what it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "CraftedTree.h"
#include "FormulaInvariants.h"
#include "FormulaSession.h"
#include "FuzzInput.h"
#include "platform/gfx/RecordingGraphics.h"

namespace {

using namespace tq;

#ifndef TQ_FUZZ_SWEEP
// Every edit at every stop costs 100 ms and more per formula under the
// sanitizers: this target makes the edits the bytes left over choose, and
// the sweep target (TQ_FUZZ_SWEEP) makes them all.
#define TQ_FUZZ_SWEEP 0
#endif
// Edits the bytes choose per formula when not sweeping.
constexpr int kChosenEdits = 4;
// The sweep takes formulas of at most this many stops (so that no input
// nears the time limit, even with every processor busy: at 24 a seed took
// 2.3 s alone); larger ones get the edits the bytes choose.
constexpr std::int32_t kMaxSweptStops = 16;

// The edits made at each stop, beyond the insertions by type.
enum class StopEdit {
    TypeLetter,
    TypeDigit,
    TypeBlank,
    DissolveBack,
    DissolveForward,
    DeleteChild,
    DissolveEnclosingBack,
    DissolveEnclosingForward
};
constexpr StopEdit kStopEdits[] = {
    StopEdit::TypeLetter,
    StopEdit::TypeDigit,
    StopEdit::TypeBlank,
    StopEdit::DissolveBack,
    StopEdit::DissolveForward,
    StopEdit::DeleteChild,
    StopEdit::DissolveEnclosingBack,
    StopEdit::DissolveEnclosingForward,
};
std::size_t EditsPerStop() {
    return fuzz::InsertKindCodes().size() + std::size(kStopEdits);
}

// One edit at the stop (by its index among the insertions, then the stop
// edits), undone; the formula must come back.
void EditAtStop(fuzz::FormulaSession& session, std::int32_t stop, std::size_t edit,
                const CFormulaNode& reference) {
    if (!session.PlaceAt(stop))
        return;
    bool applied = false;
    if (edit < fuzz::InsertKindCodes().size()) {
        applied = session.Insert(fuzz::InsertKindCodes()[edit]);
    } else {
        switch (kStopEdits[edit - fuzz::InsertKindCodes().size()]) {
            case StopEdit::TypeLetter:
                applied = session.Type(u'x');
                break;
            case StopEdit::TypeDigit:
                applied = session.Type(u'7');
                break;
            case StopEdit::TypeBlank:
                applied = session.Type(u' ');
                break;
            case StopEdit::DissolveBack:
                applied = session.DissolveAtCaret(true);
                break;
            case StopEdit::DissolveForward:
                applied = session.DissolveAtCaret(false);
                break;
            case StopEdit::DeleteChild:
                applied = session.DeleteAtCaret();
                break;
            case StopEdit::DissolveEnclosingBack:
                applied = session.DissolveEnclosing(true);
                break;
            case StopEdit::DissolveEnclosingForward:
                applied = session.DissolveEnclosing(false);
                break;
        }
    }
    if (!applied)
        return;
    fuzz::CheckLinks(session.Tree());
    fuzz::CheckCaretChain(session.Stops());
    fuzz::Require(session.Undo(), "an applied edit can be undone");
    fuzz::Require(session.Tree().GetRoot()->IsEqual(&reference), "undo brings the formula back");
    fuzz::CheckLinks(session.Tree());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    fuzz::FormulaSession session;
    CFormulaTree& tree = session.Tree();
    fuzz::CraftedTreeReader(in, tree).Read();

    const ShapeVerdict verdict = tree.CheckShapeAsLaidOut();
    fuzz::Require(verdict.IsSound() == (verdict.ErrorCode() == 0), "a verdict's code fits it");
    if (!verdict.IsSound())
        return 0;

    if (std::getenv("TQ_FUZZ_TRACE"))
        std::fprintf(stderr, "read\n  %s\n", fuzz::Dump(*tree.GetRoot()).c_str());
    session.LayoutAtStart();
    fuzz::CheckLinks(tree);
    fuzz::CheckCaretChain(session.Stops());
    fuzz::CheckRelayoutStable(tree);
    fuzz::CheckShape(tree, "a sound formula stays sound once laid out");

    gfx::RecordingGraphics screen;
    tree.Paint(screen, Rgb(255, 255, 255));
    tree.Paint(screen, Rgb(255, 255, 255), 3, 5);
    const ParserString engineText = session.EngineText();
    const std::u16string displayText = session.DisplayText();
    fuzz::CheckBracketText(*tree.GetRoot(), engineText);
    {
        std::unique_ptr<CFormulaTree> copy = tree.Clone();
        fuzz::Require(copy->GetRoot()->IsEqual(tree.GetRoot()), "a clone equals its formula");
    }

    const std::unique_ptr<CFormulaNode> reference = tree.GetRoot()->Clone(&tree);
    reference->SetVisible(0);
    const std::int32_t stops = session.Stops().GetCount();
    if (TQ_FUZZ_SWEEP && stops <= kMaxSweptStops) {
        for (std::int32_t stop = 0; stop < stops; ++stop)
            for (std::size_t edit = 0; edit < EditsPerStop(); ++edit)
                EditAtStop(session, stop, edit, *reference);
    } else {
        for (int i = 0; i < kChosenEdits && !in.AtEnd() && stops > 0; ++i) {
            const std::int32_t stop = in.Byte() % stops;
            EditAtStop(session, stop, in.Choice(EditsPerStop()), *reference);
        }
    }
    return 0;
}
