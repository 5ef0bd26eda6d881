// Times the clipboard of a window of 1,000 formulas, one-text ones ("abc")
// or equations of about 100 nodes with four results, on the screen's
// metrics (Qt) or the tests' fake ones (Fake): copying them all (both forms written, the document
// untouched), and pasting that body back before the first formula (read, checked and inserted as
// one command); the paste's undo runs untimed. Also the paste of one line of text nested as deep
// as a formula may be, whose layout flattens and matches its brackets again.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "FormulaLoad.h"
#include "engine/CCalcEngine.h"
#include "formula/nodes/NodeRow.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowClipboard.h"
#include "formula/window/WindowInput.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/TextMetrics.h"

namespace {

using namespace tq;

// Measures copy and paste without the system's clipboard: an in-memory one keeps what Copy writes
// and hands it to Paste. A window is filled with formulas, laid out and left with everything
// selected, which is the state the copy benchmark starts from. The paste benchmarks drop that
// selection and put the caret at the first stop of the first formula. They undo after each paste,
// so that every pass meets the same document. Templates on the metrics hold the bodies, and thin
// wrappers register them by name.
constexpr std::int32_t kFormulas = 1000;
constexpr std::int32_t kNodesEach = 100;

enum class Formulas { kShort, kEquations };

class HeldClipboard final : public Clipboard {
public:
    ClipboardContent held;
    // Old content is cleared before both forms are set, so nothing of an earlier copy remains. It
    // cannot fail, so Copy never meets a refused clipboard here.
    bool Replace(const std::vector<std::uint8_t>& formulas, const std::u16string& text) override {
        held = {};
        held.formulas = formulas;
        held.text = text;
        return true;
    }
    // Returns a copy of the held content, so the time of a paste includes copying the body. The
    // flag is ignored.
    ClipboardContent Read(bool) const override { return held; }
    // One form is enough: the nested-bracket benchmark sets the text alone.
    bool Offers(bool) const override { return held.formulas || held.text; }
};

// The window with its formulas laid out, every one selected.
template <typename Metrics>
class WindowOf1000 {
public:
    // `count` must be at least 1, because the caret is placed in formula 0 at the end.
    explicit WindowOf1000(Formulas kind, std::int32_t count = kFormulas) {
        for (std::int32_t i = 0; i < count; ++i) {
            auto tree = std::make_unique<CFormulaTree>(&window_, false);
            CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
            if (kind == Formulas::kEquations) {
                // The cast to a reference throws std::bad_cast if the window's engine is of
                // another type.
                bench::BuildEquation(*tree, dynamic_cast<CCalcEngine&>(window_.GetEngine()),
                                     kNodesEach);
            } else {
                NodeRow& row = *root->GetRows().GetAt(0);
                row.DeleteAll();
                auto text = tree->CreateNode(root, NODE_TYPE_EDIT_STRING, 0);
                text->SetText(u"abc");
                row.Append(std::move(text));
            }
            // The reference is taken before the move empties `tree`; the formula itself lives on
            // in the window and is laid out there.
            CFormulaTree& formula = *tree;
            window_.AppendFormula(std::move(tree));
            formula.Relayout(RelayoutReason::Layout);
        }
        placement_.Resize(800, 600);
        CFormulaCaret& caret = window_.GetCaret();
        // The caret gets a stop in the first formula before the selection is extended to all of
        // them.
        caret.SetCurrentStop(caret.GetStopList(window_.GetFormula(0)->GetKey()).GetAt(0));
        caret.SelectAll();
    }

    FormulaWindowState& Window() { return window_; }
    WindowClipboard& Commands() { return clipboard_; }

private:
    Metrics metrics_;
    RecordingMessageTarget messages_;
    // The order of these members matters: the window is built from the metrics and the message
    // target, and the placement, input and clipboard commands from the window. Destruction runs
    // the other way, so none outlives what it refers to.
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    FormulaPlacement placement_{window_};
    WindowInput input_{window_, placement_};
    WindowClipboard clipboard_{window_, placement_, input_};
};

template <typename Metrics>
void Copy1000Formulas(benchmark::State& state, Formulas kind) {
    WindowOf1000<Metrics> window(kind);
    HeldClipboard clipboard;
    for (auto _ : state)
        benchmark::DoNotOptimize(window.Commands().Copy(clipboard));
    // Counts the formulas' form only, not the text. It is set by then, since the loop has copied
    // at least once.
    state.counters["bytes"] = static_cast<double>(clipboard.held.formulas->size());
}

template <typename Metrics>
void Paste1000Formulas(benchmark::State& state, Formulas kind) {
    WindowOf1000<Metrics> window(kind);
    HeldClipboard clipboard;
    // One untimed copy fills the clipboard while the constructor's selection still stands; the
    // selection is dropped only afterwards.
    window.Commands().Copy(clipboard);
    CFormulaCaret& caret = window.Window().GetCaret();
    caret.ClearSelection();
    caret.SetCurrentStop(caret.GetStopList(window.Window().GetFormula(0)->GetKey()).GetAt(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.Commands().Paste(clipboard));
        state.PauseTiming();
        // Without this, the second paste would go into 2,000 formulas instead of 1,000, and each
        // later one into more. One Undo is enough because a paste is one command.
        window.Window().GetHistory().Undo();
        state.ResumeTiming();
    }
    // Read after the last undo, so 1,000 here shows that the pastes were taken back.
    state.counters["formulas"] = window.Window().GetFormulaCount();
}

// 250 open brackets, then a thousand times a closed and a new one: about
// 4,250 elements, 250 levels deep.
template <typename Metrics>
void PasteNestedBrackets(benchmark::State& state) {
    WindowOf1000<Metrics> window(Formulas::kShort, 1);
    HeldClipboard clipboard;
    clipboard.held.text = std::u16string(250, u'(');
    // Each round closes one bracket and opens another: the depth goes from 250 to 249 and back to
    // 250. The length becomes 250 + 4 * 1,000 = 4,250 characters, and 250 brackets stay open at
    // the end.
    for (std::int32_t i = 0; i < 1000; ++i)
        *clipboard.held.text += u"a)b(";
    CFormulaCaret& caret = window.Window().GetCaret();
    caret.ClearSelection();
    caret.SetCurrentStop(caret.GetStopList(window.Window().GetFormula(0)->GetKey()).GetAt(0));
    bool pasted = true;
    for (auto _ : state) {
        // Paste stands first in the condition, so that it still runs after an earlier failure. One
        // failed paste leaves the counter at 0.
        pasted = window.Commands().Paste(clipboard) && pasted;
        state.PauseTiming();
        window.Window().GetHistory().Undo();
        state.ResumeTiming();
    }
    state.counters["pasted"] = pasted ? 1 : 0;
}

// The registration macro takes the function's name as text, so these wrappers tell the metrics
// apart in the results, as in Copy1000FormulasQt/Short.
void Copy1000FormulasQt(benchmark::State& state, Formulas kind) {
    Copy1000Formulas<gfx::QtTextMetrics>(state, kind);
}
void Copy1000FormulasFake(benchmark::State& state, Formulas kind) {
    Copy1000Formulas<gfx::FakeTextMetrics>(state, kind);
}
void Paste1000FormulasQt(benchmark::State& state, Formulas kind) {
    Paste1000Formulas<gfx::QtTextMetrics>(state, kind);
}
void Paste1000FormulasFake(benchmark::State& state, Formulas kind) {
    Paste1000Formulas<gfx::FakeTextMetrics>(state, kind);
}
void PasteNestedBracketsQt(benchmark::State& state) {
    PasteNestedBrackets<gfx::QtTextMetrics>(state);
}
void PasteNestedBracketsFake(benchmark::State& state) {
    PasteNestedBrackets<gfx::FakeTextMetrics>(state);
}
BENCHMARK_CAPTURE(Copy1000FormulasQt, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy1000FormulasQt, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy1000FormulasFake, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Copy1000FormulasFake, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paste1000FormulasQt, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paste1000FormulasQt, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paste1000FormulasFake, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paste1000FormulasFake, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PasteNestedBracketsQt)->Unit(benchmark::kMillisecond);
BENCHMARK(PasteNestedBracketsFake)->Unit(benchmark::kMillisecond);

}  // namespace
