// Builds a document from lines of formula text, one definition a line, as a
// user types it: a unit definition "name ~ value" (with a category:
// "unit(name, Category) ~ value"), an assignment "name := value" or, in a
// task, an equation "expression=", in the engine's linear syntax. Each line goes
// through the formula model's text conversion and the document writer, so
// the result is what the program itself would save. A line that is empty or
// starts with '#' is skipped; '#' after a definition starts a note for the
// reference check, which is not part of the formula.
//
// Run at build time:
//   make_document <folder of TarquilENG.rcc> <scratch folder> <lines.txt> <out.tqx>
// or, for a long generated document (the benchmarks' and tests' mix):
//   make_document <folder of TarquilENG.rcc> <scratch folder> --long=SEED,COUNT <out.tqx>
// The scratch folder stands for the user's home, so that no real profile or
// autostart entry is read or written. A line that does not become one
// definition fails the run with its file and line number; nothing is written.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LongDocument.h"
#include "catalogue/CNodeSymbols.h"
#include "engine/CalcServiceRef.h"
#include "engine/FormulaWindow.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/tree/CFormulaTree.h"
#include "platform/ApplicationServices.h"
#include "platform/AtomicFile.h"
#include "platform/CriticalSection.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"
#include "text/StringHelpers.h"

namespace {

using namespace tq;

// The input forms the lines are written in; every other entry keeps none.
struct LineForm {
    FormulaNodeType kind;
    std::u16string_view form;
};
constexpr LineForm kLineForms[] = {
    {NODE_TYPE_ASSIGNMENT, uR"("1":="2")"},
    {NODE_TYPE_MEASURE, uR"("1"~"2")"},
    // A unit filed under a category: unit(km, Travel) ~ 1000*m.
    {NODE_TYPE_SUBSCRIPT, uR"(unit("1","2"))"},
    // A task's question: "speed*time=".
    {NODE_TYPE_EQUATION, uR"("1"=)"},
};

// A caret controller nothing looks at.
class NoCaret final : public FormulaCaret {
public:
    explicit NoCaret(FormulaHost* window) : window_(window) {}
    void AddReference() override {}
    void Release() override {}
    FormulaHost* GetWindow() const override { return window_; }
    void UpdateSelection() override {}
    void UpdateRememberedX() override {}

private:
    FormulaHost* window_;
};

// The window the formulas belong to while they are made: no screen, an
// engine without a worker (nothing is calculated), fake text metrics.
class ToolWindow final : public FormulaHost, public FormulaWindow {
public:
    ToolWindow() { engine_ = CalcServiceRef(registration_.Ref(), CalcServiceRef::Worker::kNone); }
    ~ToolWindow() override { engine_.reset(); }
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    CriticalSection& GetLock() override { return lock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return catalogue_.get(); }
    FormulaCaret* AcquireCaret() override { return &caret_; }
    std::int32_t NewFormulaKey(bool) override { return nextKey_++; }
    NodeTree* FindFormula(std::int32_t) override { return nullptr; }
    bool GetFormulaIndex(std::int32_t, std::int32_t&) override { return false; }
    FormulaWindowRef GetEngineWindow() override { return registration_.Ref(); }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    bool ReplaceNodes(CFormulaNode*, std::unique_ptr<CFormulaNode>, const CaretSnapshot&,
                      bool) override {
        return false;
    }
    const gfx::TextMetrics& GetTextMetrics() override { return metrics_; }
    gfx::Argb GetHighlightColour() override { return 0xFF3399FF; }
    gfx::Argb GetHighlightTextColour() override { return 0xFFFFFFFF; }

private:
    CriticalSection lock_;
    SettingsRef settings_;
    NodeSymbolsRef catalogue_;
    NoCaret caret_{this};
    std::int32_t nextKey_ = 2;
    gfx::FakeTextMetrics metrics_;
    RecordingMessageTarget messages_;
    CalcServiceRef engine_;
    // Last, so that it closes before anything the engine's calls use goes.
    FormulaWindowRegistration registration_{*this, messages_.Handle()};
};

// The formula text of a line: without its note and surrounding blanks.
std::string FormulaPart(const std::string& line) {
    std::string text = line.substr(0, line.find('#'));
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Whether the converted formula is one definition with a name and a value,
// or one equation with a left side.
bool IsOneDefinition(const CFormulaTree& formula) {
    const NodeRow& row = *formula.GetRoot()->GetRows().GetAt(0);
    if (row.GetCount() != 1)
        return false;
    const CFormulaNode& node = *row.GetAt(0);
    const bool equation = node.GetType() == NODE_TYPE_EQUATION;
    if (node.GetType() != NODE_TYPE_ASSIGNMENT && node.GetType() != NODE_TYPE_MEASURE && !equation)
        return false;
    for (std::int32_t i = 0; i < (equation ? 1 : 2); ++i) {
        const NodeRow& part = *node.GetRows().GetAt(i);
        if (part.GetCount() == 0 || (part.GetCount() == 1 && part.GetAt(0)->IsEmptyPlaceholder()))
            return false;
    }
    return true;
}

int Fail(const std::string& where, const char* why) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), why);
    return 1;
}

// A line to convert and where it came from, for the failure's message.
struct SourceLine {
    std::string where;
    std::string text;
};

int Make(const std::vector<SourceLine>& lines, const std::string& source,
         const std::filesystem::path& out) {
    ToolWindow window;
    CNodeSymbols& catalogue = *window.GetCatalogue();
    for (const LineForm& form : kLineForms) {
        NodeSymbol* entry = catalogue.FindByKind(form.kind);
        if (entry == nullptr)
            return Fail(source, "the catalogue lacks a definition kind");
        entry->SetInputForm(form.form);
    }

    std::vector<std::unique_ptr<CFormulaTree>> formulas;
    for (const auto& [where, text] : lines) {
        auto formula = std::make_unique<CFormulaTree>(&window, false);
        formula->CreateRoot(NODE_TYPE_ROOT);
        formula->BuildPatternGroups();
        if (formula->SetFromText(Utf8ToUtf16(text)) != 0)
            return Fail(where, "the text does not convert");
        if (!IsOneDefinition(*formula))
            return Fail(where, "the text is not one definition or equation");
        formulas.push_back(std::move(formula));
    }
    if (formulas.empty())
        return Fail(source, "holds no definition");

    std::vector<const CFormulaTree*> written;
    for (const auto& formula : formulas)
        written.push_back(formula.get());
    std::error_code error;
    std::filesystem::create_directories(out.parent_path(), error);
    if (WriteFileAtomically(out, WriteDocument(written)))
        return Fail(out.string(), "cannot be written");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: make_document <resource folder> <scratch folder> "
                     "<lines.txt | --long=SEED,COUNT> <out.tqx>\n");
        return 2;
    }
    const std::filesystem::path scratch = std::filesystem::absolute(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(scratch, error);
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    if (!tq::StartApplicationServices(argv[1], scratch / "Tarquil.ini")) {
        std::fprintf(stderr, "%s: no resource library\n", argv[1]);
        return 1;
    }
    std::vector<SourceLine> lines;
    const std::string source = argv[3];
    unsigned seed = 0;
    int count = 0;
    if (std::sscanf(argv[3], "--long=%u,%d", &seed, &count) == 2 && count > 0) {
        std::int32_t number = 0;
        for (std::string& text : tq::tools::LongDocumentLines(seed, count))
            lines.push_back({source + " line " + std::to_string(++number), std::move(text)});
    } else {
        std::ifstream in(source);
        if (!in)
            return Fail(source, "cannot be read");
        std::string line;
        for (std::int32_t number = 1; std::getline(in, line); ++number)
            if (std::string text = FormulaPart(line); !text.empty())
                lines.push_back({source + ":" + std::to_string(number), std::move(text)});
    }
    return Make(lines, source, argv[4]);
}
