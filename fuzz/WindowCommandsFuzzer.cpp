// The formula window's commands in any order on a document of three plain
// formulas: typing, deleting at the caret, new, deleted, replaced and pasted
// formulas, formula and element selections, caret moves, undo and redo.
// Nothing crashes; a command, undo or redo that answers false leaves every
// formula and key as it was; after every step the links and ids agree, the
// caret stands on a live stop and the document holds a formula.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FormulaInvariants.h"
#include "FormulaSession.h"
#include "FuzzInput.h"
#include "WindowEnvironment.h"
#include "WindowInvariants.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/OneTextFormula.h"
#include "platform/RecordingMessageTarget.h"

namespace {

using namespace tq;

constexpr int kMaxSteps = 40;
// A formula pasted into itself doubles, so forty pastes could ask for 2^40
// elements: once the document's dump is this long, pastes are skipped.
constexpr std::size_t kMaxPastingDocument = 1 << 12;

constexpr char16_t kTyped[] = {u'x', u'1', u'+', u'(', u')', u'/', u'^', u'=', u' ', u'a'};

enum class Step {
    Type,
    DeleteBack,
    DeleteForward,
    NewFormula,
    DeleteFormula,
    TypeOverFormulas,
    Paste,
    SelectFormulas,
    GrowSelection,
    Move,
    Undo,
    Redo,
    Count
};

bool Type(FormulaWindowState& window, char16_t character) {
    CFormulaNode* created = nullptr;
    CFormulaNode* oldParent = nullptr;
    CaretSnapshot snapshot;
    auto clone =
        InsertEditStringText(&window.GetCaret(), &created, &oldParent, &snapshot, character);
    auto* formula = dynamic_cast<CFormulaTree*>(window.GetCaret().GetCurrentTree());
    return clone && formula && formula->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
}

// A new formula of the window, outside the document, holding a copy of a
// document formula's nodes, as the clipboard's reader makes one.
std::unique_ptr<CFormulaTree> CopyOf(FormulaWindowState& window, std::int32_t index) {
    const CFormulaTree* source = window.GetFormula(index);
    if (!source)
        return nullptr;
    auto tree = std::make_unique<CFormulaTree>(&window, false);
    tree->SetRoot(source->GetRoot()->Clone(tree.get()));
    tree->SyncNodeIdCounter();
    return tree;
}

void SelectFormulas(FormulaWindowState& window, std::int32_t count) {
    CFormulaCaret& caret = window.GetCaret();
    const std::int32_t at = window.GetCurrentFormulaIndex();
    if (at < 0)
        return;
    // Only formulas that exist.
    if (count > 0 && at + count > window.GetFormulaCount())
        count = window.GetFormulaCount() - at;
    if (count < 0 && at + count + 1 < 0)
        count = -(at + 1);
    CaretSnapshot snapshot;
    caret.TakeSnapshot(snapshot);
    snapshot.selectedFormulas = count;
    caret.RestoreSnapshot(snapshot);
}

void CheckWindow(FormulaWindowState& window) {
    fuzz::Require(window.GetFormulaCount() >= 1, "the document holds a formula");
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i) {
        fuzz::CheckLinks(*window.GetFormula(i));
        fuzz::CheckSavedForm(*window.GetFormula(i));
    }
    const CFormulaCaret& caret = window.GetCaret();
    if (const CaretStop* stop = caret.GetCurrentStop()) {
        const std::int32_t key = stop->GetNode()->GetFormulaKey();
        const CaretStopList* stops = caret.FindStopList(key);
        fuzz::Require(stops && stops->IndexOf(stop) >= 0, "the caret stands on a live stop");
        fuzz::Require(window.DocumentIndexOf(key) >= 0, "the caret's formula is in the document");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WindowEnvironment& env = fuzz::Window();
    FormulaWindowState& window = env.window;
    CriticalSectionGuard guard(window.GetLock());
    window.GetHistory().Clear();
    window.ClearDocument();
    env.messages.Take();
    for (std::u16string_view text : {u"ab", u"c", u"de"})
        window.AppendFormula(test::OneTextFormula(&window, text));
    window.RelayoutFrom(0, RelayoutReason::Layout);
    window.GetCaret().PlaceAtNode(window.GetFormula(1)->GetRoot()->GetRows().GetAt(0)->GetAt(0),
                                  false, CARET_IN_TEXT, 1, 0);

    fuzz::Input in(data, size);
    for (int step = 0; step < kMaxSteps && !in.AtEnd(); ++step) {
        const std::uint8_t op = in.Byte();
        const std::uint8_t arg = in.Byte();
        CFormulaCaret& caret = window.GetCaret();
        CCommandHistory& history = window.GetHistory();
        if (!caret.GetCurrentStop())
            caret.PlaceAtNode(window.GetFormula(0)->GetRoot(), false, CARET_BEFORE, -1, 0);
        const std::string before = fuzz::DumpDocument(window);
        // Every formula keeps its saved form, so that a step that changes one
        // without dropping it shows in the check below.
        for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i)
            PrepareSavedForm(*window.GetFormula(i));
        bool done = true;
        switch (static_cast<Step>(op % static_cast<int>(Step::Count))) {
            case Step::Type:
                done = Type(window, kTyped[arg % std::size(kTyped)]);
                break;
            case Step::DeleteBack:
                done = history.DeleteNodes(true, true);
                break;
            case Step::DeleteForward:
                done = history.DeleteNodes(false, true);
                break;
            case Step::NewFormula:
                done = history.InsertFormula(true);
                break;
            case Step::DeleteFormula:
                done = history.DeleteFormula(true);
                break;
            case Step::TypeOverFormulas:
                done = history.DeleteTrees(false) && Type(window, u'z');
                break;
            case Step::Paste: {
                if (before.size() > kMaxPastingDocument)
                    break;
                const std::unique_ptr<CFormulaTree> first = CopyOf(window, arg % 4);
                const std::unique_ptr<CFormulaTree> second = CopyOf(window, arg / 4 % 4);
                std::vector<const CFormulaTree*> pasted{first.get()};
                if (arg & 0x80 && second)
                    pasted.push_back(second.get());
                done = first && history.InsertTrees(pasted, true);
                break;
            }
            case Step::SelectFormulas:
                SelectFormulas(window, arg % 7 - 3);
                break;
            case Step::GrowSelection:
                if (arg & 1)
                    caret.GrowSelectionForward();
                else
                    caret.GrowSelectionBackward();
                break;
            case Step::Move:
                for (int i = 0; i < 1 + arg % 8; ++i)
                    if (arg & 0x80)
                        caret.MoveNext();
                    else
                        caret.MovePrev();
                break;
            case Step::Undo:
                done = history.Undo();
                break;
            case Step::Redo:
                done = history.Redo();
                break;
            case Step::Count:
                break;
        }
        if (std::getenv("TQ_FUZZ_TRACE"))
            std::fprintf(stderr, "step %d (%d, %d) %s:\n%s", step,
                         op % static_cast<int>(Step::Count), arg, done ? "done" : "refused",
                         fuzz::DumpDocument(window).c_str());
        if (!done)
            fuzz::Require(fuzz::DumpDocument(window) == before, "a refusal changes nothing");
        CheckWindow(window);
    }
    window.GetHistory().Clear();
    return 0;
}
