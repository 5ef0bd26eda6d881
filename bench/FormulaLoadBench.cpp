// Times the formula model under load, each on the screen's text engine
// (Qt) and on fake metrics, so that the cost of measuring text shows apart
// from the cost of layout: `Clone` and the engine text of a formula of
// 1,000 nodes, the relayout of a document of 1,000 formulas, and typing 50
// characters into a formula of 100 nodes, each keystroke counting the
// edit, the swap, the relayout to the caret snapshot with calculation, the
// engine text and the repaint of the cached picture (mean and slowest
// keystroke reported). These formulas hold no equation; EquationLoadBench.cpp
// times the same with an equation of four results.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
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

template <typename Metrics>
void BM_Clone1000Nodes(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = NewFormula(host);
    FillTo(*tree, 1000);
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->Clone());
}
BENCHMARK(BM_Clone1000Nodes<gfx::QtTextMetrics>)
    ->Name("BM_Clone1000Nodes/Qt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clone1000Nodes<gfx::FakeTextMetrics>)
    ->Name("BM_Clone1000Nodes/Fake")
    ->Unit(benchmark::kMicrosecond);

template <typename Metrics>
void BM_EngineText1000Nodes(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = NewFormula(host);
    FillTo(*tree, 1000);
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineText(*tree));
}
BENCHMARK(BM_EngineText1000Nodes<gfx::QtTextMetrics>)
    ->Name("BM_EngineText1000Nodes/Qt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineText1000Nodes<gfx::FakeTextMetrics>)
    ->Name("BM_EngineText1000Nodes/Fake")
    ->Unit(benchmark::kMicrosecond);

// A document of 1,000 formulas of one group each (about 25 nodes), without
// results; EquationLoadBench.cpp has the version with equations and results.
template <typename Metrics>
void BM_RelayoutDocumentWithoutResults(benchmark::State& state) {
    LoadHost<Metrics> host;
    std::vector<std::unique_ptr<CFormulaTree>> document;
    for (int i = 0; i < 1000; ++i) {
        document.push_back(NewFormula(host));
        FillTo(*document.back(), 1);
    }
    for (auto _ : state)
        for (const auto& formula : document)
            formula->Relayout(RelayoutReason::Layout);
}
BENCHMARK(BM_RelayoutDocumentWithoutResults<gfx::QtTextMetrics>)
    ->Name("BM_Relayout1000Formulas/WithoutResults/Qt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutDocumentWithoutResults<gfx::FakeTextMetrics>)
    ->Name("BM_Relayout1000Formulas/WithoutResults/Fake")
    ->Unit(benchmark::kMillisecond);

// 50 characters typed at the end of a name in a formula of 100 nodes (no
// equation); each iteration is one keystroke, timed by hand, the formula
// set back after every 50 outside the timing.
template <typename Metrics>
void BM_Typing50CharactersWithoutEquation(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = NewFormula(host);
    FillTo(*tree, 100);
    // The name typed into: the last text of the formula.
    NodeRow& row = *tree->GetRoot()->GetRows().GetAt(0);
    AddSign(*tree, row, NODE_TYPE_PLUS);
    const std::int32_t typedInto = AddText(*tree, *tree->GetRoot(), 0, u"q")->GetNodeId();
    const std::unique_ptr<CFormulaNode> original = tree->GetRoot()->Clone(tree.get());
    CaretSnapshot start;
    start.SetToFormulaStart(tree.get());
    ArgbImage image{1600, 120, std::vector<std::uint32_t>(1600 * 120)};
    gfx::ImageGraphics screen(image);
    auto reset = [&] {
        tree->SetRoot(original->Clone(tree.get()));
        tree->RelayoutToSnapshot(start, RelayoutReason::Calculate);
        tree->Paint(screen, Rgb(255, 255, 255));
        CFormulaNode* node = tree->FindNode(typedInto);
        host.caret.SetCurrentStop(host.caret.GetStopList(tree->GetKey())
                                      .FindStop(node, CARET_IN_TEXT, node->GetTextLength()));
    };
    reset();
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    KeystrokeClock clock;
    int typed = 0;
    std::size_t length = 0;
    for (auto _ : state) {
        clock.Start();
        CFormulaNode* newNode = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        auto clone = InsertEditStringText(&host.caret, &newNode, &oldParent, &snapshot,
                                          static_cast<char16_t>(u'a' + typed % 26));
        clock.Lap("edit");
        tree->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
        length += EngineText(*tree).size();
        clock.Lap("relayout");
        tree->Paint(screen, Rgb(255, 255, 255));
        clock.Lap("paint");
        clock.Stop(state);
        if (++typed == 50) {
            typed = 0;
            reset();
        }
    }
    benchmark::DoNotOptimize(length);
    clock.Report(state);
}
BENCHMARK(BM_Typing50CharactersWithoutEquation<gfx::QtTextMetrics>)
    ->Name("BM_Typing50Characters/WithoutEquation/Qt")
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Typing50CharactersWithoutEquation<gfx::FakeTextMetrics>)
    ->Name("BM_Typing50Characters/WithoutEquation/Fake")
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
