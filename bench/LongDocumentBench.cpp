// Times a window over a generated long document (the document tool's mix:
// arithmetic, units, definitions and their uses, a user function, fractions,
// a sum of 100 terms in every hundredth line) of 100, 1,000 and 10,000
// formulas, on the screen's metrics in a 400 x 300 client area, the engine
// run on this thread and its notices handled as the window's thread handles
// them: opening until the first screen shows its results, opening until every
// result shows (with the resident memory then), a typed digit and the paint
// after it (once loaded, and while the loading lays out and calculates), a page scrolled and
// painted, and a save (the time the window is held; and that of Save, the window held only while
// the document is copied, after the loading and at once after the open).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "TimeEach.h"
#include "catalogue/CommandTable.h"
#include "engine/CCalcEngine.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/MouseCaret.h"
#include "formula/window/WindowDocument.h"
#include "formula/window/WindowInput.h"
#include "formula/window/WindowNotices.h"
#include "formula/window/WindowPainting.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/QtBackend.h"
#include "settings/CSettings.h"
#include "settings/ShippedValues.h"
#include "text/StringHelpers.h"

namespace {

using namespace tq;

constexpr std::int32_t kWidth = 400;
constexpr std::int32_t kHeight = 300;

// The process's resident memory in MB.
double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

class LongDocumentWindow {
public:
    explicit LongDocumentWindow(std::int64_t formulas)
        : path_(Utf8ToUtf16(std::string(TQ_LONG_DOCUMENTS) + "/long-" + std::to_string(formulas) +
                            ".tqx")) {
        settings_->AutoCalc = 1;
        settings_->IncludeFiles.clear();
        settings_->UseIncludeFiles.clear();
        RegisterShippedValues(settings_->IncludeFiles, settings_->UseIncludeFiles);
    }

    // Opened and the first screen painted with its results.
    bool Open() {
        if (!document_.OpenDocument(path_))
            return false;
        placement_.Resize(kWidth, kHeight);
        Settle();
        Paint();
        return true;
    }
    // The formulas still waiting laid out a turn at a time, as the window's
    // loading does between events; then every formula announced, as
    // scrolling through the document does, and every result shown.
    void ShowEveryResult() {
        while (placement_.LayOutPending(16) > 0)
            Settle();
        std::vector<std::int32_t> keys;
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            keys.push_back(window_.GetFormula(i)->GetKey());
        window_.GetEngine().AnnounceFormulas(keys);
        Settle();
        Paint();
    }
    // The engine's queue run dry and its notices handled.
    void Settle() {
        while (static_cast<CCalcEngine&>(window_.GetEngine()).EvaluateFrontOfQueue()) {
        }
        for (const WindowMessage& message : messages_.Take())
            notices_.Handle(message);
    }
    void Paint() {
        buffer_.Ensure(kWidth, kHeight);
        gfx::ImageGraphics graphics(buffer_.Image(), metrics_);
        PaintFormulaWindow(window_, graphics, kWidth, kHeight, true);
    }
    // The caret at the end of the second formula's first row.
    void CaretInSecondFormula() {
        CFormulaNode* node = window_.GetFormula(1)->GetRoot();
        while (node->GetRows().GetCount() > 0 && node->GetRows().GetAt(0)->GetCount() > 0)
            node = node->GetRows().GetAt(0)->GetAt(0);
        window_.GetCaret().PlaceAtNode(node, false, CARET_BEFORE, -1, 0);
        input_.RunCommand(WindowCommand::CaretRowEnd);
    }

    FormulaWindowState& Window() { return window_; }
    FormulaPlacement& Placement() { return placement_; }
    WindowInput& Input() { return input_; }
    WindowDocument& Document() { return document_; }

private:
    SettingsRef settings_;
    gfx::QtTextMetrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    FormulaPlacement placement_{window_};
    MouseCaret mouse_{window_, placement_};
    WindowNotices notices_{window_, placement_, mouse_};
    WindowInput input_{window_, placement_};
    WindowDocument document_{window_};
    WindowBackBuffer buffer_;
    std::u16string path_;
};

// From a new, empty document, as the program starts with one: the long
// document opened before is closed untimed.
void LongOpenToFirstScreen(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        env.Document().NewDocument();
        state.ResumeTiming();
        if (!env.Open()) {
            state.SkipWithError("the document did not open");
            return;
        }
    }
    state.counters["formulas"] = env.Window().GetFormulaCount();
}
BENCHMARK(LongOpenToFirstScreen)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void LongOpenUntilEveryResult(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    for (auto _ : state) {
        if (!env.Open()) {
            state.SkipWithError("the document did not open");
            return;
        }
        env.ShowEveryResult();
    }
    state.counters["resident_MB"] = ResidentMegabytes();
}
BENCHMARK(LongOpenUntilEveryResult)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A digit typed into the second formula (its dependants' results come in
// untimed), the paint after it; untimed, the undo.
void LongKeystrokeToRepaint(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    if (!env.Open()) {
        state.SkipWithError("the document did not open");
        return;
    }
    env.ShowEveryResult();
    env.CaretInSecondFormula();
    bench::TimeEach(
        state,
        [&] {
            env.Input().TypeCharacter(u'7');
            env.Paint();
        },
        [&] {
            env.Settle();
            env.Input().RunCommand(WindowCommand::Undo);
            env.Settle();
            env.Paint();
        });
}
BENCHMARK(LongKeystrokeToRepaint)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same digit typed while the loading still lays out the formulas below
// the first screen and their results come in: between keys, untimed, the
// undo and a turn of the loading (16 formulas and their results); the
// document opened again once the loading is done.
void LongKeystrokeWhileLoading(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    const auto open = [&] {
        if (!env.Open())
            return false;
        env.CaretInSecondFormula();
        return true;
    };
    if (!open()) {
        state.SkipWithError("the document did not open");
        return;
    }
    bench::TimeEach(
        state,
        [&] {
            env.Input().TypeCharacter(u'7');
            env.Paint();
        },
        [&] {
            env.Input().RunCommand(WindowCommand::Undo);
            const bool loading = env.Placement().LayOutPending(16) > 0;
            env.Settle();
            if (!loading)
                open();
        });
}
BENCHMARK(LongKeystrokeWhileLoading)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The view a client height down (twenty pages, then back up), painted.
void LongPageScroll(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    if (!env.Open()) {
        state.SkipWithError("the document did not open");
        return;
    }
    env.ShowEveryResult();
    std::int32_t page = 0;
    std::int32_t step = 1;
    bench::TimeEach(
        state,
        [&] {
            env.Placement().ScrollVertically(ScrollAction::Track, (page + step) * kHeight);
            env.Paint();
        },
        [&] {
            page += step;
            if (page == 20 || page == 0)
                step = -step;
        });
}
BENCHMARK(LongPageScroll)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The save: the window is held while the document is written, synced and
// renamed over the old file.
void LongSave(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    if (!env.Open()) {
        state.SkipWithError("the document did not open");
        return;
    }
    std::u16string path =
        Utf8ToUtf16(std::string(TQ_LONG_DOCUMENTS) + "/saved-" + std::to_string(getpid()) + ".tqx");
    for (auto _ : state)
        if (!env.Document().SaveDocument(path)) {
            state.SkipWithError("the document was not saved");
            return;
        }
    std::remove(Utf16ToUtf8(path).c_str());
}
BENCHMARK(LongSave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save as Save and Save As run it, of the document once every result
// shows: timed, the window held while the document is copied (each formula's
// form kept since the last save, or written anew where it changed); untimed,
// the write on its own thread waited for.
void LongSaveWindowHeld(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    if (!env.Open()) {
        state.SkipWithError("the document did not open");
        return;
    }
    env.ShowEveryResult();
    std::u16string path =
        Utf8ToUtf16(std::string(TQ_LONG_DOCUMENTS) + "/held-" + std::to_string(getpid()) + ".tqx");
    bench::TimeEach(
        state, [&] { env.Document().StartSave(path); }, [&] { env.Document().FinishWrite(); });
    std::remove(Utf16ToUtf8(path).c_str());
}
BENCHMARK(LongSaveWindowHeld)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same save at once after the open, the formulas off the first screen
// still waiting: no form kept yet, theirs written on the writing thread.
void LongFirstSaveWindowHeld(benchmark::State& state) {
    LongDocumentWindow env(state.range(0));
    std::u16string path =
        Utf8ToUtf16(std::string(TQ_LONG_DOCUMENTS) + "/first-" + std::to_string(getpid()) + ".tqx");
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = env.Open();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the document did not open");
            return;
        }
        env.Document().StartSave(path);
        state.PauseTiming();
        env.Document().FinishWrite();
        state.ResumeTiming();
    }
    std::remove(Utf16ToUtf8(path).c_str());
}
BENCHMARK(LongFirstSaveWindowHeld)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
