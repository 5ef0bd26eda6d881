// The caret controller of a formula window on formulas read from bytes (the
// crafted trees' reader and seeds) between two plain ones: every move,
// selection, mouse placement and drag, vertical and page move, snapshot and
// drawing, from every stop of the read formula (from stops the bytes choose
// in a large one), must end without a crash and with counts that name
// elements, characters and formulas that exist.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "CraftedTree.h"
#include "FormulaInvariants.h"
#include "WindowEnvironment.h"
#include "formula/nodes/NodeRow.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/OneTextFormula.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/RecordingGraphics.h"

namespace {

using namespace tq;

// Formulas with more stops get the operations the bytes choose.
constexpr std::int32_t kMaxSweptStops = 64;
// An upper bound: the loop that uses it also stops as soon as the input has no bytes left.
constexpr int kChosenOperations = 24;

// Each edge is halved before the two are added, so the sum of two large coordinates can't go out
// of range.
gfx::Point MiddleOf(const CaretStop& stop) {
    const NodeRect line = stop.GetCaretLine().RoundedPixels();
    return {line.left / 2 + line.right / 2, line.top / 2 + line.bottom / 2};
}

// The caret stands on a stop of a document formula, and its counts name
// what exists.
void CheckCaret(FormulaWindowState& window) {
    CFormulaCaret& caret = window.GetCaret();
    // An operation may leave the caret on no stop at all, which is accepted; everything below
    // needs one.
    const CaretStop* stop = caret.GetCurrentStop();
    if (!stop)
        return;
    const CFormulaNode* node = stop->GetNode();
    fuzz::Require(node != nullptr, "a stop has a node");
    const std::int32_t key = node->GetFormulaKey();
    // Looks the stop up again through its formula's key, so a stop that its formula's current list
    // doesn't hold fails here even if its node still answers.
    const CaretStopList* stops = caret.FindStopList(key);
    fuzz::Require(stops && stops->IndexOf(stop) >= 0, "the caret stands on a live stop");
    fuzz::Require(window.DocumentIndexOf(key) >= 0, "the caret's formula is in the document");
    // The last selected index is inclusive: in a row of three elements, 0 to 2 passes and 0 to 3
    // fails.
    if (caret.GetSelectedCount() != 0) {
        NodeRow* row = nullptr;
        caret.GetCaretRow(&row);
        fuzz::Require(row != nullptr, "selected elements lie in a row");
        fuzz::Require(caret.GetSelectionFirst() >= 0 &&
                          caret.GetSelectionFirst() <= caret.GetSelectionLast() &&
                          caret.GetSelectionLast() < row->GetCount(),
                      "the selected elements exist");
    }
    // Here the end lies one past the last character, so it may equal the length: all of a
    // two-character text is 0 to 2.
    if (caret.GetTextSelectionCount() != 0) {
        fuzz::Require(stop->GetKind() == CARET_IN_TEXT, "selected characters lie in a text");
        fuzz::Require(caret.GetTextSelectionStart() >= 0 &&
                          caret.GetTextSelectionEnd() <= node->GetTextLength(),
                      "the selected characters exist");
    }
    // Inclusive again, and counted in document positions: with three formulas the last may be at
    // most 2.
    if (caret.GetFormulaSelectionCount() != 0)
        fuzz::Require(caret.GetFormulaSelectionFirst() >= 0 &&
                          caret.GetFormulaSelectionLast() < window.GetFormulaCount(),
                      "the selected formulas exist");
}

// Every operation, with the formulas the window shows.
std::vector<std::function<void(CFormulaCaret&)>> Operations(FormulaWindowState& window) {
    // The operations keep these plain pointers, so the list may be used only while the document
    // holds the same formulas. Three are needed, as the points below reach index 2.
    const CFormulaTree* first = window.GetFormula(0);
    const CFormulaTree* last = window.GetFormula(window.GetFormulaCount() - 1);
    const CFormulaTree* middle = window.GetFormula(1);
    // The middle of a formula's first or last stop, or a default point when there is no such stop.
    // It reads positions, so the formulas must be laid out before the list is built.
    const auto at = [&window](std::int32_t formula, bool end) {
        const CaretStopList* stops =
            window.GetCaret().FindStopList(window.GetFormula(formula)->GetKey());
        const CaretStop* stop = stops ? stops->GetAt(end ? stops->GetCount() - 1 : 0) : nullptr;
        return stop ? MiddleOf(*stop) : gfx::Point{};
    };
    // Both ends of the read formula, the outer ends of its neighbours, and fixed points, among
    // them one with negative coordinates and one far to the right.
    const gfx::Point points[] = {at(0, false), at(1, false), at(1, true), at(2, true),
                                 {-50, -50},   {5000, 7},    {12, 40}};
    std::vector<std::function<void(CFormulaCaret&)>> all = {
        [](CFormulaCaret& c) { c.MovePrev(); },
        [](CFormulaCaret& c) { c.MoveNext(); },
        [](CFormulaCaret& c) { c.MoveRowStart(); },
        [](CFormulaCaret& c) { c.MoveRowEnd(); },
        [](CFormulaCaret& c) { c.MoveNextElement(); },
        [](CFormulaCaret& c) { c.MovePrevElement(); },
        [](CFormulaCaret& c) { c.MoveOut(); },
        [](CFormulaCaret& c) { c.MoveFirstFormula(); },
        [](CFormulaCaret& c) { c.MoveLastFormula(); },
        [](CFormulaCaret& c) { c.MoveFormulaStart(); },
        [](CFormulaCaret& c) { c.MoveFormulaEnd(); },
        [](CFormulaCaret& c) { c.GrowSelectionBackward(); },
        [](CFormulaCaret& c) { c.GrowSelectionForward(); },
        [](CFormulaCaret& c) { c.SelectPrevElement(); },
        [](CFormulaCaret& c) { c.SelectNextElement(); },
        [](CFormulaCaret& c) { c.SelectAll(); },
        [](CFormulaCaret& c) { c.MoveUp(); },
        [](CFormulaCaret& c) { c.MoveDown(); },
        [=](CFormulaCaret& c) { c.PageUp(first, last, 30); },
        [=](CFormulaCaret& c) { c.PageDown(first, last, 30); },
        [](CFormulaCaret& c) { c.ClearSelection(); },
        [](CFormulaCaret& c) {
            // Restoring a snapshot just taken must leave a caret that still passes the checks.
            CaretSnapshot snapshot;
            c.TakeSnapshot(snapshot);
            c.RestoreSnapshot(snapshot);
        },
        [](CFormulaCaret& c) {
            gfx::RecordingGraphics graphics;
            c.DrawCaret(graphics);
        },
    };
    // Seven points with two operations each add 14 to the 23 above, 37 in all. The lambdas copy
    // the point, since the loop variable is gone when they run.
    for (const gfx::Point point : points) {
        all.push_back([=](CFormulaCaret& c) { c.PlaceAtPoint(*middle, point); });
        all.push_back([=](CFormulaCaret& c) { c.ExtendSelectionToPoint(point, first, last); });
    }
    return all;
}

// From the stop, the operation and then each operation once more.
void RunAt(FormulaWindowState& window, CaretStop* stop,
           const std::vector<std::function<void(CFormulaCaret&)>>& operations, std::size_t op,
           std::size_t then) {
    // One caret serves every run, so its stop and all its selections are set anew; otherwise a
    // result would depend on the pair run before.
    CFormulaCaret& caret = window.GetCaret();
    caret.ClearSelection();
    caret.SetCurrentStop(stop);
    caret.SetSelectedCount(0);
    caret.SetTextSelection(0);
    caret.UpdateSelection();
    operations[op](caret);
    if (std::getenv("TQ_FUZZ_TRACE"))
        std::fprintf(stderr, "stop kind %d index %d, operation %zu then %zu\n", stop->GetKind(),
                     stop->GetCharIndex(), op, then);
    // Checked between the two operations too, so that a bad state is laid to the one that made it.
    CheckCaret(window);
    if (std::getenv("TQ_FUZZ_TRACE"))
        std::fprintf(stderr, "  then %zu from kind %d, %d elements\n", then,
                     caret.GetCurrentStop() ? caret.GetCurrentStop()->GetKind() : 0,
                     caret.GetSelectedCount());
    // Nothing is reset here: the second operation starts from whatever stop and selection the
    // first one left.
    operations[then](caret);
    CheckCaret(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WindowEnvironment& env = fuzz::Window();
    FormulaWindowState& window = env.window;
    CriticalSectionGuard guard(window.GetLock());
    // The window lives as long as the process, so the document and messages of an earlier input
    // are dropped first.
    window.ClearDocument();
    env.messages.Take();

    fuzz::Input in(data, size);
    auto read = std::make_unique<CFormulaTree>(&window, false);
    // Reads from the same input that later chooses stops and operations, so those choices come
    // from the bytes left over.
    fuzz::CraftedTreeReader(in, *read).Read();
    // An unsound tree never joins the document; it is freed on return and the window stays empty.
    if (!read->CheckShapeAsLaidOut().IsSound())
        return 0;
    // The order matters: the read formula must get index 1, where the operations and the stop list
    // below look for it.
    window.AppendFormula(test::OneTextFormula(&window, u"ab"));
    window.AppendFormula(std::move(read));
    window.AppendFormula(test::OneTextFormula(&window, u"c"));
    // Stacks the formulas downwards. A bottom edge is known only after the layout, so each origin
    // follows from the formula before: a bottom at 25 puts the next top at 35.
    std::int32_t y = 5;
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i) {
        CFormulaTree& tree = *window.GetFormula(i);
        tree.originX = 5;
        tree.originY = y;
        tree.Relayout(RelayoutReason::Layout);
        y = tree.GetRect().bottom + 10;
    }

    const auto operations = Operations(window);
    const CaretStopList& stops = window.GetCaret().GetStopList(window.GetFormula(1)->GetKey());
    const std::int32_t count = stops.GetCount();
    if (count <= kMaxSweptStops) {
        // The second operation is (op * 7 + 3) % 37: 0 is followed by 3, and 5 by 1. As 7 and 37
        // share no factor, each operation comes second exactly once per stop, at 37 runs a stop
        // instead of 37 * 37.
        for (std::int32_t s = 0; s < count; ++s)
            for (std::size_t op = 0; op < operations.size(); ++op)
                RunAt(window, stops.GetAt(s), operations, op, (op * 7 + 3) % operations.size());
    } else {
        // The count is above kMaxSweptStops here, so the remainder never divides by zero.
        for (int i = 0; i < kChosenOperations && !in.AtEnd(); ++i)
            RunAt(window, stops.GetAt(in.Byte() % count), operations, in.Choice(operations.size()),
                  in.Choice(operations.size()));
    }
    // The caret lets go of its stop before the formulas go, so it doesn't keep pointing into one
    // that no longer exists.
    window.GetCaret().ClearCurrentStop();
    window.ClearDocument();
    return 0;
}
