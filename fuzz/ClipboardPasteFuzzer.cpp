// Any bytes pasted into a formula window, as the body of the program's own
// clipboard format (first byte even) or as text (odd: the rest as UTF-16),
// at a caret stop the second byte picks: in the main window (the first
// byte's second bit clear) in a document of three formulas, else in the
// single-formula window, by its rules, in its one formula. Nothing crashes;
// a paste that inserts nothing leaves every formula and key as it was, one
// that inserts is one undo step back to them; every formula stays sound and
// its links and ids agree, and the single-formula window keeps one formula
// under its own key.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormulaInvariants.h"
#include "WindowEnvironment.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/OneTextFormula.h"
#include "formula/window/WindowClipboard.h"
#include "formula/window/WindowInput.h"

namespace {

using namespace tq;

class BytesClipboard final : public Clipboard {
public:
    ClipboardContent held;
    bool Replace(const std::vector<std::uint8_t>&, const std::u16string&) override { return false; }
    ClipboardContent Read(bool) const override { return held; }
    bool Offers(bool) const override { return held.formulas || held.text; }
};

// The single-formula window beside the main one, with its own clipboard
// rules.
struct SingleWindow {
    explicit SingleWindow(fuzz::WindowEnvironment& env)
        : window(env.messages.Handle(), env.metrics, CalcServiceRef::Worker::kNone,
                 FormulaWindowKind::kSingleFormula) {}
    FormulaWindowState window;
    FormulaPlacement placement{window};
    WindowInput input{window, placement};
    WindowClipboard clipboard{window, placement, input, WindowClipboard::Rules::kSingleFormula};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    fuzz::WindowEnvironment& env = fuzz::Window();
    static FormulaPlacement mainPlacement{env.window};
    static WindowInput mainInput{env.window, mainPlacement};
    static WindowClipboard mainClipboard{env.window, mainPlacement, mainInput};
    static SingleWindow singleWindow{env};
    const bool single = (data[0] & 2) != 0;
    FormulaWindowState& window = single ? singleWindow.window : env.window;
    FormulaPlacement& placement = single ? singleWindow.placement : mainPlacement;
    WindowClipboard& clipboard = single ? singleWindow.clipboard : mainClipboard;
    const fuzz::EmptiedAfterRun emptied(window, env.messages);
    {
        CriticalSectionGuard guard(window.GetLock());
        window.GetHistory().Clear();
        window.GetCaret().ClearCurrentStop();
        window.ClearDocument();
        if (single) {
            auto tree = std::make_unique<CFormulaTree>(&window, kSingleFormulaKey);
            test::FillWithText(*tree, u"7x");
            CFormulaTree& formula = *tree;
            window.AppendFormula(std::move(tree));
            formula.Relayout(RelayoutReason::Layout);
            placement.Resize(300, 100);
        } else {
            for (std::u16string_view text : {u"ab", u"c", u"de"}) {
                auto tree = test::OneTextFormula(&window, text);
                CFormulaTree& formula = *tree;
                window.AppendFormula(std::move(tree));
                formula.Relayout(RelayoutReason::Layout);
            }
            placement.Resize(400, 300);
        }
        const CFormulaTree& target = *window.GetFormula(single ? 0 : 1);
        const CaretStopList& stops = window.GetCaret().GetStopList(target.GetKey());
        window.GetCaret().SetCurrentStop(stops.GetAt(data[1] % stops.GetCount()));
    }
    BytesClipboard bytes;
    if (data[0] % 2 == 0) {
        bytes.held.formulas.emplace(data + 2, data + size);
    } else {
        std::u16string text;
        for (std::size_t i = 2; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
        bytes.held.text = std::move(text);
    }
    const std::string before = fuzz::DumpDocument(window);
    const bool pasted = clipboard.Paste(bytes);
    env.messages.Take();
    CriticalSectionGuard guard(window.GetLock());
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i) {
        fuzz::CheckShape(*window.GetFormula(i), "a formula after a paste is sound");
        fuzz::CheckLinks(*window.GetFormula(i));
    }
    if (single)
        fuzz::Require(
            window.GetFormulaCount() == 1 && window.GetFormula(0)->GetKey() == kSingleFormulaKey,
            "the single-formula window keeps one formula under its key");
    if (!pasted) {
        fuzz::Require(fuzz::DumpDocument(window) == before,
                      "a paste that inserts nothing changes nothing");
        return 0;
    }
    fuzz::Require(window.GetHistory().GetGroupCount() == 1, "a paste is one undo step");
    fuzz::Require(window.GetHistory().Undo(), "a paste undoes");
    fuzz::Require(fuzz::DumpDocument(window) == before, "undoing a paste gives the document back");
    return 0;
}
