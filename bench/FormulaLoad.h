#pragma once
// The window and the formula builders the formula load benchmarks share: a
// window measuring on the text metrics it is given, holding the engine
// without its worker, and formulas of repeated groups, with or without an
// equation of four results.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "BenchCaret.h"
#include "engine/CCalcEngine.h"
#include "engine/FormulaWindow.h"
#include "engine/ParserString.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/commands/CCommandHistory.h"
#include "platform/CriticalSection.h"
#include "platform/WindowMessages.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"

namespace tq::bench {

// A window measuring on `Metrics`, holding the engine (without its worker:
// whoever times evaluation runs it), whose edits run through the window's
// command history (with automatic calculation on, each is calculated). Each
// formula's key is its position; the engine's messages are dropped.
template <typename Metrics>
class LoadHost final : public FormulaHost, public FormulaWindow, public MessageTarget {
public:
    LoadHost() : engine(CCalcEngine::AcquireWithoutWorker(registration_.Ref())) {
        caret.window = this;
    }
    ~LoadHost() override { engine->Release(); }

    CriticalSection& GetLock() override { return lock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return nullptr; }
    FormulaCaret* AcquireCaret() override { return &caret; }
    std::int32_t NewFormulaKey(bool) override { return nextKey_++; }
    NodeTree* FindFormula(std::int32_t key) override {
        const auto found = formulas.find(key);
        return found == formulas.end() ? nullptr : found->second;
    }
    bool GetFormulaIndex(std::int32_t key, std::int32_t& position) override {
        position = key;
        return true;
    }
    FormulaWindowRef GetEngineWindow() override { return registration_.Ref(); }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    void Post(const WindowMessage&) override {}
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool endGroup) override {
        return history_.ReplaceNodes(oldParent, std::move(newParent), snapshot, endGroup);
    }
    const gfx::TextMetrics& GetTextMetrics() override { return metrics_; }
    gfx::Argb GetHighlightColour() override { return 0xFF0078D7; }
    gfx::Argb GetHighlightTextColour() override { return 0xFFFFFFFF; }

    BenchCaret caret;
    std::map<std::int32_t, CFormulaTree*> formulas;

private:
    CriticalSection lock_;
    SettingsRef settings_;
    Metrics metrics_;
    std::int32_t nextKey_ = 2;
    CCommandHistory history_{caret};
    MessageTargetRegistration messages_{*this};
    FormulaWindowRegistration registration_{*this, messages_.Handle()};

public:
    CCalcEngine* engine;
};

// A formula of the window, known to it by its key.
template <typename Metrics>
std::unique_ptr<CFormulaTree> NewFormula(LoadHost<Metrics>& host) {
    auto tree = std::make_unique<CFormulaTree>(&host, false);
    host.formulas[tree->GetKey()] = tree.get();
    tree->CreateRoot(NODE_TYPE_ROOT);
    return tree;
}

inline CFormulaNode* AddText(CFormulaTree& tree, CFormulaNode& owner, std::int32_t row,
                             std::u16string_view text) {
    auto leaf = tree.CreateNode(&owner, NODE_TYPE_EDIT_STRING, owner.GetChildSizeLevel(row));
    leaf->SetText(text);
    CFormulaNode* raw = leaf.get();
    owner.InsertIntoRow(row, std::move(leaf));
    return raw;
}

inline void AddSign(CFormulaTree& tree, NodeRow& row, FormulaNodeType type) {
    row.Append(tree.CreateNode(row.GetOwner(), type, 0));
}

// A structure of the type with one text per row, appended to the row.
inline void AddStructure(CFormulaTree& tree, NodeRow& row, FormulaNodeType type,
                         std::initializer_list<std::u16string_view> texts) {
    auto node = tree.CreateNode(row.GetOwner(), type, 0);
    std::int32_t r = 0;
    for (std::u16string_view text : texts)
        AddText(tree, *node, r++, text);
    row.Append(std::move(node));
}

// The parts of one group: the names of the symbolic group, or the numbers
// of the numeric one, whose value every result type can show.
struct GroupTexts {
    std::u16string_view first, second, third, numerator, denominator, radicand, base, exponent,
        factor, index, last;
    // A subscripted name, or a plain factor.
    bool subscript;
    // The structures around the radicand and around the last text.
    FormulaNodeType radical, lastStructure;
};
inline constexpr GroupTexts kSymbolicGroup{.first = u"x1",
                                           .second = u"2",
                                           .third = u"y",
                                           .numerator = u"1",
                                           .denominator = u"3",
                                           .radicand = u"z",
                                           .base = u"a",
                                           .exponent = u"2",
                                           .factor = u"b",
                                           .index = u"i",
                                           .last = u"n",
                                           .subscript = true,
                                           .radical = NODE_TYPE_SQUARE_ROOT,
                                           .lastStructure = NODE_TYPE_FACTORIAL};
// Integer and Rational results know no square root, Rational none of the
// factorial: moduli stand in their places.
inline constexpr GroupTexts kNumericGroup{.first = u"12",
                                          .second = u"2",
                                          .third = u"7",
                                          .numerator = u"9",
                                          .denominator = u"3",
                                          .radicand = u"16",
                                          .base = u"3",
                                          .exponent = u"2",
                                          .factor = u"5",
                                          .index = u"",
                                          .last = u"4",
                                          .subscript = false,
                                          .radical = NODE_TYPE_MODULUS,
                                          .lastStructure = NODE_TYPE_MODULUS};

// One group of a typical formula appended to the row (row 0 of its owner):
// (x1 + 2·y)·1/3 − √z + a²·b_i + n!, or (12 + 2·7)·9/3 − |16| + 3²·5 + |4|, of
// about 25 nodes once laid out.
inline void AddGroup(CFormulaTree& tree, NodeRow& row, const GroupTexts& texts = kSymbolicGroup) {
    CFormulaNode& owner = *row.GetOwner();
    AddSign(tree, row, NODE_TYPE_OPEN_BRACE);
    AddText(tree, owner, 0, texts.first);
    AddSign(tree, row, NODE_TYPE_PLUS);
    AddText(tree, owner, 0, texts.second);
    AddSign(tree, row, NODE_TYPE_MULTIPLICATION);
    AddText(tree, owner, 0, texts.third);
    AddSign(tree, row, NODE_TYPE_CLOSE_BRACE);
    AddSign(tree, row, NODE_TYPE_MULTIPLICATION);
    AddStructure(tree, row, NODE_TYPE_DIVISION, {texts.numerator, texts.denominator});
    AddSign(tree, row, NODE_TYPE_MINUS);
    AddStructure(tree, row, texts.radical, {texts.radicand});
    AddSign(tree, row, NODE_TYPE_PLUS);
    AddStructure(tree, row, NODE_TYPE_POWER_TO, {texts.base, texts.exponent});
    AddSign(tree, row, NODE_TYPE_MULTIPLICATION);
    if (texts.subscript)
        AddStructure(tree, row, NODE_TYPE_SUBSCRIPT, {texts.factor, texts.index});
    else
        AddText(tree, owner, 0, texts.factor);
    AddSign(tree, row, NODE_TYPE_PLUS);
    AddStructure(tree, row, texts.lastStructure, {texts.last});
}

inline std::int32_t CountNodes(const CFormulaNode& node) {
    std::int32_t count = 1;
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            count += CountNodes(*row->GetAt(i));
    return count;
}

// Groups joined by plus signs into the row until the laid-out formula holds
// at least `nodes` nodes.
inline void FillTo(CFormulaTree& tree, NodeRow& row, std::int32_t nodes,
                   const GroupTexts& texts = kSymbolicGroup) {
    while (true) {
        if (row.GetCount() > 0)
            AddSign(tree, row, NODE_TYPE_PLUS);
        AddGroup(tree, row, texts);
        tree.Relayout(RelayoutReason::Layout);
        if (CountNodes(*tree.GetRoot()) >= nodes)
            return;
    }
}
inline void FillTo(CFormulaTree& tree, std::int32_t nodes) {
    FillTo(tree, *tree.GetRoot()->GetRows().GetAt(0), nodes);
}

inline std::u16string EngineText(const CFormulaTree& tree) {
    ParserString out;
    const NodeRow& row = *tree.GetRoot()->GetRows().GetAt(0);
    for (std::int32_t i = 0; i < row.GetCount(); ++i)
        AppendEngineText(*row.GetAt(i), &out, &i);
    return out.GetText();
}

// The formula becomes one equation, with Real, Integer, Rational and
// Complex results, whose left side is numeric groups filled until the
// formula (results included) holds at least `nodes` nodes; the formula is
// announced to the engine and laid out, its results not yet submitted.
inline CEquationFormulaNode* BuildEquation(CFormulaTree& tree, CCalcEngine& engine,
                                           std::int32_t nodes) {
    NodeRow& main = *tree.GetRoot()->GetRows().GetAt(0);
    main.DeleteAll();
    auto made = tree.CreateNode(tree.GetRoot(), NODE_TYPE_EQUATION, 0);
    auto* equation = static_cast<CEquationFormulaNode*>(made.get());
    auto list = tree.CreateNode(equation, NODE_TYPE_RESULTS_UNIFICATION, 0);
    for (std::int32_t type :
         {RESULT_TYPE_REAL, RESULT_TYPE_INTEGER, RESULT_TYPE_RATIONAL, RESULT_TYPE_COMPLEX})
        static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(type);
    equation->GetResultsRow()->Append(std::move(list));
    main.Append(std::move(made));
    engine.AnnounceFormulas({tree.GetKey()});
    FillTo(tree, *equation->GetLeftRow(), nodes, kNumericGroup);
    return equation;
}

// The relayout the window runs when the engine says a result of the formula
// was stored: every result's display built anew from the engine.
inline void RelayoutAfterStoredResult(CFormulaTree& tree) {
    tree.Relayout(RelayoutReason::StoredResult);
}

// Runs the engine's queue dry on this thread.
inline void EvaluateAll(CCalcEngine& engine) {
    while (engine.EvaluateFrontOfQueue()) {
    }
}

// Whether every result of the formula's equation shows a value (not "~",
// "..." nor an error text).
inline bool ShowsValues(const CFormulaTree& tree) {
    const auto* equation =
        static_cast<const CEquationFormulaNode*>(tree.FindNodeOfType(NODE_TYPE_EQUATION));
    const CResultsUnificationFormulaNode* list = equation ? equation->GetResultsList() : nullptr;
    if (!list)
        return false;
    for (std::int32_t i = 0; i < list->GetElementRow()->GetCount(); ++i) {
        const CFormulaNode* holder = list->GetResultAt(i)->GetValueHolder();
        const CFormulaNode* shown = holder && holder->GetRows().GetAt(0)->GetCount() > 0
                                        ? holder->GetRows().GetAt(0)->GetAt(0)
                                        : nullptr;
        if (!shown || shown->GetType() == NODE_TYPE_STRING || shown->GetText() == u"~" ||
            shown->GetText() == u"...")
            return false;
    }
    return true;
}

// Times single keystrokes in wall and thread CPU time: the wall time is the
// iteration's manual time, and the counters give each one's mean and
// largest, the CPU figures free of the waits a loaded machine adds. Laps
// split a keystroke into named steps, each with its own mean and largest
// wall time.
class KeystrokeClock {
public:
    void Start() {
        wallStart_ = std::chrono::steady_clock::now();
        lapStart_ = wallStart_;
        cpuStart_ = ThreadCpuSeconds();
    }
    // Ends the step that began at the last lap (or the start).
    void Lap(const std::string& step) {
        const auto now = std::chrono::steady_clock::now();
        steps_[step].Add(std::chrono::duration<double>(now - lapStart_).count());
        lapStart_ = now;
    }
    // Ends the keystroke and hands its wall time to the iteration.
    void Stop(benchmark::State& state) {
        const double cpu = ThreadCpuSeconds() - cpuStart_;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
        state.SetIterationTime(wall);
        wall_.Add(wall);
        cpu_.Add(cpu);
    }
    void Report(benchmark::State& state) const {
        wall_.Report(state, "");
        cpu_.Report(state, "cpu_");
        for (const auto& [step, times] : steps_)
            times.Report(state, step + "_");
    }

private:
    struct Times {
        double sum = 0, max = 0;
        std::int64_t count = 0;
        void Add(double seconds) {
            sum += seconds;
            max = std::max(max, seconds);
            ++count;
        }
        void Report(benchmark::State& state, const std::string& prefix) const {
            if (count == 0)
                return;
            state.counters[prefix + "mean_ms"] = sum / static_cast<double>(count) * 1e3;
            state.counters[prefix + "max_ms"] = max * 1e3;
        }
    };

    static double ThreadCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    std::chrono::steady_clock::time_point wallStart_, lapStart_;
    double cpuStart_ = 0;
    Times wall_, cpu_;
    std::map<std::string, Times> steps_;
};

}  // namespace tq::bench
