// Times the formula window's caret geometry on a formula of about 1,000 caret
// stops (167 texts "abc" joined by plus signs, on fake metrics so that no
// text is measured): rebuilding its stops, moving its caret lines after the
// formula moved, finding the stop nearest to a point, and the engine's look-up
// of a formula's position once it is known, from a thread other than the one
// that made the window. Then the command history: a typed character in a
// formula of 100 nodes executed, undone and redone (fake metrics and the
// screen's), the undo of a paste of 1,000 formulas, and a command run on a
// history at its limit, which drops the oldest group. Last, the window
// painting through the Qt backend, on the screen's metrics and on fake ones:
// a keystroke through the window's input to its next paint into the back
// buffer, 100 formulas in the document, and a page of scroll bar over 1,000
// formulas with its paint, each over short formulas and over equations with
// four results; and a stored result's notice to the next paint, 100
// equations in the document, the engine's worker running.
// And the result commands on the screen's metrics: the context menu's
// description for a result with units, and a precision change from the
// command to the next paint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "BenchEnvironment.h"
#include "FormulaLoad.h"
#include "TimeEach.h"
#include "engine/EngineMessages.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/MouseCaret.h"
#include "formula/window/ResultCommands.h"
#include "formula/window/WindowInput.h"
#include "formula/window/WindowNotices.h"
#include "formula/window/WindowPainting.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/QtBackend.h"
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

// A window of one formula of 100 nodes: 50 texts "ab" joined by plus signs
// under the root, the caret in the middle text, measured on Metrics.
template <typename Metrics>
class WindowWithTypedFormula {
public:
    WindowWithTypedFormula() {
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        row.DeleteAll();
        for (std::int32_t i = 0; i < 50; ++i) {
            if (i > 0)
                row.Append(tree->CreateNode(root, NODE_TYPE_PLUS, 0));
            auto text = tree->CreateNode(root, NODE_TYPE_EDIT_STRING, 0);
            text->SetText(u"ab");
            row.Append(std::move(text));
        }
        formula_ = tree.get();
        window_.AppendFormula(std::move(tree));
        formula_->Relayout(RelayoutReason::Layout);
        window_.GetCaret().PlaceAtNode(row.GetAt(50), false, CARET_IN_TEXT, 1, 0);
    }

    // A character typed at the caret as one command.
    void Type() {
        CFormulaNode* created = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        auto clone =
            InsertEditStringText(&window_.GetCaret(), &created, &oldParent, &snapshot, u"x");
        formula_->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
    }
    CCommandHistory& History() { return window_.GetHistory(); }

private:
    Metrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    CFormulaTree* formula_ = nullptr;
};

enum class Step { kExecute, kUndo, kRedo };

// Only the step named is timed; the others bring the history back round.
template <typename Metrics>
void TypedCharacter(benchmark::State& state, Step step) {
    WindowWithTypedFormula<Metrics> env;
    if (step != Step::kExecute)
        env.Type();
    for (auto _ : state) {
        switch (step) {
            case Step::kExecute:
                env.Type();
                state.PauseTiming();
                env.History().Undo();
                state.ResumeTiming();
                break;
            case Step::kUndo:
                env.History().Undo();
                state.PauseTiming();
                env.History().Redo();
                state.ResumeTiming();
                break;
            case Step::kRedo:
                state.PauseTiming();
                env.History().Undo();
                state.ResumeTiming();
                env.History().Redo();
                break;
        }
    }
}
void TypedCharacterFake(benchmark::State& state, Step step) {
    TypedCharacter<gfx::FakeTextMetrics>(state, step);
}
void TypedCharacterQt(benchmark::State& state, Step step) {
    TypedCharacter<gfx::QtTextMetrics>(state, step);
}
BENCHMARK_CAPTURE(TypedCharacterFake, Execute, Step::kExecute)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypedCharacterFake, Undo, Step::kUndo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypedCharacterFake, Redo, Step::kRedo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypedCharacterQt, Execute, Step::kExecute)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypedCharacterQt, Undo, Step::kUndo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TypedCharacterQt, Redo, Step::kRedo)->Unit(benchmark::kMicrosecond);

// 1,000 one-text formulas pasted before the caret's; the undo takes them
// out again, each withdrawing its calculations.
void UndoPasteOf1000Formulas(benchmark::State& state) {
    gfx::FakeTextMetrics metrics;
    RecordingMessageTarget messages;
    FormulaWindowState window(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
    std::vector<std::unique_ptr<CFormulaTree>> pasted;
    std::vector<const CFormulaTree*> handed;
    for (std::int32_t i = 0; i <= 1000; ++i) {
        auto tree = std::make_unique<CFormulaTree>(&window, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        auto text = tree->CreateNode(root, NODE_TYPE_EDIT_STRING, 0);
        text->SetText(u"abc");
        root->GetRows().GetAt(0)->Append(std::move(text));
        if (i == 0) {
            CFormulaTree* first = tree.get();
            window.AppendFormula(std::move(tree));
            first->Relayout(RelayoutReason::Layout);
            window.GetCaret().PlaceAtNode(root->GetRows().GetAt(0)->GetAt(0), false, CARET_IN_TEXT,
                                          1, 0);
        } else {
            handed.push_back(tree.get());
            pasted.push_back(std::move(tree));
        }
    }
    window.GetHistory().InsertTrees(handed, true);
    for (auto _ : state) {
        window.GetHistory().Undo();
        state.PauseTiming();
        window.GetHistory().Redo();
        state.ResumeTiming();
    }
    state.counters["formulas"] = window.GetFormulaCount();
}
BENCHMARK(UndoPasteOf1000Formulas)->Unit(benchmark::kMillisecond);

class NoChange final : public CCommand {
public:
    bool Execute() override { return true; }
    void Undo() override {}
};

// A command run on a history already holding as many groups as its limit
// (the argument): the oldest group goes each time.
void CommandAtTheLimit(benchmark::State& state) {
    gfx::FakeTextMetrics metrics;
    RecordingMessageTarget messages;
    FormulaWindowState window(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
    const auto limit = static_cast<std::int32_t>(state.range(0));
    CCommandHistory history(window.GetCaret(), limit);
    for (std::int32_t i = 0; i < limit; ++i)
        history.Execute(std::make_unique<NoChange>(), true);
    for (auto _ : state)
        history.Execute(std::make_unique<NoChange>(), true);
    state.counters["groups"] = history.GetGroupCount();
}
BENCHMARK(CommandAtTheLimit)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kNanosecond);

// What a document of the shown window holds: formulas "ab+cd", or
// equations of about 100 nodes (numeric groups) with a Real, an Integer, a
// Rational and a Complex result, each showing its value.
enum class Formulas { kShort, kEquations };

constexpr std::int32_t kEquationNodes = 100;

// A 400 x 300 window measuring on Metrics whose document holds `count`
// formulas, placed from the top, the caret at the end of the first one's
// last text, painted once into its back buffer through the Qt backend.
template <typename Metrics>
class ShownWindow {
public:
    ShownWindow(std::int32_t count, Formulas kind) {
        for (std::int32_t i = 0; i < count; ++i) {
            auto tree = std::make_unique<CFormulaTree>(&window_, false);
            CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
            CFormulaTree* made = tree.get();
            window_.AppendFormula(std::move(tree));
            if (kind == Formulas::kEquations) {
                bench::BuildEquation(*made, Engine(), kEquationNodes);
                made->Relayout(RelayoutReason::Calculate);
                continue;
            }
            NodeRow& row = *root->GetRows().GetAt(0);
            row.DeleteAll();
            for (const char16_t* text : {u"ab", u"cd"}) {
                if (row.GetCount() > 0)
                    row.Append(made->CreateNode(root, NODE_TYPE_PLUS, 0));
                auto leaf = made->CreateNode(root, NODE_TYPE_EDIT_STRING, 0);
                leaf->SetText(text);
                row.Append(std::move(leaf));
            }
            made->Relayout(RelayoutReason::Layout);
        }
        ShowResults();
        placement_.Resize(400, 300);
        window_.GetCaret().PlaceAtNode(LastText(), false, CARET_IN_TEXT,
                                       LastText()->GetTextLength(), 0);
        Paint();
    }

    void Paint() {
        buffer_.Ensure(400, 300);
        gfx::ImageGraphics graphics(buffer_.Image(), drawing_);
        PaintFormulaWindow(window_, graphics, 400, 300, true);
    }
    // The engine's queue run dry on this thread and every formula laid out
    // for its stored results, as the window does at the engine's notices.
    void ShowResults() {
        bench::EvaluateAll(Engine());
        for (std::int32_t i = 0; i < window_.GetFormulaCount(); ++i)
            window_.GetFormula(i)->Relayout(RelayoutReason::StoredResult);
        messages_.Take();
    }
    bool ShowsValues() const { return bench::ShowsValues(*window_.GetFormula(0)); }

    FormulaWindowState& Window() { return window_; }
    FormulaPlacement& Placement() { return placement_; }
    WindowInput& Input() { return input_; }

private:
    CCalcEngine& Engine() { return static_cast<CCalcEngine&>(window_.GetEngine()); }
    // The first formula's last text of its main row, or of its equation's
    // left side.
    CFormulaNode* LastText() {
        CFormulaNode* root = window_.GetFormula(0)->GetRoot();
        NodeRow* row = root->GetRows().GetAt(0);
        if (auto* equation = static_cast<CEquationFormulaNode*>(
                window_.GetFormula(0)->FindNodeOfType(NODE_TYPE_EQUATION)))
            row = equation->GetLeftRow();
        for (std::int32_t i = row->GetCount() - 1; i > 0; --i)
            if (row->GetAt(i)->GetType() == NODE_TYPE_EDIT_STRING)
                return row->GetAt(i);
        return row->GetAt(0);
    }

    Metrics metrics_;
    // What the paints draw text with: the layout's own on the screen's
    // metrics, else one kept from paint to paint as the window keeps its.
    gfx::QtTextMetrics ownDrawing_;
    const gfx::QtTextMetrics& drawing_ = [this]() -> const gfx::QtTextMetrics& {
        if constexpr (std::is_same_v<Metrics, gfx::QtTextMetrics>)
            return metrics_;
        else
            return ownDrawing_;
    }();
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    FormulaPlacement placement_{window_};
    WindowInput input_{window_, placement_};
    WindowBackBuffer buffer_;
};

// A typed digit, the window's refresh after it and the next paint; untimed,
// the undo that brings the document back, the results shown again and the
// paint of that.
template <typename Metrics>
void KeystrokeToRepaint(benchmark::State& state, Formulas kind) {
    ShownWindow<Metrics> env(100, kind);
    if (kind == Formulas::kEquations && !env.ShowsValues()) {
        state.SkipWithError("the results show no values");
        return;
    }
    CCommandHistory& history = env.Window().GetHistory();
    bench::TimeEach(
        state,
        [&] {
            env.Input().TypeCharacter(u'7');
            env.Paint();
        },
        [&] {
            if (!history.CanUndo())
                state.SkipWithError("nothing was typed");
            env.Input().RunCommand(WindowCommand::Undo);
            env.ShowResults();
            env.Paint();
        });
}
void KeystrokeToRepaintQt(benchmark::State& state, Formulas kind) {
    KeystrokeToRepaint<gfx::QtTextMetrics>(state, kind);
}
void KeystrokeToRepaintFake(benchmark::State& state, Formulas kind) {
    KeystrokeToRepaint<gfx::FakeTextMetrics>(state, kind);
}
BENCHMARK_CAPTURE(KeystrokeToRepaintQt, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeToRepaintQt, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeToRepaintFake, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeToRepaintFake, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);

// A page down or up of the scroll bar (50 px) over 1,000 formulas, in turn,
// with the paint after it.
template <typename Metrics>
void PageScrollAndPaint(benchmark::State& state, Formulas kind) {
    ShownWindow<Metrics> env(1000, kind);
    bool down = true;
    bench::TimeEach(
        state,
        [&] {
            env.Placement().ScrollVertically(down ? ScrollAction::PageForward
                                                  : ScrollAction::PageBack);
            env.Paint();
        },
        [&] { down = !down; });
}
void PageScrollAndPaintQt(benchmark::State& state, Formulas kind) {
    PageScrollAndPaint<gfx::QtTextMetrics>(state, kind);
}
void PageScrollAndPaintFake(benchmark::State& state, Formulas kind) {
    PageScrollAndPaint<gfx::FakeTextMetrics>(state, kind);
}
BENCHMARK_CAPTURE(PageScrollAndPaintQt, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageScrollAndPaintQt, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageScrollAndPaintFake, Short, Formulas::kShort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageScrollAndPaintFake, Equations, Formulas::kEquations)
    ->Unit(benchmark::kMillisecond);

// A 400 x 300 window on the screen's metrics whose document holds 100
// equations "k+3" (k from 1), placed from the top, the visible ones
// calculated by the engine's worker and shown.
class ShownEquations {
public:
    ShownEquations() {
        window_.GetSettings()->AutoCalcDelay = 1;
        for (std::int32_t k = 1; k <= 100; ++k) {
            auto tree = std::make_unique<CFormulaTree>(&window_, false);
            CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
            NodeRow& row = *root->GetRows().GetAt(0);
            row.DeleteAll();
            auto equation = tree->CreateNode(root, NODE_TYPE_EQUATION, 0);
            NodeRow& left = *equation->GetRows().GetAt(0);
            left.DeleteAll();
            for (const std::u16string& text : {std::u16string(u"3"), Digits(k)}) {
                if (left.GetCount() > 0)
                    left.Append(tree->CreateNode(equation.get(), NODE_TYPE_PLUS, 0));
                auto leaf = tree->CreateNode(equation.get(), NODE_TYPE_EDIT_STRING, 0);
                leaf->SetText(text);
                left.Append(std::move(leaf));
            }
            row.Append(std::move(equation));
            CFormulaTree* made = tree.get();
            window_.AppendFormula(std::move(tree));
            made->Relayout(RelayoutReason::Layout);
        }
        placement_.Resize(400, 300);
        // A copy: each notice places the formulas, and the list, anew.
        const std::vector<CFormulaTree*> visible = window_.GetVisibleFormulas();
        for (CFormulaTree* tree : visible) {
            tree->Relayout(RelayoutReason::Calculate);
            const auto key = static_cast<WParam>(tree->GetKey());
            messages_.WaitFor([&](const WindowMessage& m) {
                return m.id == WM_FORMULA_RESULT && m.wParam == key &&
                       DecodeFormulaResult(m.lParam).stored;
            });
            notices_.OnFormulaResult(tree->GetKey(), {.stored = true});
        }
        Paint();
    }

    void Paint() {
        buffer_.Ensure(400, 300);
        gfx::ImageGraphics graphics(buffer_.Image());
        PaintFormulaWindow(window_, graphics, 400, 300, true);
    }
    FormulaWindowState& Window() { return window_; }
    WindowNotices& Notices() { return notices_; }

private:
    static std::u16string Digits(std::int32_t k) {
        std::u16string text;
        for (const char c : std::to_string(k))
            text += static_cast<char16_t>(c);
        return text;
    }

    gfx::QtTextMetrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_};
    FormulaPlacement placement_{window_};
    MouseCaret mouse_{window_, placement_};
    WindowNotices notices_{window_, placement_, mouse_};
    WindowBackBuffer buffer_;
};

// The notice of a stored result for a visible formula: its relayout (the
// result's display built from the engine's record), the placement and the
// scroll bars, then the paint.
void ResultNoticeToRepaint(benchmark::State& state) {
    ShownEquations env;
    const CFormulaTree& formula = *env.Window().GetVisibleFormulas().at(2);
    std::u16string shown;
    std::int32_t index = 0;
    AppendDisplayText(*formula.GetRoot(), &shown, &index);
    if (shown.find(u'~') != std::u16string::npos)
        state.SkipWithError("the result was not shown");
    const std::int32_t key = formula.GetKey();
    bench::TimeEach(
        state,
        [&] {
            env.Notices().OnFormulaResult(key, {.stored = true});
            env.Paint();
        },
        [] {});
}
BENCHMARK(ResultNoticeToRepaint)->Unit(benchmark::kMillisecond);

// A window of one formula "2*m = 2 m" whose Real result the engine has
// stored and the window shows, the caret on the result; the unit and
// precision dialogs answer at once.
class WindowWithUnitResult {
public:
    class Answer final : public PrecisionDialog, public UnitChoiceDialog {
    public:
        explicit Answer(std::int32_t* digits) : digits_(digits) {}
        std::optional<std::int32_t> Ask(std::int32_t) override { return *digits_; }
        std::optional<UnitChoice> Choose(const UnitChoiceRequest&) override { return {}; }

    private:
        std::int32_t* digits_;
    };

    WindowWithUnitResult() {
        settings_->AutoCalc = 1;
        settings_->AutoAdvance = 0;
        auto tree = std::make_unique<CFormulaTree>(&window_, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        row.DeleteAll();
        auto equation = tree->CreateNode(root, NODE_TYPE_EQUATION, 0);
        NodeRow& left = *equation->GetRows().GetAt(0);
        left.DeleteAll();
        for (const char16_t* text : {u"2", u"m"}) {
            if (left.GetCount() > 0)
                left.Append(tree->CreateNode(equation.get(), NODE_TYPE_MULTIPLICATION, 0));
            auto leaf = tree->CreateNode(equation.get(), NODE_TYPE_EDIT_STRING, 0);
            leaf->SetText(text);
            left.Append(std::move(leaf));
        }
        auto list = tree->CreateNode(equation.get(), NODE_TYPE_RESULTS_UNIFICATION, 0);
        static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(RESULT_TYPE_REAL);
        equation->GetRows().GetAt(1)->Append(std::move(list));
        auto* made = static_cast<CEquationFormulaNode*>(equation.get());
        row.Append(std::move(equation));
        formula_ = tree.get();
        window_.AppendFormula(std::move(tree));
        window_.GetEngine().RecomputeBuiltinUnits();
        window_.GetEngine().AnnounceFormulas({formula_->GetKey()});
        formula_->Relayout(RelayoutReason::Calculate);
        placement_.Resize(400, 300);
        result_ = made->GetResult(0);
        WaitAndShow();
        // The caret on the first stop of what the result shows.
        CFormulaCaret& caret = window_.GetCaret();
        const CaretStopList& stops = caret.GetStopList(formula_->GetKey());
        for (std::int32_t i = 0; i < stops.GetCount() && !caret.GetCurrentStop(); ++i)
            if (result_->ContainsNode(stops.GetAt(i)->GetNode()))
                caret.SetCurrentStop(stops.GetAt(i));
        commands_.SetPrecisionDialog(std::make_unique<Answer>(&digits_));
        commands_.SetUnitChoiceDialog(std::make_unique<Answer>(&digits_));
        Paint();
    }

    // The engine evaluates on this thread; then the result is shown.
    void WaitAndShow() {
        bench::EvaluateAll(dynamic_cast<CCalcEngine&>(window_.GetEngine()));
        ParserExpression record;
        if (!window_.GetEngine().GetResult({formula_->GetKey(), result_->GetNodeId()}, record) ||
            !record.IsDone())
            throw std::runtime_error("the result was not stored");
        formula_->Relayout(RelayoutReason::StoredResult);
    }
    void Paint() {
        buffer_.Ensure(400, 300);
        gfx::ImageGraphics graphics(buffer_.Image());
        PaintFormulaWindow(window_, graphics, 400, 300, true);
    }
    ResultCommands& Commands() { return commands_; }
    CCommandHistory& History() { return window_.GetHistory(); }
    void SetDigits(std::int32_t digits) { digits_ = digits; }

private:
    SettingsRef settings_;
    gfx::QtTextMetrics metrics_;
    RecordingMessageTarget messages_;
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kNone};
    FormulaPlacement placement_{window_};
    ResultCommands commands_{window_, placement_};
    WindowBackBuffer buffer_;
    CFormulaTree* formula_ = nullptr;
    CNumberTypeFormulaNode* result_ = nullptr;
    std::int32_t digits_ = 5;
};

void ContextMenuOfResultWithUnits(benchmark::State& state) {
    WindowWithUnitResult env;
    std::size_t items = 0;
    for (auto _ : state) {
        const ContextMenu menu = env.Commands().BuildContextMenu();
        items = menu.items.size();
        benchmark::DoNotOptimize(items);
    }
    if (!ContextMenuItem::Find(env.Commands().BuildContextMenu().items,
                               static_cast<std::int32_t>(WindowCommand::ChangeUnit)))
        state.SkipWithError("no unit item");
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(ContextMenuOfResultWithUnits)->Unit(benchmark::kMillisecond);

// The precision asked, changed as one undo step, the formulas laid out and
// the window painted; the undo after it is not timed.
void PrecisionChangeToRepaint(benchmark::State& state) {
    WindowWithUnitResult env;
    std::int32_t digits = 5;
    bench::TimeEach(
        state,
        [&] {
            env.SetDigits(digits);
            env.Commands().OnResultPrecision();
            env.Paint();
        },
        [&] {
            if (!env.History().CanUndo())
                state.SkipWithError("the precision did not change");
            env.History().Undo();
            digits = digits == 5 ? 6 : 5;
        });
}
BENCHMARK(PrecisionChangeToRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The single formula's frame is a widget.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    tq::bench::InstallBenchEnvironment();
    // The window is made on this thread; the look-up runs on another, as the
    // engine's worker calls it. Made for the run alone, so that its engine
    // (without a worker) goes with it and each benchmark makes its own.
    // Through the handle the engine holds: the registration's lock, the leaf
    // lock and the kept answer.
    benchmark::RegisterBenchmark("CachedFormulaIndexFromAnotherThread",
                                 [](benchmark::State& state) {
                                     WindowWithLongFormula lookUp;
                                     const FormulaWindowRef ref = lookUp.Window().GetEngineWindow();
                                     const std::int32_t key = lookUp.Formula().GetKey();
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
