#pragma once
// A document file read whole: its formulas, or nothing when the file does
// not read or is not a document this program writes.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "formula/document/DocumentArchive.h"

namespace tq {

std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make);

}  // namespace tq
