// Times the formula model under load, each on the screen's text engine
// (Qt) and on fake metrics, so that the cost of measuring text shows apart
// from the cost of layout: `Clone` and the engine text of a formula of
// 1,000 nodes, the relayout of a document of 1,000 formulas, and typing 50
// characters into a formula of 100 nodes, each keystroke counting the
// edit, the swap, the relayout to the caret snapshot with calculation, the
// engine text and the repaint of the cached picture (mean and slowest
// keystroke reported). Formulas hold no equation and no results yet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchCaret.h"
#include "engine/CCalcEngine.h"
#include "engine/ParserString.h"
#include "formula/nodes/CaretSnapshot.h"
#include "formula/nodes/CaretStop.h"
#include "formula/nodes/FormulaCaret.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/TextTyping.h"
#include "formula/tree/CFormulaTree.h"
#include "platform/ArgbImage.h"
#include "platform/ColorRef.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"

namespace {

using namespace tq;

// A window measuring on `Metrics`, holding the engine (without its worker),
// whose replacement swaps the clone in, keeps hidden copies of both
// versions as the undo command does and lays the formula out at the
// snapshot with calculation, as automatic calculation does.
template <typename Metrics>
class LoadHost final : public FormulaHost {
public:
    LoadHost() : engine_(CCalcEngine::AcquireWithoutWorker(FormulaWindowRef{})) {
        caret.window = this;
    }
    ~LoadHost() override { engine_->Release(); }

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
    FormulaWindowRef GetEngineWindow() override { return {}; }
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool) override {
        CFormulaTree* formula = formulas.at(snapshot.formulaKey);
        CFormulaNode* live = formula->FindNode(oldParent->GetNodeId());
        keptNew_ = newParent->Clone(formula);
        keptNew_->SetVisible(0);
        if (live == formula->GetRoot()) {
            keptOld_ = live->Clone(formula);
            formula->SetRoot(std::move(newParent));
        } else {
            NodeRow* row = live->GetParent()->GetRows().FindRowOf(live);
            const std::int32_t index = row->IndexOf(live);
            keptOld_ = row->RemoveAt(index);
            row->InsertAt(std::move(newParent), index);
        }
        keptOld_->SetVisible(0);
        caret.current = nullptr;  // placed again from the snapshot, as the window does
        CaretSnapshot at = snapshot;
        formula->RelayoutToSnapshot(at, true);
        return true;
    }
    const gfx::TextMetrics& GetTextMetrics() override { return metrics_; }
    gfx::Argb GetHighlightColour() override { return 0xFF0078D7; }
    gfx::Argb GetHighlightTextColour() override { return 0xFFFFFFFF; }

    BenchCaret caret;
    std::map<std::int32_t, CFormulaTree*> formulas;

private:
    CriticalSection lock_;
    SettingsRef settings_;
    CCalcEngine* engine_;
    Metrics metrics_;
    std::int32_t nextKey_ = 2;
    std::unique_ptr<CFormulaNode> keptOld_;
    std::unique_ptr<CFormulaNode> keptNew_;
};

// A formula of the window, known to it by its key.
template <typename Metrics>
std::unique_ptr<CFormulaTree> NewFormula(LoadHost<Metrics>& host) {
    auto tree = std::make_unique<CFormulaTree>(&host, false);
    host.formulas[tree->GetKey()] = tree.get();
    tree->CreateRoot(NODE_TYPE_ROOT);
    return tree;
}

CFormulaNode* AddText(CFormulaTree& tree, CFormulaNode& owner, std::int32_t row,
                      std::u16string_view text) {
    auto leaf = tree.CreateNode(&owner, NODE_TYPE_EDIT_STRING, owner.GetChildSizeLevel(row));
    leaf->SetText(text);
    CFormulaNode* raw = leaf.get();
    owner.InsertIntoRow(row, std::move(leaf));
    return raw;
}

void AddSign(CFormulaTree& tree, NodeRow& row, FormulaNodeType type) {
    row.Append(tree.CreateNode(row.GetOwner(), type, 0));
}

// A structure of the type with one text per row, appended to the row.
void AddStructure(CFormulaTree& tree, NodeRow& row, FormulaNodeType type,
                  std::initializer_list<std::u16string_view> texts) {
    auto node = tree.CreateNode(row.GetOwner(), type, 0);
    std::int32_t r = 0;
    for (std::u16string_view text : texts)
        AddText(tree, *node, r++, text);
    row.Append(std::move(node));
}

// One group of a typical formula: (x1 + 2·y)/3 − √z + a² · b_i + n! of
// about 25 nodes once laid out.
void AddGroup(CFormulaTree& tree, NodeRow& row) {
    AddSign(tree, row, NODE_TYPE_OPEN_BRACE);
    AddText(tree, *row.GetOwner(), 0, u"x1");
    AddSign(tree, row, NODE_TYPE_PLUS);
    AddText(tree, *row.GetOwner(), 0, u"2");
    AddSign(tree, row, NODE_TYPE_MULTIPLICATION);
    AddText(tree, *row.GetOwner(), 0, u"y");
    AddSign(tree, row, NODE_TYPE_CLOSE_BRACE);
    AddSign(tree, row, NODE_TYPE_MULTIPLICATION);
    AddStructure(tree, row, NODE_TYPE_DIVISION, {u"1", u"3"});
    AddSign(tree, row, NODE_TYPE_MINUS);
    AddStructure(tree, row, NODE_TYPE_SQUARE_ROOT, {u"z"});
    AddSign(tree, row, NODE_TYPE_PLUS);
    AddStructure(tree, row, NODE_TYPE_POWER_TO, {u"a", u"2"});
    AddSign(tree, row, NODE_TYPE_MULTIPLICATION);
    AddStructure(tree, row, NODE_TYPE_SUBSCRIPT, {u"b", u"i"});
    AddSign(tree, row, NODE_TYPE_PLUS);
    AddStructure(tree, row, NODE_TYPE_FACTORIAL, {u"n"});
}

std::int32_t CountNodes(const CFormulaNode& node) {
    std::int32_t count = 1;
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            count += CountNodes(*row->GetAt(i));
    return count;
}

// Groups joined by plus signs until the laid-out formula holds at least
// `nodes` nodes.
void FillTo(CFormulaTree& tree, std::int32_t nodes) {
    NodeRow& row = *tree.GetRoot()->GetRows().GetAt(0);
    while (true) {
        if (row.GetCount() > 0)
            AddSign(tree, row, NODE_TYPE_PLUS);
        AddGroup(tree, row);
        tree.Relayout(false);
        if (CountNodes(*tree.GetRoot()) >= nodes)
            return;
    }
}

std::u16string EngineText(const CFormulaTree& tree) {
    ParserString out;
    const NodeRow& row = *tree.GetRoot()->GetRows().GetAt(0);
    for (std::int32_t i = 0; i < row.GetCount(); ++i)
        row.GetAt(i)->ToParserString(&out, &i);
    return out.GetText();
}

template <typename Metrics>
void BM_Clone1000Nodes(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = NewFormula(host);
    FillTo(*tree, 1000);
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->Clone());
}
BENCHMARK(BM_Clone1000Nodes<gfx::QtTextMetrics>)
    ->Name("BM_Clone1000Nodes/Qt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clone1000Nodes<gfx::FakeTextMetrics>)
    ->Name("BM_Clone1000Nodes/Fake")
    ->Unit(benchmark::kMicrosecond);

template <typename Metrics>
void BM_EngineText1000Nodes(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = NewFormula(host);
    FillTo(*tree, 1000);
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineText(*tree));
}
BENCHMARK(BM_EngineText1000Nodes<gfx::QtTextMetrics>)
    ->Name("BM_EngineText1000Nodes/Qt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineText1000Nodes<gfx::FakeTextMetrics>)
    ->Name("BM_EngineText1000Nodes/Fake")
    ->Unit(benchmark::kMicrosecond);

// A document of 1,000 formulas of one group each (about 25 nodes), without
// results; the version with an equation and results joins beside it.
template <typename Metrics>
void BM_RelayoutDocumentWithoutResults(benchmark::State& state) {
    LoadHost<Metrics> host;
    std::vector<std::unique_ptr<CFormulaTree>> document;
    for (int i = 0; i < 1000; ++i) {
        document.push_back(NewFormula(host));
        FillTo(*document.back(), 1);
    }
    for (auto _ : state)
        for (const auto& formula : document)
            formula->Relayout(false);
}
BENCHMARK(BM_RelayoutDocumentWithoutResults<gfx::QtTextMetrics>)
    ->Name("BM_Relayout1000Formulas/WithoutResults/Qt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutDocumentWithoutResults<gfx::FakeTextMetrics>)
    ->Name("BM_Relayout1000Formulas/WithoutResults/Fake")
    ->Unit(benchmark::kMillisecond);

// 50 characters typed at the end of a name in a formula of 100 nodes (no
// equation yet); each iteration is one keystroke, the formula set back
// after every 50 outside the timing.
template <typename Metrics>
void BM_Typing50CharactersWithoutEquation(benchmark::State& state) {
    LoadHost<Metrics> host;
    auto tree = NewFormula(host);
    FillTo(*tree, 100);
    // The name typed into: the last text of the formula.
    NodeRow& row = *tree->GetRoot()->GetRows().GetAt(0);
    AddSign(*tree, row, NODE_TYPE_PLUS);
    const std::int32_t typedInto = AddText(*tree, *tree->GetRoot(), 0, u"q")->GetNodeId();
    const std::unique_ptr<CFormulaNode> original = tree->GetRoot()->Clone(tree.get());
    CaretSnapshot start;
    start.SetToFormulaStart(tree.get());
    ArgbImage image{1600, 120, std::vector<std::uint32_t>(1600 * 120)};
    gfx::ImageGraphics screen(image);
    auto reset = [&] {
        tree->SetRoot(original->Clone(tree.get()));
        tree->RelayoutToSnapshot(start, true);
        tree->Paint(screen, Rgb(255, 255, 255));
        CFormulaNode* node = tree->FindNode(typedInto);
        host.caret.current = host.caret.GetStopList(tree->GetKey())
                                 .FindStop(node, CARET_IN_TEXT, node->GetTextLength());
    };
    reset();
    state.counters["nodes"] = CountNodes(*tree->GetRoot());
    double slowest = 0;
    int typed = 0;
    std::size_t length = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        CFormulaNode* newNode = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        auto clone = InsertEditStringText(&host.caret, &newNode, &oldParent, &snapshot,
                                          static_cast<char16_t>(u'a' + typed % 26));
        tree->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
        length += EngineText(*tree).size();
        tree->Paint(screen, Rgb(255, 255, 255));
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - began)
                                        .count());
        if (++typed == 50) {
            state.PauseTiming();
            typed = 0;
            reset();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(length);
    state.counters["max_ms"] = slowest;
}
BENCHMARK(BM_Typing50CharactersWithoutEquation<gfx::QtTextMetrics>)
    ->Name("BM_Typing50Characters/WithoutEquation/Qt")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Typing50CharactersWithoutEquation<gfx::FakeTextMetrics>)
    ->Name("BM_Typing50Characters/WithoutEquation/Fake")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
