// Times the relayout of an equation with four results (Real, Complex,
// Rational, Integer) of a left side with units (the Integer result fails:
// its type has none), on the Qt backend: once as
// after a stored result, when every display is built anew, and once as any
// other relayout, when the displays come from their caches.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchCaret.h"
#include "engine/CCalcEngine.h"
#include "engine/FormulaWindow.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/QtBackend.h"
#include "settings/CSettings.h"

namespace {

using namespace tq;

// A window of one formula whose engine runs no worker: the benchmark
// evaluates the queue itself, and the engine's messages are dropped.
class ResultHost final : public FormulaHost, public FormulaWindow, public MessageTarget {
public:
    ResultHost() : engine(CCalcEngine::AcquireWithoutWorker(registration_.Ref())) {
        caret_.window = this;
    }
    ~ResultHost() override { engine->Release(); }

    CriticalSection& GetLock() override { return lock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return nullptr; }
    FormulaCaret* AcquireCaret() override { return &caret_; }
    std::int32_t NewFormulaKey(bool) override { return 2; }
    NodeTree* FindFormula(std::int32_t key) override {
        return formula && formula->GetKey() == key ? formula : nullptr;
    }
    bool GetFormulaIndex(std::int32_t, std::int32_t& position) override {
        position = 0;
        return true;
    }
    FormulaWindowRef GetEngineWindow() override { return registration_.Ref(); }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    void Post(const WindowMessage&) override {}
    bool ReplaceNodes(CFormulaNode*, std::unique_ptr<CFormulaNode>, const CaretSnapshot&,
                      bool) override {
        return false;
    }
    const gfx::TextMetrics& GetTextMetrics() override { return metrics_; }
    gfx::Argb GetHighlightColour() override { return 0xFF0078D7; }
    gfx::Argb GetHighlightTextColour() override { return 0xFFFFFFFF; }

    CFormulaTree* formula = nullptr;

private:
    CriticalSection lock_;
    SettingsRef settings_;
    BenchCaret caret_;
    MessageTargetRegistration messages_{*this};
    FormulaWindowRegistration registration_{*this, messages_.Handle()};

public:
    CCalcEngine* engine;

private:
    gfx::QtTextMetrics metrics_;
};

// 3 * m / s = with Real, Complex, Rational and Integer results, calculated
// and stored.
void BuildCalculatedEquation(ResultHost& host, CFormulaTree& tree) {
    CFormulaNode* root = tree.CreateRoot(NODE_TYPE_ROOT);
    auto made = tree.CreateNode(root, NODE_TYPE_EQUATION, 0);
    auto& equation = static_cast<CEquationFormulaNode&>(*made);
    for (const char16_t* token : {u"3", u"*", u"m", u"/", u"s"}) {
        const std::u16string text(token);
        const bool times = text == u"*";
        auto element =
            tree.CreateNode(&equation, times ? NODE_TYPE_MULTIPLICATION : NODE_TYPE_EDIT_STRING, 0);
        if (!times)
            element->SetText(text);
        equation.GetLeftRow()->Append(std::move(element));
    }
    auto list = tree.CreateNode(&equation, NODE_TYPE_RESULTS_UNIFICATION, 0);
    for (std::int32_t type :
         {RESULT_TYPE_REAL, RESULT_TYPE_COMPLEX, RESULT_TYPE_RATIONAL, RESULT_TYPE_INTEGER})
        static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(type);
    equation.GetResultsRow()->Append(std::move(list));
    root->GetRows().GetAt(0)->Append(std::move(made));
    host.engine->AnnounceFormulas({tree.GetKey()});
    tree.Relayout(RelayoutReason::Calculate);
    while (host.engine->EvaluateFrontOfQueue()) {
    }
    tree.Relayout(RelayoutReason::StoredResult);
}

// Whether the Real and Complex results show values (not "~" nor an error).
bool ShowsValues(const CFormulaTree& tree) {
    const auto* equation =
        static_cast<const CEquationFormulaNode*>(tree.FindNodeOfType(NODE_TYPE_EQUATION));
    for (std::int32_t i = 0; i < 2; ++i) {
        const CNumberTypeFormulaNode* result = equation ? equation->GetResult(i) : nullptr;
        const CFormulaNode* holder = result ? result->GetValueHolder() : nullptr;
        const CFormulaNode* shown = holder ? holder->GetRows().GetAt(0)->GetAt(0) : nullptr;
        if (!shown || shown->GetType() == NODE_TYPE_STRING || shown->GetText() == u"~")
            return false;
    }
    return true;
}

void BM_RelayoutAfterStoredResults(benchmark::State& state) {
    ResultHost host;
    CFormulaTree tree(&host, false);
    host.formula = &tree;
    BuildCalculatedEquation(host, tree);
    if (!ShowsValues(tree)) {
        state.SkipWithError("the results show no values");
        return;
    }
    for (auto _ : state) {
        tree.Relayout(RelayoutReason::StoredResult);
    }
}
BENCHMARK(BM_RelayoutAfterStoredResults)->Unit(benchmark::kMicrosecond);

void BM_RelayoutFromCachedDisplays(benchmark::State& state) {
    ResultHost host;
    CFormulaTree tree(&host, false);
    host.formula = &tree;
    BuildCalculatedEquation(host, tree);
    if (!ShowsValues(tree)) {
        state.SkipWithError("the results show no values");
        return;
    }
    for (auto _ : state)
        tree.Relayout(RelayoutReason::Layout);
}
BENCHMARK(BM_RelayoutFromCachedDisplays)->Unit(benchmark::kMicrosecond);

}  // namespace
