#include "formula/document/DocumentFile.h"

#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>

#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// The whole file; nothing, with the reason, when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       DocumentReadFailure& failure) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        failure.system = error;
        return std::nullopt;
    }
    // A pipe or a device would block the reader or never end.
    if (!std::filesystem::is_regular_file(status)) {
        failure.notRegularFile = true;
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failure.system = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        failure.system = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::optional<std::vector<std::unique_ptr<CFormulaTree>>> ReadDocumentFile(
    const std::filesystem::path& path, const FormulaFactory& make, DocumentReadFailure* failure) {
    DocumentReadFailure unused;
    const auto bytes = ReadWholeFile(path, failure ? *failure : unused);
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
