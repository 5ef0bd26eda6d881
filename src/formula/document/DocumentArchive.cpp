#include "formula/document/DocumentArchive.h"

#include <optional>

#include "formula/document/ArchiveFormat.h"
#include "formula/document/ArchiveInput.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/document/ArchivedFormula.h"
#include "formula/document/FormulaArchive.h"
#include "formula/document/FormulaSkim.h"
#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// Fewer bytes than any formula takes: its id, the root's class, id and
// construct data, and the root's row.
constexpr std::size_t kMinFormulaBytes = 24;

// The formula left unbuilt when its bytes vouch for it; false, the input
// where it was, when they do not.
bool ReadDeferred(ArchiveInput& in, CFormulaTree& formula) {
    std::optional<ArchiveFragment> fragment = SkimFormula(in);
    if (!fragment)
        return false;
    formula.DeferBuild(std::make_shared<const ArchivedFormula>(std::move(*fragment)),
                       &BuildFromSavedForm);
    return true;
}

std::vector<std::unique_ptr<CFormulaTree>> ReadFormulas(
    ArchiveInput& in, std::int32_t count, const FormulaFactory& make,
    FormulaBuilding building = FormulaBuilding::kAtOnce) {
    std::vector<std::unique_ptr<CFormulaTree>> formulas;
    formulas.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CFormulaTree> formula = make();
        if (building != FormulaBuilding::kDeferred || !ReadDeferred(in, *formula))
            ReadFormula(in, *formula);
        formulas.push_back(std::move(formula));
    }
    if (!in.AtEnd())
        ArchiveInput::Fail("bytes after the last formula");
    return formulas;
}

}  // namespace

std::vector<std::uint8_t> WriteDocument(std::span<const CFormulaTree* const> formulas) {
    ArchiveOutput out;
    out.Narrow(kDocumentTag);
    out.Narrow(kDocumentVersion);
    out.I32(static_cast<std::int32_t>(formulas.size()));
    for (const CFormulaTree* formula : formulas)
        WriteFormula(out, *formula);
    return out.Take();
}

std::vector<std::unique_ptr<CFormulaTree>> ReadDocument(std::span<const std::uint8_t> bytes,
                                                        const FormulaFactory& make,
                                                        FormulaBuilding building) {
    ArchiveInput in(bytes);
    if (in.Narrow() != kDocumentTag || in.Narrow() != kDocumentVersion)
        ArchiveInput::Fail("not a document");
    const std::int32_t count = in.Count(kMinFormulaBytes);
    if (count < 1)
        ArchiveInput::Fail("a document without formulas");
    return ReadFormulas(in, count, make, building);
}

std::vector<std::uint8_t> WriteClipboardBody(std::span<const CFormulaTree* const> formulas,
                                             bool partOfOne) {
    ArchiveOutput out;
    out.I32(partOfOne ? 0 : static_cast<std::int32_t>(formulas.size()));
    for (const CFormulaTree* formula : formulas)
        WriteFormula(out, *formula);
    return out.Take();
}

std::int32_t ReadClipboardCount(std::span<const std::uint8_t> bytes) {
    ArchiveInput in(bytes);
    return in.Count(kMinFormulaBytes);
}

ClipboardFormulas ReadClipboardBody(std::span<const std::uint8_t> bytes,
                                    const FormulaFactory& make) {
    ArchiveInput in(bytes);
    ClipboardFormulas read;
    read.wholeCount = in.Count(kMinFormulaBytes);
    read.formulas = ReadFormulas(in, read.wholeCount == 0 ? 1 : read.wholeCount, make);
    return read;
}

}  // namespace tq
