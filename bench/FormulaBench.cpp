// Times the formula model's three hot paths: cloning a formula for an edit
// (and dropping the copy), laying out a formula on the screen's text engine,
// and repainting an unchanged formula from its cached picture.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <vector>

#include "formula/nodes/CSymbolFormulaNode.h"
#include "formula/nodes/FormulaCaret.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/tree/CFormulaTree.h"
#include "platform/ArgbImage.h"
#include "platform/CriticalSection.h"
#include "platform/Profile.h"
#include "platform/gfx/QtBackend.h"
#include "settings/CSettings.h"

namespace {

using namespace tq;

// A caret that keeps the stops and stands nowhere.
class IdleCaret final : public FormulaCaret {
public:
    void AddReference() override {}
    void Release() override {}
    FormulaHost* GetWindow() const override { return nullptr; }
    CaretStop* GetCurrentStop() const override { return nullptr; }
    void SetCurrentStop(CaretStop*) override {}
    NodeTree* GetCurrentTree() const override { return nullptr; }
    std::int32_t GetSelectedCount() const override { return 0; }
    void ClearSelectedCount() override {}
    std::int32_t GetSelectionFirst() const override { return -1; }
    std::int32_t GetSelectionLast() const override { return -1; }
    std::int32_t GetTextSelectionCount() const override { return 0; }
    std::int32_t GetTextSelectionStart() const override { return -1; }
    std::int32_t GetTextSelectionEnd() const override { return -1; }
    void UpdateSelection() override {}
    void UpdateRememberedX() override {}
    void TakeSnapshot(CaretSnapshot& snapshot) const override { snapshot.kind = CARET_NONE; }
    void RestoreSnapshot(CaretSnapshot&) override {}
    void PlaceAtNode(CFormulaNode*, bool, std::int32_t, std::int32_t, std::int32_t) override {}
};

class BenchHost final : public FormulaHost {
public:
    CriticalSection& GetLock() override { return lock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return nullptr; }
    FormulaCaret* AcquireCaret() override { return &caret_; }
    std::int32_t NewFormulaKey(bool) override { return 2; }
    NodeTree* FindFormula(std::int32_t) override { return nullptr; }
    bool GetFormulaIndex(std::int32_t, std::int32_t&) override { return false; }
    FormulaWindowRef GetEngineWindow() override { return {}; }
    bool ReplaceNodes(CFormulaNode*, std::unique_ptr<CFormulaNode>, const CaretSnapshot&,
                      bool) override {
        return false;
    }
    const gfx::TextMetrics& GetTextMetrics() override { return metrics_; }
    gfx::Argb GetHighlightColour() override { return 0xFF0078D7; }
    gfx::Argb GetHighlightTextColour() override { return 0xFFFFFFFF; }

private:
    CriticalSection lock_;
    SettingsRef settings_;
    IdleCaret caret_;
    gfx::QtTextMetrics metrics_;
};

// A formula of `count` row leaves of one or two characters each.
std::unique_ptr<CFormulaTree> Formula(BenchHost& host, int count) {
    auto tree = std::make_unique<CFormulaTree>(&host, false);
    CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
    const char16_t* texts[] = {u"x", u"+", u"12", u"y", u"-", u"ab"};
    for (int i = 0; i < count; ++i) {
        auto leaf = tree->CreateNode(root, NODE_TYPE_ROW, 0);
        leaf->SetText(texts[i % 6]);
        root->GetRows().GetAt(0)->Append(std::move(leaf));
    }
    return tree;
}

void BM_CloneAndDrop1000Nodes(benchmark::State& state) {
    BenchHost host;
    auto tree = Formula(host, 999);
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->Clone());
}
BENCHMARK(BM_CloneAndDrop1000Nodes)->Unit(benchmark::kMicrosecond);

void BM_Relayout100Leaves(benchmark::State& state) {
    BenchHost host;
    auto tree = Formula(host, 100);
    for (auto _ : state)
        tree->Relayout(false);
}
BENCHMARK(BM_Relayout100Leaves)->Unit(benchmark::kMicrosecond);

void BM_RepaintFromCache(benchmark::State& state) {
    BenchHost host;
    auto tree = Formula(host, 100);
    tree->Relayout(false);
    ArgbImage target{1200, 100, std::vector<std::uint32_t>(1200 * 100)};
    gfx::ImageGraphics screen(target);
    tree->Paint(screen, Rgb(255, 255, 255));
    for (auto _ : state)
        tree->Paint(screen, Rgb(255, 255, 255));
}
BENCHMARK(BM_RepaintFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The settings read and write an options file of their own, never the user's.
    QTemporaryDir profileDir;
    Profile::SelectApplicationProfile(std::filesystem::path(profileDir.path().toStdString()) /
                                      "Tarquil.ini");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
