#include "formula/document/DocumentFile.h"

#include <exception>
#include <fstream>
#include <iterator>

#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// The whole file; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    try {
        return ReadDocument(*bytes, make);
    } catch (const std::exception&) {
        // A malformed archive, no key left, no memory for what it claims.
        return std::nullopt;
    }
}

}  // namespace tq
