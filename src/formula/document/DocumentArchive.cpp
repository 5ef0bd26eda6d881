#include "formula/document/DocumentArchive.h"

#include <algorithm>
#include <utility>

#include "formula/document/ArchiveFormat.h"
#include "formula/document/ArchiveInput.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/document/FormulaArchive.h"
#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// Fewer bytes than any formula takes: its id, the root's class, id and
// construct data, and the root's row.
constexpr std::size_t kMinFormulaBytes = 24;

// `count` formulas; with `last`, the archive must end after them.
std::vector<std::unique_ptr<CFormulaTree>> ReadFormulas(ArchiveInput& in, std::int32_t count,
                                                        const FormulaFactory& make,
                                                        bool last = true) {
    std::vector<std::unique_ptr<CFormulaTree>> formulas;
    formulas.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CFormulaTree> formula = make();
        ReadFormula(in, *formula);
        formulas.push_back(std::move(formula));
    }
    if (last && !in.AtEnd())
        ArchiveInput::Fail("bytes after the last formula");
    return formulas;
}

// The document's header; its count of formulas.
std::int32_t ReadDocumentHeader(ArchiveInput& in) {
    if (in.Narrow() != kDocumentTag || in.Narrow() != kDocumentVersion)
        ArchiveInput::Fail("not a document");
    const std::int32_t count = in.Count(kMinFormulaBytes);
    if (count < 1)
        ArchiveInput::Fail("a document without formulas");
    return count;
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
                                                        const FormulaFactory& make) {
    ArchiveInput in(bytes);
    const std::int32_t count = ReadDocumentHeader(in);
    return ReadFormulas(in, count, make);
}

DocumentReading::DocumentReading(std::vector<std::uint8_t> bytes, FormulaFactory make)
    : bytes_(std::move(bytes)), make_(std::move(make)) {
    in_ = std::make_unique<ArchiveInput>(bytes_);
    count_ = ReadDocumentHeader(*in_);
}

DocumentReading::~DocumentReading() = default;

std::vector<std::unique_ptr<CFormulaTree>> DocumentReading::Read(std::int32_t limit) {
    const std::int32_t now = std::clamp(limit, 0, count_ - read_);
    // A throw ends the reading: nothing after a fault is read.
    const std::int32_t start = std::exchange(read_, count_);
    auto formulas = ReadFormulas(*in_, now, make_, start + now == count_);
    read_ = start + now;
    return formulas;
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
