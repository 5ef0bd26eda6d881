#pragma once
// The skim of every formula of a document set against the reader: where the
// skim takes a formula, the reader must read it from the same input, leave
// the archive as the skim did, and its formula must write the skim's
// fragment; where the skim refuses it, the input must stay where it was;
// where the skim throws, the reader must refuse the formula too.
// The fuzz target of the skim and the archive's tests both walk documents
// with it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "formula/document/ArchiveFormat.h"
#include "formula/document/ArchiveInput.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/document/DocumentArchive.h"
#include "formula/document/FormulaArchive.h"
#include "formula/document/FormulaSkim.h"
#include "formula/tree/CFormulaTree.h"

namespace tq::fuzz {

struct SkimTally {
    std::int32_t formulas = 0;
    std::int32_t accepted = 0;
    // The first contradiction met; null when none.
    const char* contradiction = nullptr;
};

// The fragment a save writes for the formula.
inline ArchiveFragment SavedFragment(const CFormulaTree& formula) {
    ArchiveOutput out{ArchiveOutput::FragmentTag{}};
    WriteFormula(out, formula);
    return out.TakeFragment();
}

inline bool SameState(const ArchiveInput& a, const ArchiveInput& b) {
    if (a.Position() != b.Position() || a.NextObjectId() != b.NextObjectId())
        return false;
    for (std::int16_t id = 0; id < kArchiveClassCount; ++id)
        if (a.IsIntroduced(ArchiveClass{id}) != b.IsIntroduced(ArchiveClass{id}))
            return false;
    return true;
}

// One formula at `in`: the skim's verdict against the reader's, which reads
// into a formula of `make`. Returns the input after the reader's formula, or
// nothing where the reader refused it (the document ends there).
inline std::optional<ArchiveInput> CheckSkimAt(const ArchiveInput& in, const FormulaFactory& make,
                                               SkimTally& tally) {
    ++tally.formulas;
    ArchiveInput skimmed = in;
    std::optional<ArchiveFragment> fragment;
    bool skimThrew = false;
    try {
        fragment = SkimFormula(skimmed);
    } catch (const ArchiveError&) {
        skimThrew = true;
    }
    ArchiveInput read = in;
    std::unique_ptr<CFormulaTree> formula = make();
    bool reads = true;
    try {
        ReadFormula(read, *formula);
    } catch (const ArchiveError&) {
        reads = false;
    }
    const auto contradicted = [&](const char* what) {
        if (!tally.contradiction)
            tally.contradiction = what;
    };
    if (skimThrew && reads)
        contradicted("the skim threw on a formula the reader reads");
    if (!fragment) {
        // The document reader reads a refused formula from the same input.
        if (!skimThrew && !SameState(skimmed, in))
            contradicted("the skim refused a formula and moved the input");
        return reads ? std::optional<ArchiveInput>(read) : std::nullopt;
    }
    ++tally.accepted;
    if (!reads) {
        contradicted("the skim took a formula the reader refuses");
        return std::nullopt;
    }
    if (!SameState(skimmed, read))
        contradicted("the skim left the archive otherwise than the reader");
    else if (SavedFragment(*formula) != *fragment)
        contradicted("the skim's fragment is not the one the formula read writes");
    return read;
}

// Every formula of the document in turn, as far as the reader reads it.
inline SkimTally CheckSkims(std::span<const std::uint8_t> bytes, const FormulaFactory& make) {
    SkimTally tally;
    std::optional<ArchiveInput> in;
    std::int32_t count = 0;
    try {
        in.emplace(bytes);
        if (in->Narrow() != kDocumentTag || in->Narrow() != kDocumentVersion)
            return tally;
        count = in->Count(1);
    } catch (const ArchiveError&) {
        return tally;
    }
    for (std::int32_t i = 0; i < count && in && !tally.contradiction; ++i)
        in = CheckSkimAt(*in, make, tally);
    return tally;
}

}  // namespace tq::fuzz
