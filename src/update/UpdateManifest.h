#pragma once
// The update server's manifest: which data files exist and their CRC-32s.
// The reader accepts only entries that name a document inside the include,
// tasks or values folder by plain portable names, so a hostile manifest can
// neither steer a write anywhere else nor leave a file whose name a shell, a
// URL or a later reader would take for something else; anything it cannot
// trust is skipped or refused.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

struct ManifestLimits {
    std::size_t maxBytes = 1 << 20;
    std::size_t maxEntries = 10'000;
    std::size_t maxDepth = 16;  // of nested "dir" elements
    std::size_t maxName = 255;  // bytes of one segment
};

struct ManifestEntry {
    // Segments joined by "/", the first being include, tasks or values.
    std::string path;
    std::uint32_t crc = 0;
    bool operator==(const ManifestEntry&) const = default;
};

struct Manifest {
    std::string version;  // the server's; empty: nothing to update
    std::vector<ManifestEntry> entries;
    std::size_t skipped = 0;  // entries refused one by one
};

enum class ManifestError : std::uint8_t {
    None,
    TooLarge,
    ZeroByte,
    NotXml,
    TooDeep,
    TooManyEntries,
};

struct ManifestResult {
    ManifestError error = ManifestError::None;
    Manifest manifest;  // empty unless error is None
};

// The extension of every document in the data folders.
inline constexpr std::string_view kDataFileExtension = ".tqx";

// True for a plain portable name of at most `maxBytes`: ASCII letters,
// digits, '.', '-', '_' and blanks, beginning with a letter, a digit or '_'
// and ending in no blank.
bool IsPortableName(std::string_view name, std::size_t maxBytes);
// A portable name that ends in kDataFileExtension after a stem of its own.
bool IsDataFileName(std::string_view name, std::size_t maxBytes);

// Reads CRC text: unsigned decimal that fits 32 bits, nothing else.
bool ParseCrcText(std::string_view text, std::uint32_t& crc);

ManifestResult ParseManifest(std::span<const std::uint8_t> text, const ManifestLimits& limits = {});

}  // namespace tq
