// Times the conversion of one pasted line into a formula
// (`CFormulaTree::SetFromText`: the patterns built from the catalogue, the
// conversion, the normalisation) by the length of the line and the number of
// input forms in the catalogue, and, for a line of 10,000 characters, the
// conversion with the formula's first layout, on the screen's text engine
// (Qt) and on fake metrics. The line mixes samples of every form, joined
// by plus signs, so that fewer forms leave more of it as plain text.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchCaret.h"
#include "catalogue/CNodeSymbols.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/tree/CFormulaTree.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"

namespace {

using namespace tq;

// A window with the catalogue whose input forms the conversion reads,
// measuring on `Metrics`.
template <typename Metrics = gfx::QtTextMetrics>
class PasteHost final : public FormulaHost {
public:
    CriticalSection& GetLock() override { return lock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return catalogue.get(); }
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

    NodeSymbolsRef catalogue;

private:
    CriticalSection lock_;
    SettingsRef settings_;
    BenchCaret caret_;
    Metrics metrics_;
};

struct Form {
    FormulaNodeType kind;
    std::u16string_view form;
    // A piece of the line the form matches; empty for the definitions,
    // which would take the whole line.
    std::u16string_view sample;
};

// Twenty forms; the two of the fraction are alternatives of one entry.
constexpr Form kForms[] = {
    {NODE_TYPE_PLUS, uR"("1"+"2")", u""},
    {NODE_TYPE_DIVISION, uR"("1"/"2")", u"g/h"},
    {NODE_TYPE_SQUARE_ROOT, uR"(sqrt("1"))", u"sqrt(x)"},
    {NODE_TYPE_MINUS, uR"("1"-"2")", u"c-d"},
    {NODE_TYPE_ASSIGNMENT, uR"("1":="2")", u""},
    {NODE_TYPE_MULTIPLICATION, uR"("1"*"2")", u"e*f"},
    {NODE_TYPE_NTH_ROOT, uR"(root("1","2"))", u"root(y,3)"},
    {NODE_TYPE_POWER_TO, uR"("1"^"2")", u"z^2"},
    {NODE_TYPE_SUM, uR"(sum("1","2","3","4"))", u"sum(i,1,n,i)"},
    {NODE_TYPE_LOG, uR"(log("1","2"))", u"log(2,v)"},
    {NODE_TYPE_SUBSCRIPT, uR"("1"_"2")", u"k_1"},
    {NODE_TYPE_PRODUCT, uR"(prod("1","2","3","4"))", u"prod(j,1,m,j)"},
    {NODE_TYPE_INTEGRAL, uR"(int("1","2","3","4"))", u"int(0,1,t,t)"},
    {NODE_TYPE_DIFFERENCIAL, uR"(diff("1","2"))", u"diff(u,u)"},
    {NODE_TYPE_COMMA, uR"("1","2")", u"(p,q)"},
    {NODE_TYPE_FACTORIAL, uR"("1"!)", u"r!"},
    {NODE_TYPE_MEASURE, uR"("1"~"2")", u""},
    {NODE_TYPE_MODULUS, uR"(abs("1"))", u"abs(w)"},
    {NODE_TYPE_TEXT_STRING, uR"(text("1"))", u"text(s)"},
    {NODE_TYPE_DIVISION, uR"("1":"2")", u"a:b"},
};

// The samples of all forms in turn, joined by plus signs, to that length.
std::u16string LineOf(std::size_t length) {
    std::u16string line;
    while (line.size() < length)
        for (const Form& form : kForms)
            if (!form.sample.empty()) {
                line += form.sample;
                line += u'+';
            }
    line.resize(length);
    return line;
}

// Gives the first `count` forms to their entries, joining alternatives.
void SetForms(CNodeSymbols& catalogue, std::size_t count) {
    std::map<FormulaNodeType, std::u16string> forms;
    for (std::size_t i = 0; i < count && i < std::size(kForms); ++i) {
        std::u16string& form = forms[kForms[i].kind];
        form += (form.empty() ? u"" : u"\r\n") + std::u16string(kForms[i].form);
    }
    for (const NodeSymbol& symbol : catalogue.Symbols())
        if (NodeSymbol* entry = catalogue.FindByKind(symbol.Kind()))
            entry->SetInputForm(u"");
    for (const auto& [kind, form] : forms)
        catalogue.FindByKind(kind)->SetInputForm(form);
}

void BM_SetFromText(benchmark::State& state) {
    PasteHost<> host;
    CFormulaTree tree(&host, false);
    SetForms(*host.catalogue, static_cast<std::size_t>(state.range(1)));
    const std::u16string line = LineOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        if (tree.SetFromText(line) != 0) {
            state.SkipWithError("the line was refused");
            break;
        }
    }
    std::int32_t nodes = 0;
    std::vector<const CFormulaNode*> pending{tree.GetRoot()};
    while (!pending.empty()) {
        const CFormulaNode* node = pending.back();
        pending.pop_back();
        ++nodes;
        for (const auto& row : node->GetRows())
            for (std::int32_t i = 0; i < row->GetCount(); ++i)
                pending.push_back(row->GetAt(i));
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_SetFromText)
    ->ArgsProduct({{1250, 2500, 5000, 10000, 20000}, {5, 10, 20}})
    ->Unit(benchmark::kMillisecond);

// A pasted line of 10,000 characters with all 20 forms: the conversion and
// the layout that shows it.
template <typename Metrics>
void BM_PasteAndLayOut(benchmark::State& state) {
    PasteHost<Metrics> host;
    CFormulaTree tree(&host, false);
    SetForms(*host.catalogue, std::size(kForms));
    const std::u16string line = LineOf(10000);
    for (auto _ : state) {
        if (tree.SetFromText(line) != 0) {
            state.SkipWithError("the line was refused");
            break;
        }
        tree.Relayout(RelayoutReason::Layout);
    }
}
BENCHMARK(BM_PasteAndLayOut<gfx::QtTextMetrics>)
    ->Name("BM_PasteAndLayOut10000Characters/Qt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteAndLayOut<gfx::FakeTextMetrics>)
    ->Name("BM_PasteAndLayOut10000Characters/Fake")
    ->Unit(benchmark::kMillisecond);

}  // namespace
