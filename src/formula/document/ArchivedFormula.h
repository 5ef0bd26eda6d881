#pragma once
// A formula's saved form kept between saves: its archive bytes written apart
// from any document, so that a save copies on the window's thread only the
// formulas changed since the last, and puts the document together on the
// writing thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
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
// Builds a formula left unbuilt with its ArchivedFormula (the reader's
// FormulaBuilder for CFormulaTree::DeferBuild).
void BuildFromSavedForm(CFormulaTree& formula, const FormulaSavedForm& form);

// The saved forms of formulas that a save writes on its writing thread, from
// the formulas as they stood when it was made (formulas still waiting for
// their first layout: nothing reaches into one before a change of the whole
// formula, its layout first of all). Each formula is held (HoldForSave)
// until its form is written; one about to change or go has its form written
// first on its own thread, or waits for the writing thread to end it.
// Made, and let go, on the formulas' thread.
class DeferredForms {
public:
    explicit DeferredForms(std::span<CFormulaTree* const> formulas);
    // Lets the formulas go (Release).
    ~DeferredForms();
    DeferredForms(const DeferredForms&) = delete;
    DeferredForms& operator=(const DeferredForms&) = delete;

    std::size_t GetCount() const { return count_; }
    // On the writing thread: every form not yet written is written; throws
    // what a writing threw, here or on the formulas' thread.
    void WriteAll();
    // After WriteAll.
    const std::shared_ptr<const ArchivedFormula>& Form(std::size_t index) const;
    // On the formulas' thread, with the writing thread ended: a formula still
    // held is unchanged since, and keeps its form; every formula is let go.
    void Release() noexcept;

private:
    class Slot;
    std::unique_ptr<Slot[]> slots_;
    std::size_t count_ = 0;
};

// The document of the formulas the forms were taken from, byte for byte as
// WriteDocument writes those formulas.
std::vector<std::uint8_t> WriteDocument(
    std::span<const std::shared_ptr<const ArchivedFormula>> formulas);

}  // namespace tq
