#include "formula/document/ArchivedFormula.h"

#include <exception>

#include "formula/document/DocumentArchive.h"
#include "formula/document/FormulaArchive.h"

namespace tq {

std::shared_ptr<const ArchivedFormula> ArchiveFormula(const CFormulaTree& formula) {
    if (auto kept = std::dynamic_pointer_cast<const ArchivedFormula>(formula.GetSavedForm()))
        return kept;
    ArchiveOutput out{ArchiveOutput::FragmentTag{}};
    WriteFormula(out, formula);
    auto made = std::make_shared<const ArchivedFormula>(out.TakeFragment());
    formula.KeepSavedForm(made);
    return made;
}

void PrepareSavedForm(const CFormulaTree& formula) noexcept {
    try {
        if (formula.GetRoot())
            ArchiveFormula(formula);
    } catch (const std::exception&) {
    }
}

std::vector<std::uint8_t> WriteDocument(
    std::span<const std::shared_ptr<const ArchivedFormula>> formulas) {
    // A class's preamble, two bytes, appears once in the archive.
    std::size_t size = 64 + 2 * static_cast<std::size_t>(kArchiveClassCount);
    for (const auto& formula : formulas)
        size += formula->Fragment().bytes.size();
    ArchiveOutput out;
    out.Reserve(size);
    out.Narrow(kDocumentTag);
    out.Narrow(kDocumentVersion);
    out.I32(static_cast<std::int32_t>(formulas.size()));
    for (const auto& formula : formulas)
        out.Append(formula->Fragment());
    return out.Take();
}

}  // namespace tq
