#include "formula/document/DocumentArchive.h"

#include <memory>
#include <optional>
#include <vector>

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

// The saved forms of the formulas a read leaves unbuilt, made in one piece
// that each form shares, their marks and bytes in one room: a long
// document's open makes no allocation a formula for them. A form dropped
// (its formula changed) keeps its room until the last goes.
struct ReadForms {
    // Before the forms, which it outlives.
    FragmentRoom room;
    std::vector<ArchivedFormula> forms;
};

// The formula left unbuilt when its bytes vouch for it; false, the input
// where it was, when they do not. `read` has room for every formula's form.
bool ReadDeferred(ArchiveInput& in, CFormulaTree& formula, const std::shared_ptr<ReadForms>& read) {
    std::optional<ArchiveFragment> fragment = SkimFormula(in, &read->room);
    if (!fragment)
        return false;
    // Within the room reserved: no form moves.
    const ArchivedFormula& form = read->forms.emplace_back(std::move(*fragment));
    formula.DeferBuild(std::shared_ptr<const FormulaSavedForm>(read, &form), &BuildFromSavedForm);
    return true;
}

std::vector<std::unique_ptr<CFormulaTree>> ReadFormulas(
    ArchiveInput& in, std::int32_t count, const FormulaFactory& make,
    FormulaBuilding building = FormulaBuilding::kAtOnce) {
    std::vector<std::unique_ptr<CFormulaTree>> formulas;
    formulas.reserve(static_cast<std::size_t>(count));
    std::shared_ptr<ReadForms> forms;
    if (building == FormulaBuilding::kDeferred) {
        forms = std::make_shared<ReadForms>();
        forms->forms.reserve(static_cast<std::size_t>(count));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CFormulaTree> formula = make();
        if (!forms || !ReadDeferred(in, *formula, forms))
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
