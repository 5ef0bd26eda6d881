// Times the side bars: a scan of a tasks folder of 1,000 documents in 50
// sub-folders, and a values document of 100 definitions chosen in the
// user-symbols bar of a real frame until its names are listed (its load
// into the formula window included: the frame's New before each choice
// forgets the last read).

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "ShellBench.h"
#include "bar_listing/TaskCatalogue.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowDocument.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/TextMetrics.h"
#include "shell/CMainFrame.h"
#include "shell/FrameParts.h"
#include "text/StringHelpers.h"

namespace {

using namespace tq;
namespace fs = std::filesystem;

using bench::NoTray;

// Both benchmarks put their input on disk before their timed loops, under this one scratch root:
// `tasks` for the scan and `values` for the definitions. The scan benchmark fills its folders with
// empty files and times the listing alone. The other writes its document through a formula window
// of its own, then points the settings at that folder and builds a frame whose bar has to find and
// read the file. Each publishes the size of its last result as a counter, so a run that found
// nothing shows in the output.
fs::path Folder() {
    return bench::ShellScratch() / "bars";
}

void BM_ScanTasksOf1000Documents(benchmark::State& state) {
    const fs::path tasks = Folder() / "tasks";
    // Ten sections go to each category: sub 23 becomes Category2/Section23, so there are 5
    // categories.
    for (int sub = 0; sub < 50; ++sub) {
        const fs::path folder =
            tasks / ("Category" + std::to_string(sub / 10)) / ("Section" + std::to_string(sub));
        fs::create_directories(folder);
        // Twenty files make ten task names, each in two forms: file 6 gives Task3.tqx and file 7
        // Task3.fast.tqx. The names are fixed, so a repeated call of this function writes the same
        // 1,000 files again.
        for (int file = 0; file < 20; ++file)
            std::ofstream(folder /
                          ("Task" + std::to_string(file / 2) + (file % 2 ? ".fast" : "") + ".tqx"));
    }
    std::size_t categories = 0;
    for (auto _ : state)
        categories = ScanTasks({tasks}, u"Default").size();
    state.counters["categories"] = static_cast<double>(categories);
}
BENCHMARK(BM_ScanTasksOf1000Documents)->Unit(benchmark::kMillisecond);

// A document of 100 variable definitions "v<i> := <i>".
void WriteValues(const fs::path& file) {
    fs::create_directories(file.parent_path());
    gfx::FakeTextMetrics metrics;
    RecordingMessageTarget messages;
    FormulaWindowState writer(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
    for (int i = 0; i < 100; ++i) {
        auto tree = std::make_unique<CFormulaTree>(&writer, false);
        CFormulaNode* root = tree->CreateRoot(NODE_TYPE_ROOT);
        NodeRow& row = *root->GetRows().GetAt(0);
        // Whatever the new row holds is removed first, so that the assignment is its only element.
        row.DeleteAll();
        auto node = tree->CreateNode(root, NODE_TYPE_ASSIGNMENT, 0);
        const std::u16string texts[] = {u"v" + Utf8ToUtf16(std::to_string(i)),
                                        Utf8ToUtf16(std::to_string(i))};
        // Row 0 takes the name and row 1 the value: for i = 7, "v7" and "7".
        for (std::int32_t r = 0; r < 2; ++r) {
            NodeRow& part = *node->GetRows().GetAt(r);
            part.DeleteAll();
            auto leaf =
                tree->CreateNode(node.get(), NODE_TYPE_EDIT_STRING, node->GetChildSizeLevel(r));
            leaf->SetText(texts[r]);
            part.Append(std::move(leaf));
        }
        // The node must be filled before this move, which leaves `node` empty.
        row.Append(std::move(node));
        writer.AppendFormula(std::move(tree));
    }
    WindowDocument document(writer);
    std::u16string path = file.u16string();
    if (!document.SaveDocument(path))
        throw std::runtime_error("the values document was not saved");
}

void Choose(BarComboBox& box) {
    box.SetCurSel(1);
    // A choice made by code must announce itself, since Qt sends `activated` for the user's
    // choices. The argument is 0 although entry 1 is selected, so a slot cannot take the row from
    // it.
    emit box.activated(0);
}

void BM_ChooseValuesDocumentOf100(benchmark::State& state) {
    const fs::path values = Folder() / "values";
    WriteValues(values / "Bench" / "hundred.tqx");
    SettingsRef settings;
    // Set before the frame is built, so that the folder is in place when the bar first needs it.
    settings->ValuesFolder = values.u16string();
    auto frame = std::make_unique<CMainFrame>(std::make_unique<NoTray>());
    frame->OpenStartupDocument(u"");
    CUserSymbolsDialogBar& bar = *frame->GetBars().symbols;
    std::size_t listed = 0;
    for (auto _ : state) {
        // New and the category choice stay untimed; the clock covers the file choice and the
        // reading of the listed names.
        state.PauseTiming();
        frame->OnDocNew();
        Choose(bar.CategoryBox());
        state.ResumeTiming();
        Choose(bar.FileBox());
        listed = bar.GetSymbols().size();
    }
    state.counters["listed"] = static_cast<double>(listed);
    // Tests the last pass only, as `listed` is overwritten in each one.
    if (listed != 100)
        state.SkipWithError("the document's names were not listed");
}
BENCHMARK(BM_ChooseValuesDocumentOf100)->Unit(benchmark::kMillisecond);

}  // namespace
