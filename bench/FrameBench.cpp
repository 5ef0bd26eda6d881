// Times the main frame from its construction to its first paint: the view
// with the formula window and its engine, the three toolbars and the two side
// bars built from the resource library's data, the start-up document, the
// place and layout from the profile, shown and painted. Once with a fresh
// profile (a new document), once with a last document of 100 equations that
// the profile names (opened and laid out; the engine's worker calculates it
// behind).

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "FormulaLoad.h"
#include "WidgetBenchMain.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowDocument.h"
#include "platform/Profile.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/QtBackend.h"
#include "shell/CMainFrame.h"

namespace {

using namespace tq;

constexpr std::int32_t kFormulas = 100;
constexpr std::int32_t kNodesEach = 20;

// No tray: the frame's own would ask the desktop.
class NoTray final : public TrayIcon {
public:
    bool IsAvailable() const override { return false; }
    void Show(const QIcon&, const QString&, QMenu*) override {}
    void Remove() override {}
    bool IsShown() const override { return false; }
};

std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() /
           ("tarquil-bench-shell-" + std::to_string(getpid()));
}

// The document of 100 equations, saved once.
std::u16string SavedDocument() {
    static const std::u16string path = [] {
        gfx::QtTextMetrics metrics;
        RecordingMessageTarget messages;
        FormulaWindowState window(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
        WindowDocument document(window);
        for (std::int32_t i = 0; i < kFormulas; ++i) {
            auto tree = std::make_unique<CFormulaTree>(&window, false);
            tree->CreateRoot(NODE_TYPE_ROOT);
            bench::BuildEquation(*tree, dynamic_cast<CCalcEngine&>(window.GetEngine()), kNodesEach);
            window.AppendFormula(std::move(tree));
        }
        std::u16string saved = (Folder() / "last.tqx").u16string();
        if (!document.SaveDocument(saved))
            throw std::runtime_error("the document was not saved");
        return saved;
    }();
    return path;
}

void FrameToFirstPaint(benchmark::State& state, bool withLastDocument) {
    const std::u16string last = withLastDocument ? SavedDocument() : std::u16string();
    int run = 0;
    for (auto _ : state) {
        // A profile no run has seen.
        const auto profile = Folder() / ("run-" + std::to_string(run++) + ".ini");
        Profile::SelectApplicationProfile(profile);
        if (withLastDocument)
            Profile::Application()->WriteString(u"Profile", u"LastFileName", last);
        const auto start = std::chrono::steady_clock::now();
        auto frame = std::make_unique<CMainFrame>(std::make_unique<NoTray>());
        frame->OpenStartupDocument(u"");
        frame->show();
        frame->repaint();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["formulas"] = frame->GetFormulaWindow().GetState().GetFormulaCount();
        frame.reset();
        std::filesystem::remove(profile);
    }
}
BENCHMARK_CAPTURE(FrameToFirstPaint, FreshProfile, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FrameToFirstPaint, LastDocumentOf100, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A frame shown once, for the measures of its bars.
CMainFrame& ShownFrame() {
    static const std::unique_ptr<CMainFrame> frame = [] {
        Profile::SelectApplicationProfile(Folder() / "bars.ini");
        auto made = std::make_unique<CMainFrame>(std::make_unique<NoTray>());
        made->OpenStartupDocument(u"");
        made->show();
        QApplication::processEvents();
        return made;
    }();
    return *frame;
}

// From the rest on a group button to the palette's first paint.
void MathPaletteToFirstPaint(benchmark::State& state) {
    CMathToolBar& bar = ShownFrame().GetMathToolBar();
    const std::int32_t group = CMathToolBar::Groups().back().command;
    CMathToolBarButtonWnd* palette = bar.PaletteOf(group);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bar.ShowPalette(group);
        palette->repaint();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        palette->ClosePalette();
    }
}
BENCHMARK(MathPaletteToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// The toolbar's states after a keystroke: what the window's listener runs.
void ToolbarStatesAfterAKeystroke(benchmark::State& state) {
    CMainFrame& frame = ShownFrame();
    for (auto _ : state)
        frame.RefreshCommandStates();
}
BENCHMARK(ToolbarStatesAfterAKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return tq::bench::RunWidgetBenchmarks(argc, argv, Folder());
}
