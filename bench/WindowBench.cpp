// Times the formula window's caret geometry on a formula of about 1,000 caret
// stops (167 texts "abc" joined by plus signs, on fake metrics so that no
// text is measured): rebuilding its stops, moving its caret lines after the
// formula moved, finding the stop nearest to a point, and the engine's look-up
// of a formula's position once it is known, from a thread other than the one
// that made the window.

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "BenchEnvironment.h"
#include "formula/nodes/NodeRow.h"
#include "formula/window/FormulaWindowState.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/TextMetrics.h"

namespace {

using namespace tq;

constexpr std::int32_t kTexts = 167;

// A window holding the formula, laid out at (5, 5), the caret in its middle.
class WindowWithLongFormula {
public:
    WindowWithLongFormula() {
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        row.DeleteAll();
        for (std::int32_t i = 0; i < kTexts; ++i) {
            if (i > 0)
                row.Append(tree->CreateNode(root, NODE_TYPE_PLUS, 0));
            auto text = tree->CreateNode(root, NODE_TYPE_EDIT_STRING, 0);
            text->SetText(u"abc");
            row.Append(std::move(text));
        }
        tree->originX = 5;
        tree->originY = 5;
        formula_ = tree.get();
        window_.AppendFormula(std::move(tree));
        formula_->Relayout(RelayoutReason::Layout);
        window_.GetCaret().PlaceAtNode(row.GetAt(kTexts), false, CARET_IN_TEXT, 1, 0);
    }

    FormulaWindowState& Window() { return window_; }
    CFormulaTree& Formula() { return *formula_; }
    CaretStopList& Stops() { return window_.GetCaret().GetStopList(formula_->GetKey()); }

private:
    gfx::FakeTextMetrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    CFormulaTree* formula_ = nullptr;
};

void RebuildStops(benchmark::State& state) {
    WindowWithLongFormula env;
    CFormulaCaret& caret = env.Window().GetCaret();
    for (auto _ : state) {
        CaretSnapshot snapshot;
        caret.TakeSnapshot(snapshot);
        caret.RebuildStops(*env.Formula().GetRoot(), snapshot);
        benchmark::DoNotOptimize(caret.GetCurrentStop());
    }
    state.counters["stops"] = env.Stops().GetCount();
}
BENCHMARK(RebuildStops)->Unit(benchmark::kMicrosecond);

// The formula moves down and back a pixel, as placement moves it, and its
// caret lines follow.
void UpdateCaretLinesAfterMove(benchmark::State& state) {
    WindowWithLongFormula env;
    std::int32_t dy = 1;
    for (auto _ : state) {
        env.Formula().Offset(0, dy);
        env.Stops().UpdateCaretLines();
        dy = -dy;
    }
    state.counters["stops"] = env.Stops().GetCount();
}
BENCHMARK(UpdateCaretLinesAfterMove)->Unit(benchmark::kMicrosecond);

void FindNearestStop(benchmark::State& state) {
    WindowWithLongFormula env;
    const NodeRect rect = env.Formula().GetRect();
    const gfx::Point middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(env.Window().GetCaret().FindNearestStop(env.Formula(), middle));
    state.counters["stops"] = env.Stops().GetCount();
}
BENCHMARK(FindNearestStop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tq::bench::InstallBenchEnvironment();
    // The window is made on this thread; the look-up runs on another, as the
    // engine's worker calls it.
    WindowWithLongFormula lookUp;
    const FormulaWindowRef ref = lookUp.Window().GetEngineWindow();
    const std::int32_t key = lookUp.Formula().GetKey();
    // Through the handle the engine holds: the registration's lock, the leaf
    // lock and the kept answer.
    benchmark::RegisterBenchmark("CachedFormulaIndexFromAnotherThread",
                                 [&](benchmark::State& state) {
                                     std::thread worker([&] {
                                         std::int32_t position = -1;
                                         ref.GetFormulaIndex(key, position);
                                         for (auto _ : state) {
                                             ref.GetFormulaIndex(key, position);
                                             benchmark::DoNotOptimize(position);
                                         }
                                     });
                                     worker.join();
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kNanosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
