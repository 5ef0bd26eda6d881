#pragma once
// A document file read whole: its formulas, or nothing when the file does
// not read or is not a document this program writes.

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "formula/document/DocumentArchive.h"

namespace tq {

// Why a file gave no document: the system's error while reading it, or a
// path that names no regular file; neither when its bytes are no document.
struct DocumentReadFailure {
    std::error_code system;
    bool notRegularFile = false;
};

// Only a regular file is read: a folder, a pipe or a device is refused
// before it is opened.
std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make,
    DocumentReadFailure* failure = nullptr);

}  // namespace tq
