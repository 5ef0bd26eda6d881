#pragma once
// A formula's saved form kept between saves: its archive bytes written apart
// from any document, so that a save copies on the window's thread only the
// formulas changed since the last, and puts the document together on the
// writing thread.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formula/document/ArchiveOutput.h"
#include "formula/tree/CFormulaTree.h"

namespace tq {

class ArchivedFormula final : public FormulaSavedForm {
public:
    explicit ArchivedFormula(ArchiveFragment fragment) : fragment_(std::move(fragment)) {}
    const ArchiveFragment& Fragment() const { return fragment_; }

private:
    ArchiveFragment fragment_;
};

// The form the formula keeps, or one written now and kept by it. The
// formula must have a root of a kind the archive knows.
std::shared_ptr<const ArchivedFormula> ArchiveFormula(const CFormulaTree& formula);
// The same ahead of a save, where a formula has just been laid out: a
// failure is left for the save to meet and report.
void PrepareSavedForm(const CFormulaTree& formula) noexcept;

// The document of the formulas the forms were taken from, byte for byte as
// WriteDocument writes those formulas.
std::vector<std::uint8_t> WriteDocument(
    std::span<const std::shared_ptr<const ArchivedFormula>> formulas);

}  // namespace tq
