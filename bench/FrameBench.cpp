// Times the main frame from its construction to its first paint: the view
// with the formula window and its engine, the three toolbars and the two side
// bars built from the resource library's data, the start-up document, the
// place and layout from the profile, shown and painted. Once with a fresh
// profile (a new document), once with a last document of 100 equations that
// the profile names (opened and laid out; the engine's worker calculates it
// behind). Then, in a shown frame: a math palette opened, the toolbar's
// states after a keystroke, and a keystroke to its repaint in the full frame.

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "FormulaLoad.h"
#include "ShellBench.h"
#include "TimeEach.h"
#include "bars_ui/CMathToolBarButtonWnd.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowDocument.h"
#include "platform/Profile.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/QtBackend.h"
#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"

namespace {

using namespace tq;

constexpr std::int32_t kFormulas = 100;
constexpr std::int32_t kNodesEach = 20;

// No tray: the frame's own would ask the desktop.
using bench::NoTray;

std::filesystem::path Folder() {
    return bench::ShellScratch();
}

void FrameToFirstPaint(benchmark::State& state, bool withLastDocument) {
    const std::u16string last = withLastDocument ? bench::SavedDocumentOf100() : std::u16string();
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

// A frame shown once, for the measures of its bars; it goes with the
// application, before the statics, since a frame outliving it crashes.
std::unique_ptr<CMainFrame>& ShownFrameHolder() {
    static std::unique_ptr<CMainFrame> frame;
    return frame;
}

CMainFrame& ShownFrame() {
    std::unique_ptr<CMainFrame>& frame = ShownFrameHolder();
    if (!frame) {
        Profile::SelectApplicationProfile(Folder() / "bars.ini");
        frame = std::make_unique<CMainFrame>(std::make_unique<NoTray>());
        frame->OpenStartupDocument(u"");
        frame->show();
        QApplication::processEvents();
        qAddPostRoutine([] { ShownFrameHolder().reset(); });
    }
    return *frame;
}

// From the rest on a group button to the palette's first paint.
void MathPaletteToFirstPaint(benchmark::State& state) {
    CMathToolBar& bar = ShownFrame().GetBars().math;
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

// Counts the paints of the widget it watches.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& watched) { watched.installEventFilter(this); }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// The engine's queue run dry and every notice it posted handled: the
// document shows its results again.
void SettleEngine(CMainFrame& frame) {
    CalcService& engine = frame.GetFormulaWindow().GetState().GetEngine();
    do {
        QApplication::processEvents();
        std::this_thread::yield();
    } while (engine.GetPendingCount() > 0);
    QApplication::processEvents();
}

// A keystroke in the full main frame: every toolbar and side bar shown, the
// last document of 100 equations; a digit typed at the first formula's start
// or taken back by Backspace, each sent as a key press to the formula
// window's widget (its accelerators, its input, the frame's state listener
// with the toolbars' states), until the repaint it asked for is done (the
// top-level window's update request: the formula window and every button
// whose state changed). Untimed after each: the events that came meanwhile,
// among them the engine's notices once its delay after typing has passed.
void KeystrokeToRepaintInTheFullFrame(benchmark::State& state) {
    Profile::SelectApplicationProfile(Folder() / "full-frame.ini");
    Profile::Application()->WriteString(u"Profile", u"LastFileName", bench::SavedDocumentOf100());
    auto frame = std::make_unique<CMainFrame>(std::make_unique<NoTray>());
    frame->OpenStartupDocument(u"");
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        bar->setVisible(true);
    for (QDockWidget* bar : frame->findChildren<QDockWidget*>())
        bar->setVisible(true);
    frame->resize(1280, 960);
    frame->show();
    CFormulaWnd& window = frame->GetFormulaWindow();
    window.setFocus();
    SettleEngine(*frame);
    const PaintCounter paints(window);
    bool typed = false;
    std::int64_t painted = 0;
    bench::TimeEach(
        state,
        [&] {
            const int before = paints.Count();
            QKeyEvent press(QEvent::KeyPress, typed ? Qt::Key_Backspace : Qt::Key_7, Qt::NoModifier,
                            typed ? QString() : QStringLiteral("7"));
            QCoreApplication::sendEvent(&window, &press);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            painted += paints.Count() > before ? 1 : 0;
        },
        [&] {
            typed = !typed;
            QApplication::processEvents();
        });
    int shown = 0;
    for (const QWidget* bar : frame->findChildren<QToolBar*>())
        shown += bar->isVisible() ? 1 : 0;
    for (const QWidget* bar : frame->findChildren<QDockWidget*>())
        shown += bar->isVisible() ? 1 : 0;
    state.counters["bars_shown"] = shown;
    state.counters["formulas"] = window.GetState().GetFormulaCount();
    // The share of the keystrokes whose timed repaint reached the formula window: 1.
    state.counters["repainted"] =
        static_cast<double>(painted) / static_cast<double>(state.iterations());
}
BENCHMARK(KeystrokeToRepaintInTheFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace

std::u16string tq::bench::SavedDocumentOf100() {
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
