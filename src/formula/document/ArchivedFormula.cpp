/*
 * Turns formulas into archive fragments that can be used again, joins fragments into a document,
 * and builds a formula back from one. A fragment comes from the form a formula already keeps, from
 * a write on the spot, or from a DeferredForms, where two threads may compete to write it and an
 * atomic state in each slot settles which does. The order there is construction, WriteAll, Form,
 * then Release.
 */
#include "formula/document/ArchivedFormula.h"

#include <exception>
#include <utility>

#include "formula/document/ArchiveInput.h"
#include "formula/document/DocumentArchive.h"
#include "formula/document/FormulaArchive.h"

namespace tq {

namespace {

std::shared_ptr<const ArchivedFormula> WriteForm(const CFormulaTree& formula) {
    ArchiveOutput out{ArchiveOutput::FragmentTag{}};
    WriteFormula(out, formula);
    return std::make_shared<const ArchivedFormula>(out.TakeFragment());
}

}  // namespace

std::shared_ptr<const ArchivedFormula> ArchiveFormula(const CFormulaTree& formula) {
    // The cast gives null both for no form and for one of another type; either way the form is
    // written anew.
    if (auto kept = std::dynamic_pointer_cast<const ArchivedFormula>(formula.GetSavedForm()))
        return kept;
    auto made = WriteForm(formula);
    formula.KeepSavedForm(made);
    return made;
}

class DeferredForms::Slot final : public FormulaSaveHold {
public:
    // The formula's thread; the formula lets go of the slot as it calls.
    void BeforeChange() noexcept override {
        // Take comes first: the writing thread may still be reading through formula_. Once that is
        // null, Release skips this slot, so a changed formula is not handed its old form.
        Take();
        formula_ = nullptr;
    }

    void Hold(CFormulaTree& formula) {
        formula_ = &formula;
        formula.HoldForSave(this);
    }
    // Whichever thread comes first writes the form; the other waits for it.
    void Take() noexcept {
        State expected = State::kWaiting;
        if (state_.compare_exchange_strong(expected, State::kWriting, std::memory_order_acq_rel)) {
            try {
                form_ = WriteForm(*formula_);
            } catch (...) {
                // A failure still ends in kWritten, or a waiting thread would never wake; WriteAll
                // rethrows it.
                failure_ = std::current_exception();
            }
            state_.store(State::kWritten, std::memory_order_release);
            state_.notify_all();
            return;
        }
        while ((expected = state_.load(std::memory_order_acquire)) != State::kWritten)
            state_.wait(expected, std::memory_order_acquire);
    }
    void Release() noexcept {
        if (!formula_)
            return;
        // Clearing the pointer makes a second Release, such as the destructor's, do nothing.
        const CFormulaTree& formula = *std::exchange(formula_, nullptr);
        formula.HoldForSave(nullptr);
        // Without a WriteAll the state may still be kWaiting, and after a failure form_ is null;
        // neither leaves a form to keep.
        if (state_.load(std::memory_order_acquire) == State::kWritten && form_)
            formula.KeepSavedForm(form_);
    }

    const std::shared_ptr<const ArchivedFormula>& Form() const { return form_; }
    const std::exception_ptr& Failure() const { return failure_; }

private:
    enum class State : std::uint8_t { kWaiting, kWriting, kWritten };
    std::atomic<State> state_{State::kWaiting};
    // Read by the writing thread only while it writes, cleared by the
    // formula's thread only once the form is written.
    const CFormulaTree* formula_ = nullptr;
    // Neither this nor failure_ is atomic: the release store of kWritten publishes both, so they
    // are read only after that state is seen.
    std::shared_ptr<const ArchivedFormula> form_;
    std::exception_ptr failure_;
};

DeferredForms::DeferredForms(std::span<CFormulaTree* const> formulas)
    : slots_(std::make_unique<Slot[]>(formulas.size())), count_(formulas.size()) {
    for (std::size_t i = 0; i < count_; ++i)
        slots_[i].Hold(*formulas[i]);
}

DeferredForms::~DeferredForms() {
    Release();
}

void DeferredForms::WriteAll() {
    for (std::size_t i = 0; i < count_; ++i)
        slots_[i].Take();
    // Failures are looked at only after every slot is taken; the lowest index wins.
    for (std::size_t i = 0; i < count_; ++i)
        if (slots_[i].Failure())
            std::rethrow_exception(slots_[i].Failure());
}

const std::shared_ptr<const ArchivedFormula>& DeferredForms::Form(std::size_t index) const {
    return slots_[index].Form();
}

void DeferredForms::Release() noexcept {
    for (std::size_t i = 0; i < count_; ++i)
        slots_[i].Release();
}

void PrepareSavedForm(const CFormulaTree& formula) noexcept {
    try {
        if (formula.GetRoot())
            ArchiveFormula(formula);
    } catch (const std::exception&) {
    }
}

void BuildFromSavedForm(CFormulaTree& formula, const FormulaSavedForm& form) {
    // The fragment as the only formula of an archive of its own.
    ArchiveOutput out;
    // The cast is unchecked, so the form must be an ArchivedFormula.
    out.Append(static_cast<const ArchivedFormula&>(form).Fragment());
    const std::vector<std::uint8_t> bytes = out.Take();
    ArchiveInput in(bytes);
    ReadFormula(in, formula);
}

std::vector<std::uint8_t> WriteDocument(
    std::span<const std::shared_ptr<const ArchivedFormula>> formulas) {
    // A class's preamble, two bytes, appears once in the archive.
    std::size_t size = 64 + 2 * static_cast<std::size_t>(kArchiveClassCount);
    for (const auto& formula : formulas)
        size += formula->Fragment().Bytes().size();
    ArchiveOutput out;
    out.Reserve(size);
    // ReadDocument checks tag, version and count in this order, and refuses a count of 0.
    out.Narrow(kDocumentTag);
    out.Narrow(kDocumentVersion);
    out.I32(static_cast<std::int32_t>(formulas.size()));
    for (const auto& formula : formulas)
        out.Append(formula->Fragment());
    return out.Take();
}

}  // namespace tq
