// Times a window's document of 1,000 formulas, each an equation of about 100
// nodes with Real, Integer, Rational and Complex results, measured with the
// screen's metrics (Qt) or the tests' fake ones (Fake): opening it until every result shows (the
// file read whole, the old document and the engine's records gone, every formula laid out and
// calculated, the engine's queue run dry on this thread, every formula laid
// out again for its stored results), and saving it (written, synced and
// renamed over the old file). Both windows read the shipped values
// documents as include files, as a first start registers them; a new
// document, which reads them again, is timed on its own.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FormulaLoad.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowDocument.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/ShippedValues.h"

namespace {

using namespace tq;

constexpr std::int32_t kFormulas = 1000;
constexpr std::int32_t kNodesEach = 100;

// A window holding the document, and the file it was saved to.
template <typename Metrics>
class WindowWithDocument {
public:
    WindowWithDocument() {
        settings_->AutoCalc = 1;
        settings_->IncludeFiles.clear();
        settings_->UseIncludeFiles.clear();
        RegisterShippedValues(settings_->IncludeFiles, settings_->UseIncludeFiles);
        for (std::int32_t i = 0; i < kFormulas; ++i) {
            auto tree = std::make_unique<CFormulaTree>(&window_, false);
            tree->CreateRoot(NODE_TYPE_ROOT);
            bench::BuildEquation(*tree, Engine(), kNodesEach);
            window_.AppendFormula(std::move(tree));
        }
        path_ = (std::filesystem::temp_directory_path() /
                 ("tarquil-bench-document-" + std::to_string(getpid()) + ".tqx"))
                    .u16string();
        if (!document_.SaveDocument(path_))
            throw std::runtime_error("the document was not saved");
    }
    ~WindowWithDocument() { std::filesystem::remove(std::filesystem::path(path_)); }

    CCalcEngine& Engine() { return dynamic_cast<CCalcEngine&>(window_.GetEngine()); }
    FormulaWindowState& Window() { return window_; }
    WindowDocument& Document() { return document_; }
    std::u16string& Path() { return path_; }

    // What the window does until every result shows: tells the engine the
    // formulas are shown, and lays each out again once its results are in.
    void ShowResults() {
        std::vector<std::int32_t> keys;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            keys.push_back(window_.GetFormula(i)->GetKey());
        Engine().AnnounceFormulas(keys);
        bench::EvaluateAll(Engine());
        window_.RelayoutFrom(0, RelayoutReason::StoredResult);
    }
    bool AllShown() {
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            if (!bench::ShowsValues(*window_.GetFormula(i)))
                return false;
        return true;
    }

private:
    SettingsRef settings_;
    Metrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    WindowDocument document_{window_};
    std::u16string path_;
};

template <typename Metrics>
void OpenAndCalculate1000Formulas(benchmark::State& state) {
    WindowWithDocument<Metrics> env;
    for (auto _ : state) {
        if (!env.Document().OpenDocument(env.Path())) {
            state.SkipWithError("the document did not open");
            return;
        }
        env.ShowResults();
    }
    if (!env.AllShown())
        state.SkipWithError("a result shows no value");
    state.counters["formulas"] = env.Window().GetFormulaCount();
    state.counters["include formulas"] = env.Window().GetIncludeCount();
    state.counters["bytes"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(env.Path())));
}
void OpenAndCalculate1000FormulasQt(benchmark::State& state) {
    OpenAndCalculate1000Formulas<gfx::QtTextMetrics>(state);
}
void OpenAndCalculate1000FormulasFake(benchmark::State& state) {
    OpenAndCalculate1000Formulas<gfx::FakeTextMetrics>(state);
}
BENCHMARK(OpenAndCalculate1000FormulasQt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenAndCalculate1000FormulasFake)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new document with the shipped values read: the old document and the
// engine's records gone, the values documents read and their definitions
// filed, one empty formula laid out.
void NewWithShippedValues(benchmark::State& state) {
    WindowWithDocument<gfx::QtTextMetrics> env;
    for (auto _ : state)
        env.Document().NewDocument();
    if (env.Window().GetIncludeCount() == 0)
        state.SkipWithError("no shipped values document was read");
    state.counters["include formulas"] = env.Window().GetIncludeCount();
}
BENCHMARK(NewWithShippedValues)->Unit(benchmark::kMillisecond)->UseRealTime();

template <typename Metrics>
void Save1000Formulas(benchmark::State& state) {
    WindowWithDocument<Metrics> env;
    for (auto _ : state)
        if (!env.Document().SaveDocument(env.Path())) {
            state.SkipWithError("the document was not saved");
            return;
        }
    state.counters["formulas"] = env.Window().GetFormulaCount();
}
void Save1000FormulasQt(benchmark::State& state) {
    Save1000Formulas<gfx::QtTextMetrics>(state);
}
void Save1000FormulasFake(benchmark::State& state) {
    Save1000Formulas<gfx::FakeTextMetrics>(state);
}
BENCHMARK(Save1000FormulasQt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save1000FormulasFake)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
