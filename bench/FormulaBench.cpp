// Times the formula model's hot paths: cloning a formula for an edit (and
// dropping the copy), laying out a formula on the screen's text engine,
// repainting an unchanged formula from its cached picture, a typed character
// from the typing operation through the swap and the relayout to the engine
// text, the matching of a row of brackets, the engine text of a formula, and
// the relayout of a formula mixing every two-dimensional structure.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "BenchCaret.h"
#include "BenchEnvironment.h"
#include "engine/CalcServiceRef.h"
#include "engine/ParserString.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/nodes/kinds/CSymbolFormulaNode.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/commands/CCommandHistory.h"
#include "platform/ArgbImage.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/QtBackend.h"
#include "settings/CSettings.h"

namespace {

using namespace tq;

// Builds formulas in memory on small stand-alone hosts and times single operations on them; setup
// stays outside the state loop, so the loop body is what gets measured. Formulas that are only
// cloned, laid out or painted use a host that finds no formula and refuses edits, while the others
// use one that finds its formula by key and hands edits to a command history. Row builders fill
// the root's first row, and the engine text is read back from that row. A tree keeps working
// through its host, so the host is declared first and outlives it. The application object and the
// bench environment must exist before a benchmark runs.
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
    // Refuses the edit: the new node belongs to the unnamed parameter and is destroyed with it.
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
    BenchCaret caret_;
    gfx::QtTextMetrics metrics_;
};

// A window of one formula whose edits run through the window's command
// history.
class TypingHost final : public FormulaHost {
public:
    // The caret is linked back in the body, once all members, the history included, are built.
    TypingHost() : engine_(FormulaWindowRef{}) { caret.window = this; }

    CriticalSection& GetLock() override { return lock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return nullptr; }
    FormulaCaret* AcquireCaret() override { return &caret; }
    // The key is constant, so two formulas on one host could not be told apart; each benchmark
    // keeps to one.
    std::int32_t NewFormulaKey(bool) override { return 2; }
    // Null until a benchmark has set `formula`, and null for a key other than that formula's.
    NodeTree* FindFormula(std::int32_t key) override {
        return formula && formula->GetKey() == key ? formula : nullptr;
    }
    bool GetFormulaIndex(std::int32_t, std::int32_t& position) override {
        position = 0;
        return true;
    }
    FormulaWindowRef GetEngineWindow() override { return {}; }
    // Ownership of the new node passes on to the history, whose answer is returned unchanged.
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool endGroup) override {
        return history_.ReplaceNodes(oldParent, std::move(newParent), snapshot, endGroup);
    }
    const gfx::TextMetrics& GetTextMetrics() override { return metrics_; }
    gfx::Argb GetHighlightColour() override { return 0xFF0078D7; }
    gfx::Argb GetHighlightTextColour() override { return 0xFFFFFFFF; }

    BenchCaret caret;
    // Borrowed: the benchmark owns the tree and sets this before laying out or editing.
    CFormulaTree* formula = nullptr;

private:
    CriticalSection lock_;
    SettingsRef settings_;
    CalcServiceRef engine_;
    gfx::QtTextMetrics metrics_;
    // Initialised from `caret`, so it has to stay declared after it.
    CCommandHistory history_{caret};
};

// A row of `count` elements: names, numbers, operators and bracket pairs.
void FillRow(CFormulaTree& tree, int count) {
    CFormulaNode* root = tree.GetRoot();
    // Eight elements repeat, with the text picked by i % 4: positions 1, 3 and 6 take "12", "y7"
    // and "ab", so one round reads (12 + y7) · ab −.
    const FormulaNodeType pattern[] = {NODE_TYPE_OPEN_BRACE,  NODE_TYPE_EDIT_STRING,
                                       NODE_TYPE_PLUS,        NODE_TYPE_EDIT_STRING,
                                       NODE_TYPE_CLOSE_BRACE, NODE_TYPE_MULTIPLICATION,
                                       NODE_TYPE_EDIT_STRING, NODE_TYPE_MINUS};
    const char16_t* texts[] = {u"x", u"12", u"ab", u"y7"};
    for (int i = 0; i < count; ++i) {
        const FormulaNodeType type = pattern[i % 8];
        auto node = tree.CreateNode(root, type, 0);
        if (type == NODE_TYPE_EDIT_STRING)
            node->SetText(texts[i % 4]);
        root->GetRows().GetAt(0)->Append(std::move(node));
    }
}

std::u16string EngineText(const CFormulaTree& tree) {
    ParserString out;
    const NodeRow& row = *tree.GetRoot()->GetRows().GetAt(0);
    // The index goes in by address as well, so the call can move it past siblings it has already
    // written; the loop then resumes after them.
    for (std::int32_t i = 0; i < row.GetCount(); ++i)
        AppendEngineText(*row.GetAt(i), &out, &i);
    return out.GetText();
}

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
    // 999 leaves and the root make up the 1000 nodes.
    auto tree = Formula(host, 999);
    // The returned copy is a temporary that dies at the end of this statement, which puts its
    // destruction inside the measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->Clone());
}
BENCHMARK(BM_CloneAndDrop1000Nodes)->Unit(benchmark::kMicrosecond);

void BM_Relayout100Leaves(benchmark::State& state) {
    BenchHost host;
    auto tree = Formula(host, 100);
    for (auto _ : state)
        tree->Relayout(RelayoutReason::Layout);
}
BENCHMARK(BM_Relayout100Leaves)->Unit(benchmark::kMicrosecond);

void BM_RepaintFromCache(benchmark::State& state) {
    BenchHost host;
    auto tree = Formula(host, 100);
    tree->Relayout(RelayoutReason::Layout);
    // The pixel buffer must hold width times height entries, here 1200 * 100.
    ArgbImage target{1200, 100, std::vector<std::uint32_t>(1200 * 100)};
    gfx::ImageGraphics screen(target);
    // The first paint builds the picture outside the loop, leaving only repeats to be timed.
    tree->Paint(screen, Rgb(255, 255, 255));
    for (auto _ : state)
        tree->Paint(screen, Rgb(255, 255, 255));
}
BENCHMARK(BM_RepaintFromCache)->Unit(benchmark::kMicrosecond);

void BM_TypedCharacterIn100LeavesAndBrackets(benchmark::State& state) {
    TypingHost host;
    CFormulaTree tree(&host, false);
    host.formula = &tree;
    tree.CreateRoot(NODE_TYPE_ROOT);
    // 99 elements are twelve full rounds of eight plus "(", "12" and "+", so the last bracket
    // stays open and the text appended next is the 100th element.
    FillRow(tree, 99);
    auto last = tree.CreateNode(tree.GetRoot(), NODE_TYPE_EDIT_STRING, 0);
    last->SetText(u"z");
    // Read before the move empties `last`. The id is kept instead of a pointer because edits swap
    // in cloned nodes, after which an old pointer may no longer be valid.
    const std::int32_t typedInto = last->GetNodeId();
    tree.GetRoot()->GetRows().GetAt(0)->Append(std::move(last));
    CaretSnapshot start;
    start.SetToFormulaStart(&tree);
    tree.RelayoutToSnapshot(start, RelayoutReason::Layout);
    // Puts the caret behind the last character. The stop is looked up in the caret's stop list for
    // the current nodes, so this has to follow a relayout.
    auto placeAtEnd = [&] {
        CFormulaNode* node = tree.FindNode(typedInto);
        host.caret.SetCurrentStop(host.caret.GetStopList(tree.GetKey())
                                      .FindStop(node, CARET_IN_TEXT, node->GetTextLength()));
    };
    placeAtEnd();
    std::size_t length = 0;
    for (auto _ : state) {
        CFormulaNode* newNode = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        // The operation returns the edited copy and fills in the parent it replaces and the caret
        // snapshot; the swap below needs all three. The caret is not placed by hand between
        // keystrokes.
        auto clone = InsertEditStringText(&host.caret, &newNode, &oldParent, &snapshot, u'q');
        tree.ReplaceNodes(oldParent, std::move(clone), snapshot, true);
        length = EngineText(tree).size();
        benchmark::DoNotOptimize(length);
        // Keeps the text short so that rounds stay comparable: "z" grows by one character a round,
        // reaches nine after eight rounds, and is then set back to one.
        if (tree.FindNode(typedInto)->GetTextLength() > 8) {
            state.PauseTiming();
            tree.FindNode(typedInto)->SetText(u"z");
            // The relayout comes before the caret is placed, since the text has just changed under
            // the old stops.
            tree.RelayoutToSnapshot(start, RelayoutReason::Layout);
            placeAtEnd();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TypedCharacterIn100LeavesAndBrackets)->Unit(benchmark::kMicrosecond);

void BM_Normalize1000FlatBrackets(benchmark::State& state) {
    TypingHost host;
    CFormulaTree tree(&host, false);
    host.formula = &tree;
    tree.CreateRoot(NODE_TYPE_ROOT);
    // 1000 elements are 125 full rounds, hence 125 bracket pairs side by side with none nested.
    FillRow(tree, 1000);
    // The same row is used throughout, so rounds after the first work on a row already normalized.
    for (auto _ : state)
        Normalize(*tree.GetRoot());
}
BENCHMARK(BM_Normalize1000FlatBrackets)->Unit(benchmark::kMicrosecond);

void BM_EngineTextOf1000Nodes(benchmark::State& state) {
    TypingHost host;
    CFormulaTree tree(&host, false);
    host.formula = &tree;
    tree.CreateRoot(NODE_TYPE_ROOT);
    FillRow(tree, 999);
    // Done once before the loop, so that matching brackets does not count towards the engine text.
    Normalize(*tree.GetRoot());
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineText(tree));
}
BENCHMARK(BM_EngineTextOf1000Nodes)->Unit(benchmark::kMicrosecond);

// Appends a node of the type with one text per row (a logarithm: the base,
// then the argument).
void AddStructure(CFormulaTree& tree, NodeRow& row, FormulaNodeType type,
                  std::initializer_list<std::u16string_view> texts) {
    auto node = tree.CreateNode(row.GetOwner(), type, 0);
    // The logarithm needs its default parts before texts can go into its rows.
    if (type == NODE_TYPE_LOG)
        node->AddDefaultParts();
    // Counts the rows: text k goes into row k, so a caller must not pass more texts than the type
    // has rows.
    std::int32_t r = 0;
    for (std::u16string_view text : texts) {
        auto leaf = tree.CreateNode(node.get(), NODE_TYPE_EDIT_STRING, node->GetChildSizeLevel(r));
        leaf->SetText(text);
        // The row number advances only here, after the size level above was read for the same row.
        node->InsertIntoRow(r++, std::move(leaf));
    }
    row.Append(std::move(node));
}

// About 100 nodes: fractions, powers, subscripts, both roots, factorials,
// moduli, logarithms and systems side by side, joined by plus signs.
void FillMixed(CFormulaTree& tree) {
    NodeRow& row = *tree.GetRoot()->GetRows().GetAt(0);
    // One round adds nine structures holding 14 texts, and a plus sign: 24 nodes. Four rounds and
    // the root give 97, apart from whatever default parts or layout add.
    for (int group = 0; group < 4; ++group) {
        AddStructure(tree, row, NODE_TYPE_DIVISION, {u"x", u"y"});
        AddStructure(tree, row, NODE_TYPE_POWER_TO, {u"a", u"2"});
        AddStructure(tree, row, NODE_TYPE_SUBSCRIPT, {u"b", u"i"});
        AddStructure(tree, row, NODE_TYPE_SQUARE_ROOT, {u"z"});
        AddStructure(tree, row, NODE_TYPE_NTH_ROOT, {u"3", u"w"});
        AddStructure(tree, row, NODE_TYPE_FACTORIAL, {u"n"});
        AddStructure(tree, row, NODE_TYPE_MODULUS, {u"m"});
        AddStructure(tree, row, NODE_TYPE_LOG, {u"2", u"v"});
        AddStructure(tree, row, NODE_TYPE_UNIFICATION, {u"p"});
        row.Append(tree.CreateNode(row.GetOwner(), NODE_TYPE_PLUS, 0));
    }
}

// Walks the whole subtree and files each rectangle under its node's id, so two layouts are
// compared node by node. The map is not cleared first.
void Rectangles(const CFormulaNode& node, std::map<std::int32_t, LayoutBox>& out) {
    out[node.GetNodeId()] = node.GetSubtreeRect();
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            Rectangles(*row->GetAt(i), out);
}

void BM_Relayout100MixedStructures(benchmark::State& state) {
    TypingHost host;
    CFormulaTree tree(&host, false);
    host.formula = &tree;
    tree.CreateRoot(NODE_TYPE_ROOT);
    FillMixed(tree);
    tree.Relayout(RelayoutReason::Layout);
    std::map<std::int32_t, LayoutBox> first, second;
    Rectangles(*tree.GetRoot(), first);
    tree.Relayout(RelayoutReason::Layout);
    Rectangles(*tree.GetRoot(), second);
    // Layout has to be repeatable: a moved rectangle, or a node that appeared or vanished, makes
    // the maps differ. The benchmark then reports an error and leaves before timing starts.
    if (first != second) {
        state.SkipWithError("a second relayout moved a rectangle");
        return;
    }
    // The map has one entry per node id, so its size serves as the node count.
    state.counters["nodes"] = static_cast<double>(first.size());
    for (auto _ : state)
        tree.Relayout(RelayoutReason::Layout);
}
BENCHMARK(BM_Relayout100MixedStructures)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform plugin when constructed. A
    // value already set is kept; an empty one counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes `argc` by reference and removes the options Qt recognises, so the benchmark library
    // parses what is left.
    QGuiApplication application(argc, argv);
    // Options of their own, never the user's, and the texts the engine's
    // built-ins and the brackets read.
    bench::InstallBenchEnvironment();
    benchmark::Initialize(&argc, argv);
    // Runs what the BENCHMARK lines registered during static initialisation, subject to the
    // command line's filter.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
