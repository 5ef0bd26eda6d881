#pragma once
// A document file read whole: its formulas, or nothing when the file does
// not read or is not a document this program writes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "formula/document/DocumentArchive.h"

namespace tq {

// The largest document file that is read. A document is held three times
// while it opens (its bytes, the formulas read from them, the pictures they
// draw), and a picture's pixels take as much memory as in the file: 64 MiB
// keeps one document within a few hundred megabytes, and is still eight
// full-screen pictures.
inline constexpr std::uint64_t kLargestDocumentFile = std::uint64_t{64} << 20;

// Why a file gave no document: the system's error while reading it (no
// memory for it among them), a path that names no regular file, or a file
// larger than the largest document; none of them when its bytes are no
// document.
struct DocumentReadFailure {
    std::error_code system;
    bool notRegularFile = false;
    bool tooLarge = false;
};

// Only a regular file is read: a folder, a pipe or a device is refused
// before it is opened, a file larger than kLargestDocumentFile before it is
// read (and when it grows beyond it while read: a file of the kernel's
// gives its size only by its end).
std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make,
    DocumentReadFailure* failure = nullptr, FormulaBuilding building = FormulaBuilding::kAtOnce);

}  // namespace tq
