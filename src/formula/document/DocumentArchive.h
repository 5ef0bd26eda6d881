#pragma once
// The two framings of formulas in an archive: a document (the archive
// header, tag "TQXF", version "1.0", the number of formulas, at least one,
// then the formulas) and the body of the program's own clipboard format (the
// archive header, the number of whole formulas copied or 0 for a part of
// one, then the formulas). Both are read whole or not at all: any fault
// throws ArchiveError, and the formulas read so far are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace tq {

class CFormulaTree;

inline constexpr std::string_view kDocumentTag = "TQXF";
inline constexpr std::string_view kDocumentVersion = "1.0";

// Makes the empty formula a reader fills, with the key its caller wants; may
// throw (a window out of keys), which ends the reading.
using FormulaFactory = std::function<std::unique_ptr<CFormulaTree>()>;

// Whether a reader builds every formula's nodes, or leaves unbuilt
// (CFormulaTree::DeferBuild) each one it can vouch for from its bytes alone:
// one that reads soundly, as it stands, and writes back byte for byte. A
// document is refused whole all the same when any formula in it would be.
enum class FormulaBuilding : std::uint8_t { kAtOnce, kDeferred };

std::vector<std::uint8_t> WriteDocument(std::span<const CFormulaTree* const> formulas);
std::vector<std::unique_ptr<CFormulaTree>> ReadDocument(
    std::span<const std::uint8_t> bytes, const FormulaFactory& make,
    FormulaBuilding building = FormulaBuilding::kAtOnce);

struct ClipboardFormulas {
    // Whole formulas copied; 0 when the one formula is a part of one.
    std::int32_t wholeCount = 0;
    std::vector<std::unique_ptr<CFormulaTree>> formulas;
};

// `formulas` are whole formulas, or with `partOfOne` the one formula made of
// a copied part.
std::vector<std::uint8_t> WriteClipboardBody(std::span<const CFormulaTree* const> formulas,
                                             bool partOfOne);
// The body's count of whole formulas alone (0 for a part of one), checked
// as the full read checks it, so that a reader can make ready what the
// formulas need before reading them.
std::int32_t ReadClipboardCount(std::span<const std::uint8_t> bytes);
ClipboardFormulas ReadClipboardBody(std::span<const std::uint8_t> bytes,
                                    const FormulaFactory& make);

}  // namespace tq
