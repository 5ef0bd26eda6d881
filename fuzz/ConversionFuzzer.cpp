// A unit conversion inserted at any caret of a document of plain formulas, an
// empty one and a fraction with an empty denominator, with units of any
// name, power and coefficient text, huge and unknown ones included. Nothing
// crashes; the conversion is one undo group: undone, every formula and key
// is as before, and redone, as after; the links and ids agree throughout.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "FormulaInvariants.h"
#include "FuzzInput.h"
#include "WindowEnvironment.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/OneTextFormula.h"
#include "formula/window/ResultCommands.h"

namespace {

using namespace tq;

constexpr const char16_t* kNames[] = {u"m", u"km", u"ft", u"s", u"", u"no such unit", u"x"};
// The huge coefficients lie far beyond a double and make exact fractions of
// thousands of limbs, yet stay under the allocator's mapped-chunk size: at
// 1e999999 raising ten to the power and copying the 415 KB it made took
// half of the target's time and reached no code these do not.
constexpr const char16_t* kCoefficients[] = {
    u"1",
    u"1000",
    u"0.3048",
    u"3.0480000000000000e-01",
    u"-2.5e-3",
    u"1e99999",
    u"1e-99999",
    u"0",
    u"nan",
    u"@Inf@",
    u"123456789012345678901234567890",
};
constexpr std::int32_t kPowers[] = {1, -1, 2, 0, 1 << 30, -(1 << 30), 0x7FFFFFFF};
constexpr const char16_t* kCategories[] = {u"", u"Default", u"length", u"\u0416"};

// A node with its subtree; a result with the unit it is shown in, not what
// it shows, which every layout builds anew.
std::string Dump(const CFormulaNode& node) {
    std::string out = std::to_string(node.GetType()) + "#" + std::to_string(node.GetNodeId());
    for (char16_t c : node.GetText())
        out += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    if (const auto* result = dynamic_cast<const CNumberTypeFormulaNode*>(&node)) {
        out += "[" + std::string(result->GetUnitText()->begin(), result->GetUnitText()->end());
        for (const NumberMeasure& unit : result->GetRealUnit()->measure)
            out += " " + std::string(unit.name.begin(), unit.name.end()) + "^" +
                   std::to_string(unit.power);
        return out + " " + std::to_string(result->GetRationalUnit()->measure.GetCount()) + "]";
    }
    if (node.GetRows().GetCount() == 0)
        return out;
    out += "{";
    for (std::int32_t r = 0; r < node.GetRows().GetCount(); ++r) {
        const NodeRow& row = *node.GetRows().GetAt(r);
        out += r > 0 ? "|" : "";
        for (std::int32_t i = 0; i < row.GetCount(); ++i)
            out += (i > 0 ? " " : "") + Dump(*row.GetAt(i));
    }
    return out + "}";
}

std::string Document(const FormulaWindowState& window) {
    std::string dump;
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i)
        dump += std::to_string(window.GetFormula(i)->GetKey()) + ":" +
                Dump(*window.GetFormula(i)->GetRoot()) + "\n";
    return dump;
}

CoeffMeasure<Real> Unit(fuzz::Input& in) {
    CoeffMeasure<Real> unit;
    (void)unit.coefficient.SetFromText(kCoefficients[in.Choice(std::size(kCoefficients))]);
    const std::size_t factors = in.Choice(3);
    for (std::size_t i = 0; i < factors; ++i)
        unit.measure.InsertSorted(kNames[in.Choice(std::size(kNames))],
                                  kPowers[in.Choice(std::size(kPowers))]);
    return unit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WindowEnvironment& env = fuzz::Window();
    FormulaWindowState& window = env.window;
    const fuzz::EmptiedAfterRun emptied(window, env.messages);
    FormulaPlacement placement(window);
    ResultCommands commands(window, placement);
    CriticalSectionGuard guard(window.GetLock());
    window.GetHistory().Clear();
    window.ClearDocument();
    env.messages.Take();
    for (std::u16string_view text : {u"ab", u"", u"x"})
        window.AppendFormula(test::OneTextFormula(&window, text));
    {
        // x over an empty denominator.
        CFormulaTree& fraction = *window.GetFormula(2);
        NodeRow& row = *fraction.GetRoot()->GetRows().GetAt(0);
        auto division = fraction.CreateNode(fraction.GetRoot(), NODE_TYPE_DIVISION, 0);
        division->GetRows().GetAt(0)->Append(row.RemoveAt(0));
        row.Append(std::move(division));
    }
    window.RelayoutFrom(0, RelayoutReason::Layout);

    fuzz::Input in(data, size);
    for (int step = 0; step < 4 && !in.AtEnd(); ++step) {
        CFormulaCaret& caret = window.GetCaret();
        const std::int32_t formula = static_cast<std::int32_t>(
            in.Choice(static_cast<std::size_t>(window.GetFormulaCount())));
        const CaretStopList& stops = caret.GetStopList(window.GetFormula(formula)->GetKey());
        if (stops.GetCount() > 0)
            caret.SetCurrentStop(stops.GetAt(
                static_cast<std::int32_t>(in.Choice(static_cast<std::size_t>(stops.GetCount())))));
        const CoeffMeasure<Real> source = Unit(in);
        const CoeffMeasure<Real> target = Unit(in);
        const std::u16string sourceCategory = kCategories[in.Choice(std::size(kCategories))];
        const std::u16string targetCategory = kCategories[in.Choice(std::size(kCategories))];

        CCommandHistory& history = window.GetHistory();
        const std::string before = Document(window);
        const std::int32_t groups = history.GetGroupCount();
        commands.InsertConversion(source, sourceCategory, target, targetCategory);
        const std::string after = Document(window);
        for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i)
            fuzz::CheckLinks(*window.GetFormula(i));
        if (history.GetGroupCount() == groups) {
            fuzz::Require(after == before, "a refused conversion changes nothing");
            continue;
        }
        fuzz::Require(history.GetGroupCount() == groups + 1, "one undo group");
        fuzz::Require(history.Undo(), "the conversion undoes");
        fuzz::Require(Document(window) == before, "undone, the document is as before");
        fuzz::Require(history.Redo(), "the conversion redoes");
        if (std::getenv("TQ_FUZZ_TRACE") && Document(window) != after)
            std::fprintf(stderr, "after:\n%s\nredone:\n%s", after.c_str(),
                         Document(window).c_str());
        fuzz::Require(Document(window) == after, "redone, the document is as after");
    }
    window.GetHistory().Clear();
    return 0;
}
