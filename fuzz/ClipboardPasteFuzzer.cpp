// Any bytes pasted into a formula window, as the body of the program's own
// clipboard format (first byte even) or as text (odd: the rest as UTF-16),
// at a caret stop the second byte picks in a document of three formulas.
// Nothing crashes; a paste that inserts nothing leaves every formula and key
// as it was, one that inserts is one undo step back to them; every formula
// stays sound and its links and ids agree.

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    fuzz::WindowEnvironment& env = fuzz::Window();
    FormulaWindowState& window = env.window;
    static FormulaPlacement placement{window};
    static WindowInput input{window, placement};
    static WindowClipboard clipboard{window, placement, input};
    {
        CriticalSectionGuard guard(window.GetLock());
        window.GetHistory().Clear();
        window.GetCaret().ClearCurrentStop();
        window.ClearDocument();
        for (std::u16string_view text : {u"ab", u"c", u"de"}) {
            auto tree = test::OneTextFormula(&window, text);
            CFormulaTree& formula = *tree;
            window.AppendFormula(std::move(tree));
            formula.Relayout(RelayoutReason::Layout);
        }
        placement.Resize(400, 300);
        const CaretStopList& stops = window.GetCaret().GetStopList(window.GetFormula(1)->GetKey());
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
