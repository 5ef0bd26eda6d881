// Times text measuring on the screen's text engine and the copy of a formula's
// cached picture to the target, the two costs of every layout and repaint.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ArgbImage.h"
#include "platform/gfx/QtBackend.h"

namespace {

using namespace tq::gfx;
using tq::ArgbImage;

const Font kFont{u"Times New Roman", 12, Font::kRegular};

std::u16string HundredCharacters() {
    const std::u16string piece = u"x1 + 2.5*sin(alpha) - ";
    std::u16string text;
    while (text.size() < 100)
        text += piece;
    text.resize(100);
    return text;
}

// A new text each time (the first layout of a text) or the same one again
// (the layouts and paints that follow, served from the kept boxes).
template <bool newText>
void BM_MeasureString100(benchmark::State& state) {
    QtTextMetrics metrics;
    std::u16string text = HundredCharacters();
    std::uint32_t count = 0;
    for (auto _ : state) {
        if (newText) {
            ++count;
            for (int i = 0; i < 4; ++i)
                text[i] = static_cast<char16_t>(u'a' + ((count >> (5 * i)) & 31));
        }
        benchmark::DoNotOptimize(metrics.MeasureString(kFont, text));
    }
}
BENCHMARK(BM_MeasureString100<true>)->Name("BM_MeasureString100/new");
BENCHMARK(BM_MeasureString100<false>)->Name("BM_MeasureString100/again");

void BM_CharacterBoxes100Again(benchmark::State& state) {
    QtTextMetrics metrics;
    const std::u16string text = HundredCharacters();
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.CharacterBoxes(kFont, text));
}
BENCHMARK(BM_CharacterBoxes100Again);

// Text drawing with its layout, for comparison with copying a picture.
void BM_DrawString100(benchmark::State& state) {
    ArgbImage target{1200, 100, std::vector<Argb>(1200 * 100)};
    ImageGraphics screen(target);
    const std::u16string text = HundredCharacters();
    for (auto _ : state)
        screen.DrawString(text, kFont, 0xFF000000, {3, 3});
}
BENCHMARK(BM_DrawString100);

// A picture of width x height copied into a window-sized target.
void BM_CopyPicture(benchmark::State& state) {
    ArgbImage target{1200, 800, std::vector<Argb>(1200 * 800)};
    ImageGraphics screen(target);
    auto picture = screen.CreatePicture(static_cast<std::int32_t>(state.range(0)),
                                        static_cast<std::int32_t>(state.range(1)));
    picture->Canvas().FillRectangle(0xFFFFFFFF, {0, 0, 1e6, 1e6});
    picture->Canvas().DrawString(HundredCharacters(), kFont, 0xFF000000, {3, 3});
    for (auto _ : state)
        screen.DrawPicture(*picture, {10, 20});
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
}
BENCHMARK(BM_CopyPicture)->Args({120, 30})->Args({600, 40})->Args({1000, 300});

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
