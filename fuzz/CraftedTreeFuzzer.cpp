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

#include "FormulaInvariants.h"
#include "FormulaSession.h"
#include "FuzzInput.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "platform/gfx/RecordingGraphics.h"

namespace {

using namespace tq;

// Enough nodes to pass the nesting limit.
constexpr int kMaxNodes = 320;
#ifndef TQ_FUZZ_SWEEP
// Every edit at every stop costs 100 ms and more per formula under the
// sanitizers: this target makes the edits the bytes left over choose, and
// the sweep target (TQ_FUZZ_SWEEP) makes them all.
#define TQ_FUZZ_SWEEP 0
#endif
// Edits the bytes choose per formula when not sweeping.
constexpr int kChosenEdits = 4;
// The sweep takes formulas of at most this many stops (so that no input
// nears the time limit); larger ones get the edits the bytes choose.
constexpr std::int32_t kMaxSweptStops = 24;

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

class Reader {
public:
    Reader(fuzz::Input& in, CFormulaTree& tree) : in_(in), tree_(tree) {}

    // The formula's top node and everything below it; the counter follows
    // the largest id read, as a reader sets it.
    void Read() {
        const std::uint8_t top = in_.Byte();
        const FormulaNodeType type =
            top % 16 != 0 ? NODE_TYPE_ROOT
                          : fuzz::NodeKindCodes()[in_.Choice(fuzz::NodeKindCodes().size())];
        std::unique_ptr<CFormulaNode> root = tree_.CreateNode(nullptr, type, 0);
        ++nodes_;
        Fill(*root, 0);
        tree_.SetRoot(std::move(root));
        tree_.SyncNodeIdCounter();
    }

private:
    // Fields, rows and children of a node, read depth first.
    void Fill(CFormulaNode& node, int depth) {
        const std::uint8_t flags = in_.Byte();
        node.SetEditable(!(flags & 1));
        node.SetDeletable(!(flags & 2));
        node.SetCopyable(!(flags & 4));
        if (flags & 8)
            node.SetText(Text());
        if (flags & 16)
            node.RenumberNodes(Id());
        if (flags & 32) {
            // Rows added or taken away beyond the kind's own.
            const std::uint8_t rows = in_.Byte();
            for (int i = 0; i < (rows & 3); ++i)
                node.GetRows().AddRow(&node);
            for (int i = 0; i < ((rows >> 2) & 3) && node.GetRows().GetCount() > 0; ++i)
                node.GetRows().DeleteRow(node.GetRows().GetCount() - 1);
        }
        if (node.GetType() == NODE_TYPE_PICTURE && (flags & 64)) {
            const int width = in_.Byte() % 9;
            const int height = in_.Byte() % 9;
            static_cast<CPictureFormulaNode&>(node).SetImage(ArgbImage{
                width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0xFF336699)});
        }
        for (const auto& row : node.GetRows()) {
            const int count = in_.Byte() % 6;
            for (int i = 0; i < count && nodes_ < kMaxNodes; ++i) {
                const std::uint8_t kindByte = in_.Byte();
                // Now and then a code no kind has, which a reader must skip.
                const FormulaNodeType type =
                    kindByte == 0xFF
                        ? static_cast<FormulaNodeType>(in_.Byte())
                        : fuzz::NodeKindCodes()[kindByte % fuzz::NodeKindCodes().size()];
                const std::int32_t level = in_.Byte() % 3;
                std::unique_ptr<CFormulaNode> child = tree_.CreateNode(&node, type, level);
                if (!child)
                    continue;
                ++nodes_;
                Fill(*child, depth + 1);
                row->Append(std::move(child));
            }
        }
        // A parent link read wrong, which the check must catch.
        if ((flags & 128) && depth > 0 && in_.Byte() == 0x5A)
            node.SetParent(nullptr);
    }

    std::u16string Text() {
        std::u16string text;
        const int length = in_.Byte() % 12;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = in_.Byte();
            text.push_back(b == 0xFF ? static_cast<char16_t>((in_.Byte() << 8) | in_.Byte())
                                     : static_cast<char16_t>(b));
        }
        return text;
    }

    // Small ids meet the ones handed out; large ones the limit of the check.
    std::int32_t Id() {
        const std::uint8_t kind = in_.Byte();
        const std::uint8_t low = in_.Byte();
        switch (kind % 4) {
            case 0:
                return low % 40;
            case 1:
                return kMaxNodeId - 2 + low % 4;
            case 2:
                return -static_cast<std::int32_t>(low);
            default:
                return 1 + ((kind << 8) | low);
        }
    }

    fuzz::Input& in_;
    CFormulaTree& tree_;
    int nodes_ = 0;
};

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
    Reader(in, tree).Read();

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
