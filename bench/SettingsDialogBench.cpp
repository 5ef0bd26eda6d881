// The settings dialog on the offscreen screen: from its construction until
// the System page is shown, and the first showing of each other page of
// this group of pages, and the opening of a colour picker's popup.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "controls/CColourPicker.h"
#include "settings_dialog/CSettingsDialog.h"

namespace {

using tq::CSettingsDialog;

class NoBoxes final : public tq::SettingsMessageBoxes {
public:
    void Show(std::int32_t, const std::u16string&) override {}
};

class NoFolders final : public tq::FolderDialog {
public:
    std::optional<std::u16string> AskFolder(const std::u16string&, const std::u16string&) override {
        return std::nullopt;
    }
};

class NoFiles final : public tq::OpenFileDialog {
public:
    std::optional<std::u16string> AskOpenPath(const std::u16string&) override {
        return std::nullopt;
    }
};

class NoColours final : public tq::ColourDialog {
public:
    std::optional<tq::ColorRef> AskColour(tq::ColorRef, QWidget*) override { return std::nullopt; }
};

// What the dialog is made with; the application is bench_shell's main's.
class DialogBench {
public:
    std::unique_ptr<CSettingsDialog> Make() {
        return std::make_unique<CSettingsDialog>(
            tq::SettingsDialogServices{boxes_, folders_, files_, colours_});
    }

private:
    NoBoxes boxes_;
    NoFolders folders_;
    NoFiles files_;
    NoColours colours_;
    tq::SettingsRef settings_;
};

void BM_SettingsDialogOpensOnTheSystemPage(benchmark::State& state) {
    DialogBench bench;
    for (auto _ : state) {
        auto dialog = bench.Make();
        dialog->show();
        benchmark::DoNotOptimize(dialog->CurrentEntry());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SettingsDialogOpensOnTheSystemPage)->Unit(benchmark::kMillisecond);

void BM_SettingsPageFirstShown(benchmark::State& state) {
    DialogBench bench;
    const auto item = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = bench.Make();
        dialog->show();
        state.ResumeTiming();
        dialog->SelectItem(item);
        benchmark::DoNotOptimize(dialog->CurrentEntry());
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
// Interface, calculation, result types.
BENCHMARK(BM_SettingsPageFirstShown)->Arg(3)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond);
// The fonts page, its font combo filled from the font database; the
// colours, caret, text-form and include pages.
BENCHMARK(BM_SettingsPageFirstShown)
    ->Arg(5)
    ->Arg(6)
    ->Arg(7)
    ->Arg(8)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond);

// A colour picker's click until its popup is shown.
void BM_ColourPopupOpens(benchmark::State& state) {
    DialogBench bench;
    QWidget window;
    tq::CColourPicker picker(&window);
    window.show();
    for (auto _ : state) {
        picker.click();
        benchmark::DoNotOptimize(picker.Popup());
        state.PauseTiming();
        picker.Popup()->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColourPopupOpens)->Unit(benchmark::kMillisecond);

}  // namespace
