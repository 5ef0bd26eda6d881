// Times a keystroke in a formula holding ten definitions: the typing
// operation, the swap, and the relayout that calculates, in which every
// definition withdraws and files itself again in the engine. The restyle the
// relayout asks of the formula windows is not handled here.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchCaret.h"
#include "engine/CCalcEngine.h"
#include "engine/FormulaWindow.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/commands/CCommandHistory.h"
#include "platform/CriticalSection.h"
#include "platform/gfx/QtBackend.h"
#include "settings/CSettings.h"

namespace {

using namespace tq;

// Builds one formula of ten definitions, each using the one before, and types the digit 7 again
// and again at the end of the last one. The host plays the formula's window, the engine's window
// and the message target at once, so edits reach a real engine and a real command history, while
// posted messages and restyle requests go nowhere. A keystroke makes a changed copy of part of the
// tree and swaps it in, so the edited node is looked up by its id and not kept by pointer. The
// host must know the tree before the first calculation.
class NoRestyle final : public FormulaWindowsMessenger {
public:
    LParam SendToFormulaWindows(WindowMessageId, WParam, LParam) override { return 0; }
};

// A window of one formula, known to the engine, that drops the engine's
// messages; its edits run through the window's command history (with
// automatic calculation on, each is calculated).
class DefinitionHost final : public FormulaHost, public FormulaWindow, public MessageTarget {
public:
    DefinitionHost() : engine_(CCalcEngine::AcquireWithoutWorker(registration_.Ref())) {
        // Set only now, after all members are built: the history has already taken the caret,
        // whose window was still null.
        caret.window = this;
    }
    // The engine is released while the registration it was acquired with still exists, as members
    // are destroyed after this body.
    ~DefinitionHost() override { engine_->Release(); }

    CriticalSection& GetLock() override { return lock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return nullptr; }
    FormulaCaret* AcquireCaret() override { return &caret; }
    std::int32_t NewFormulaKey(bool) override { return 2; }
    // Finds nothing until `formula` is set.
    NodeTree* FindFormula(std::int32_t key) override {
        return formula && formula->GetKey() == key ? formula : nullptr;
    }
    // Reports position 0 for any key without checking it, which fits a window of one formula.
    bool GetFormulaIndex(std::int32_t, std::int32_t& position) override {
        position = 0;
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
    FormulaWindowsMessenger* GetApplication() override { return &application_; }

    BenchCaret caret;
    // Not owned. The benchmark declares its tree after the host, so the tree is destroyed first.
    CFormulaTree* formula = nullptr;

private:
    CriticalSection lock_;
    SettingsRef settings_;
    MessageTargetRegistration messages_{*this};
    // Must stay below `messages_`, whose handle it takes, and above `engine_`, which is acquired
    // with its reference.
    FormulaWindowRegistration registration_{*this, messages_.Handle()};
    CCalcEngine* engine_;
    gfx::QtTextMetrics metrics_;
    NoRestyle application_;
    CCommandHistory history_{caret};
};

void BM_KeystrokeAmongTenDefinitions(benchmark::State& state) {
    DefinitionHost host;
    CFormulaTree tree(&host, false);
    host.formula = &tree;
    CFormulaNode* root = tree.CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    std::int32_t typedInto = 0;
    // a0 := 1, a1 := a0 + 1, ... a9 := a8 + 1: each in its own brackets.
    for (int i = 0; i < 10; ++i) {
        auto assignment = tree.CreateNode(root, NODE_TYPE_ASSIGNMENT, 0);
        auto name = tree.CreateNode(assignment.get(), NODE_TYPE_EDIT_STRING, 0);
        // One character makes the digit, which holds up to i = 9; ten would give ':'.
        name->SetText(u"a" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
        assignment->InsertIntoRow(0, std::move(name));
        // The first definition has no predecessor. For i = 3, row 1 receives "a2", the plus and
        // then "1".
        if (i > 0) {
            auto previous = tree.CreateNode(assignment.get(), NODE_TYPE_EDIT_STRING, 0);
            previous->SetText(u"a" + std::u16string(1, static_cast<char16_t>(u'0' + i - 1)));
            assignment->InsertIntoRow(1, std::move(previous));
            assignment->InsertIntoRow(1, tree.CreateNode(assignment.get(), NODE_TYPE_PLUS, 0));
        }
        auto one = tree.CreateNode(assignment.get(), NODE_TYPE_EDIT_STRING, 0);
        one->SetText(u"1");
        // Overwritten in each pass, so it ends as the id of the "1" in a9. It is read before the
        // move empties `one`.
        typedInto = one->GetNodeId();
        assignment->InsertIntoRow(1, std::move(one));
        row.Append(std::move(assignment));
    }
    CaretSnapshot start;
    start.SetToFormulaStart(&tree);
    // Calculates all ten definitions once before the clock starts, so the first timed keystroke
    // changes a formula already calculated.
    tree.RelayoutToSnapshot(start, RelayoutReason::Calculate);
    // Looks up the node and the stop list afresh on each call. The text's length as the offset
    // puts the caret behind the last character.
    auto placeAtEnd = [&] {
        CFormulaNode* node = tree.FindNode(typedInto);
        host.caret.SetCurrentStop(host.caret.GetStopList(tree.GetKey())
                                      .FindStop(node, CARET_IN_TEXT, node->GetTextLength()));
    };
    placeAtEnd();
    for (auto _ : state) {
        CFormulaNode* newNode = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        // The call returns the changed copy and fills in the parent to be replaced and the caret's
        // place; the swap below needs all three.
        auto clone = InsertEditStringText(&host.caret, &newNode, &oldParent, &snapshot, u'7');
        tree.ReplaceNodes(oldParent, std::move(clone), snapshot, true);
        // Keeps the number short, so that passes stay comparable. From "1", eight keystrokes give
        // "177777777", nine characters, and the text goes back to "1"; a timed keystroke thus
        // finds one to eight characters.
        if (tree.FindNode(typedInto)->GetTextLength() > 8) {
            state.PauseTiming();
            tree.FindNode(typedInto)->SetText(u"1");
            tree.RelayoutToSnapshot(start, RelayoutReason::Calculate);
            // The caret's old offset lies beyond the shortened text, so it is placed again before
            // the next keystroke.
            placeAtEnd();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_KeystrokeAmongTenDefinitions)->Unit(benchmark::kMicrosecond);

}  // namespace
