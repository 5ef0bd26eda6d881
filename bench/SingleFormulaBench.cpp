// Times the single formula's frame after a keystroke, on the screen's
// metrics: fitting the frame around the formula that has just grown or
// shrunk by a character (the placement, the frame's and the formula
// window's new geometry and the window's placement at its new size), and the
// whole keystroke through the window's widget, the fit included. Digits
// only, so that the engine has nothing to evaluate.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <chrono>
#include <optional>
#include <string_view>

#include "formula/window_ui/CSingleFormulaFrame.h"

namespace {

using namespace tq;

// The frame shown, its formula a few digits long.
class ShownFrame {
public:
    ShownFrame() {
        frame_.Initialize(std::nullopt);
        frame_.ShowFrame();
        for (char16_t digit : std::u16string_view(u"12345678"))
            Window().GetInput().TypeCharacter(digit);
        frame_.FitToFormula();
    }
    CSingleFormulaFrame& Frame() { return frame_; }
    CSingleFormulaWnd& Window() { return frame_.GetFormulaWindow(); }

private:
    CSingleFormulaFrame frame_;
};

void FitSingleFormulaFrame(benchmark::State& state) {
    ShownFrame shown;
    WindowInput& input = shown.Window().GetInput();
    bool grow = true;
    for (auto _ : state) {
        if (grow)
            input.TypeCharacter(u'9');
        else
            input.RunCommand(WindowCommand::DeleteBackward);
        grow = !grow;
        const auto start = std::chrono::steady_clock::now();
        shown.Frame().FitToFormula();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["width"] = shown.Frame().width();
}
BENCHMARK(FitSingleFormulaFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void TypeIntoSingleFormulaFrame(benchmark::State& state) {
    ShownFrame shown;
    bool grow = true;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, grow ? Qt::Key_9 : Qt::Key_Backspace, Qt::NoModifier,
                        grow ? QStringLiteral("9") : QString());
        QCoreApplication::sendEvent(&shown.Window(), &press);
        grow = !grow;
    }
}
BENCHMARK(TypeIntoSingleFormulaFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
