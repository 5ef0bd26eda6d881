// Times the formula model with equations under load, each on the screen's
// text engine (Qt) and on fake metrics, so that the cost of measuring text
// shows apart from the cost of layout. The formula is one equation of about
// 100 nodes, numeric groups on its left side and Real, Integer, Rational and
// Complex results, all of which show values: typing 50 digits into it (each
// keystroke counting the edit, the swap, the relayout to the caret snapshot,
// the engine text and the four submissions, and the repaint of the cached
// picture), the relayout that follows a stored result, and the relayout of a
// document of 1,000 such formulas. The engine's evaluation of the four
// results, left out of all these, is timed on its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "FormulaLoad.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/tree/CFormulaTree.h"
#include "platform/ArgbImage.h"
#include "platform/ColorRef.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/TextMetrics.h"

namespace {

using namespace tq;
using namespace tq::bench;

constexpr std::int32_t kEquationNodes = 100;

// The equation of about 100 nodes, calculated, evaluated and shown as after
// its results were stored.
template <typename Metrics>
std::unique_ptr<CFormulaTree> CalculatedEquation(LoadHost<Metrics>& host,
                                                 std::int32_t nodes = kEquationNodes) {
    auto tree = NewFormula(host);
    BuildEquation(*tree, *host.engine, nodes);
    tree->Relayout(RelayoutReason::Calculate);
    EvaluateAll(*host.engine);
    RelayoutAfterStoredResult(*tree);
    return tree;
}

// 50 digits typed after the last number of the equation's left side; each
// iteration is one keystroke, timed by hand. Between keystrokes, outside
// the timing, the engine evaluates the four results and the formula is laid
// out as after a stored result, so that every keystroke's relayout builds
// the four displays from values, as it does when the worker keeps up; the
// formula is set back after every 50 digits.
template <typename Metrics>
void BM_TypingIntoEquation(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = NewFormula(host);
    CEquationFormulaNode* equation = BuildEquation(*tree, *host.engine, kEquationNodes - 2);
    NodeRow& left = *equation->GetLeftRow();
    AddSign(*tree, left, NODE_TYPE_PLUS);
    const std::int32_t typedInto = AddText(*tree, *equation, 0, u"1")->GetNodeId();
    const std::unique_ptr<CFormulaNode> original = tree->GetRoot()->Clone(tree.get());
    CaretSnapshot start;
    start.SetToFormulaStart(tree.get());
    ArgbImage image{1600, 160, std::vector<std::uint32_t>(1600 * 160)};
    gfx::ImageGraphics screen(image);
    auto showStored = [&] {
        EvaluateAll(*host.engine);
        RelayoutAfterStoredResult(*tree);
        tree->Paint(screen, Rgb(255, 255, 255));
    };
    auto reset = [&] {
        tree->SetRoot(original->Clone(tree.get()));
        tree->RelayoutToSnapshot(start, RelayoutReason::Calculate);
        showStored();
        CFormulaNode* node = tree->FindNode(typedInto);
        host.caret.SetCurrentStop(host.caret.GetStopList(tree->GetKey())
                                      .FindStop(node, CARET_IN_TEXT, node->GetTextLength()));
    };
    reset();
    if (!ShowsValues(*tree)) {
        state.SkipWithError("the results show no values");
        return;
    }
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    KeystrokeClock clock;
    int typed = 0;
    bool allShown = true;
    for (auto _ : state) {
        clock.Start();
        CFormulaNode* newNode = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        auto clone = InsertEditStringText(&host.caret, &newNode, &oldParent, &snapshot,
                                          static_cast<char16_t>(u'0' + typed % 10));
        clock.Lap("edit");
        tree->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
        clock.Lap("relayout");
        tree->Paint(screen, Rgb(255, 255, 255));
        clock.Lap("paint");
        clock.Stop(state);
        showStored();
        if (++typed == 50) {
            const CFormulaNode* node = tree->FindNode(typedInto);
            allShown = allShown && node && node->GetTextLength() == 51 && ShowsValues(*tree);
            typed = 0;
            reset();
        }
    }
    if (!allShown)
        state.SkipWithError("a typed digit went astray or a result showed no value");
    clock.Report(state);
}
BENCHMARK(BM_TypingIntoEquation<gfx::QtTextMetrics>)
    ->Name("BM_Typing50Characters/IntoEquation/Qt")
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypingIntoEquation<gfx::FakeTextMetrics>)
    ->Name("BM_Typing50Characters/IntoEquation/Fake")
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);

// The engine's evaluation of the equation's four results, submitted
// outside the timing.
void BM_EvaluateEquationResults(benchmark::State& state) {
    LoadHost<gfx::FakeTextMetrics> host;
    auto tree = CalculatedEquation(host);
    if (!ShowsValues(*tree)) {
        state.SkipWithError("the results show no values");
        return;
    }
    for (auto _ : state) {
        tree->Calculate();
        const auto began = std::chrono::steady_clock::now();
        EvaluateAll(*host.engine);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }
}
BENCHMARK(BM_EvaluateEquationResults)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The window's relayout on the engine's message that a result of the
// formula was stored.
template <typename Metrics>
void BM_RelayoutAfterStoredResult(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = CalculatedEquation(host);
    if (!ShowsValues(*tree)) {
        state.SkipWithError("the results show no values");
        return;
    }
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    for (auto _ : state)
        RelayoutAfterStoredResult(*tree);
}
BENCHMARK(BM_RelayoutAfterStoredResult<gfx::QtTextMetrics>)
    ->Name("BM_RelayoutAfterStoredResult/Equation/Qt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RelayoutAfterStoredResult<gfx::FakeTextMetrics>)
    ->Name("BM_RelayoutAfterStoredResult/Equation/Fake")
    ->Unit(benchmark::kMicrosecond);

// A document of 1,000 equations filled with numeric groups until each
// holds at least `min_nodes` nodes (1: one group; 100: the formula above),
// with four results shown; every formula
// laid out as any relayout does (the displays from their caches) or, with
// `afterStored`, as after a stored result (every display built anew).
template <typename Metrics, bool afterStored>
void BM_RelayoutDocumentWithResults(benchmark::State& state) {
    LoadHost<Metrics> host;
    std::vector<std::unique_ptr<CFormulaTree>> document;
    const auto nodes = static_cast<std::int32_t>(state.range(0));
    for (int i = 0; i < 1000; ++i)
        document.push_back(CalculatedEquation(host, nodes));
    std::int64_t total = 0;
    for (const auto& formula : document) {
        if (!ShowsValues(*formula)) {
            state.SkipWithError("the results show no values");
            return;
        }
        total += CountNodes(*formula->GetRoot());
    }
    state.counters["nodes"] = static_cast<double>(total);
    for (auto _ : state)
        for (const auto& formula : document) {
            if (afterStored)
                RelayoutAfterStoredResult(*formula);
            else
                formula->Relayout(RelayoutReason::Layout);
        }
}
BENCHMARK(BM_RelayoutDocumentWithResults<gfx::QtTextMetrics, false>)
    ->Name("BM_Relayout1000Formulas/WithResults/Qt")
    ->ArgName("min_nodes")
    ->Arg(1)
    ->Arg(kEquationNodes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutDocumentWithResults<gfx::FakeTextMetrics, false>)
    ->Name("BM_Relayout1000Formulas/WithResults/Fake")
    ->ArgName("min_nodes")
    ->Arg(1)
    ->Arg(kEquationNodes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutDocumentWithResults<gfx::QtTextMetrics, true>)
    ->Name("BM_Relayout1000Formulas/WithResultsAfterStored/Qt")
    ->ArgName("min_nodes")
    ->Arg(1)
    ->Arg(kEquationNodes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutDocumentWithResults<gfx::FakeTextMetrics, true>)
    ->Name("BM_Relayout1000Formulas/WithResultsAfterStored/Fake")
    ->ArgName("min_nodes")
    ->Arg(1)
    ->Arg(kEquationNodes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
