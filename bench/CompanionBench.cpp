// Times the formula window's companions on the offscreen screen with the
// real catalogue: the suggestion popup's filter, fill, size and show for a
// short text and for a pasted line of 10,000 units, a keystroke through
// the window's widget while the popup shows, and the result balloon's
// layout and first paint around a two-line preview.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>
#include <string>

#include "formula/nodes/NodeRow.h"
#include "formula/window/WindowDocument.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "platform/RecordingMessageTarget.h"
#include "result_tip/CResultToolTip.h"
#include "suggest_ui/CSuggestWnd.h"

namespace {

using namespace tq;

// A popup over a shown owner, posting to a recording target.
class ShownOwner {
public:
    ShownOwner() {
        owner_.setGeometry(20, 20, 400, 300);
        owner_.show();
    }
    CSuggestWnd& Popup() { return popup_; }

private:
    RecordingMessageTarget target_;
    QWidget owner_;
    CSuggestWnd popup_{owner_, target_.Handle()};
};

void RunFilter(benchmark::State& state, const std::u16string& typed) {
    ShownOwner shown;
    for (auto _ : state) {
        const bool offered = shown.Popup().UpdateAndShow({10, 40}, 18, typed, typed);
        benchmark::DoNotOptimize(offered);
    }
    state.counters["rows"] = shown.Popup().GetItemCount();
}

void SuggestThreeLetters(benchmark::State& state) {
    RunFilter(state, u"sie");
}
BENCHMARK(SuggestThreeLetters)->Unit(benchmark::kMicrosecond);

void SuggestPastedLine(benchmark::State& state) {
    std::u16string line;
    while (line.size() < 10000)
        line += u"x*cosh(y)+tan(2*z)-";
    line.resize(10000);
    RunFilter(state, line);
}
BENCHMARK(SuggestPastedLine)->Unit(benchmark::kMillisecond);

void KeystrokeWithThePopupShown(benchmark::State& state) {
    CFormulaWnd window(nullptr, CalcServiceRef::Worker::kNone);
    window.GetState().SetSuggestionPopup(
        std::make_unique<CSuggestWnd>(window, window.GetMessageHandle()));
    WindowDocument document(window.GetState());
    document.NewDocument();
    window.resize(500, 300);
    window.show();
    window.ShowDocument();
    const auto type = [&](Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&window, &press);
    };
    type(Qt::Key_S, QStringLiteral("s"));
    bool grow = true;
    std::int64_t grown = 0;
    std::int64_t shown = 0;
    for (auto _ : state) {
        if (grow)
            type(Qt::Key_I, QStringLiteral("i"));
        else
            type(Qt::Key_Backspace, QString());
        window.repaint();
        if (grow) {
            ++grown;
            shown += window.GetState().GetSuggestionPopup().IsShown() ? 1 : 0;
        }
        grow = !grow;
    }
    // The share of the "si" keystrokes after which the popup shows: 1.
    state.counters["shown"] = grown == 0 ? 0.0 : static_cast<double>(shown) / grown;
}
BENCHMARK(KeystrokeWithThePopupShown)->Unit(benchmark::kMicrosecond);

// A fraction: two lines of content.
CFormulaTree& TwoLinePreview(FormulaWindowState& window) {
    CriticalSectionGuard guard(window.GetLock());
    auto tree = std::make_unique<CFormulaTree>(&window, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    row.DeleteAll();
    auto fraction = tree->CreateNode(root, NODE_TYPE_DIVISION, 0);
    for (std::int32_t r = 0; r < 2; ++r) {
        NodeRow& part = *fraction->GetRows().GetAt(r);
        part.DeleteAll();
        auto text =
            tree->CreateNode(fraction.get(), NODE_TYPE_EDIT_STRING, fraction->GetChildSizeLevel(r));
        text->SetText(r == 0 ? u"0.333333333333" : u"12345");
        part.Append(std::move(text));
    }
    row.Append(std::move(fraction));
    CFormulaTree& made = *tree;
    window.AppendFormula(std::move(tree));
    made.Relayout(RelayoutReason::Layout);
    return made;
}

void BalloonLayoutAndFirstPaint(benchmark::State& state) {
    CFormulaWnd window(nullptr, CalcServiceRef::Worker::kNone);
    window.resize(500, 300);
    window.show();
    CResultToolTip tip(window);
    CFormulaTree& preview = TwoLinePreview(window.GetState());
    tip.RelayEvent({TipInput::Kind::kMouseMove, {200, 200}});
    for (auto _ : state) {
        tip.Show(preview);
        tip.hide();
    }
    state.counters["height"] = tip.GetLayout().window.height;
}
BENCHMARK(BalloonLayoutAndFirstPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
