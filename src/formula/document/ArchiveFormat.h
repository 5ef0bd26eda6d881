#pragma once
// The fixed fields of every formula archive (the header that opens a
// document or a clipboard body, the picture format) and the one failure of
// reading one.

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "numbers/ErrorCodes.h"

namespace tq {

namespace archive {

inline constexpr std::string_view kSignature = "serialization::archive";
inline constexpr std::uint8_t kLibraryVersion = 5;
// The native sizes of int, long, float and double the archive was made with.
inline constexpr std::uint8_t kNativeSizes[] = {4, 4, 4, 8};
inline constexpr std::int32_t kByteOrderProbe = 1;
// A picture's pixels: 32 bits per pixel, blue, green, red, alpha.
inline constexpr std::int32_t kPixelFormatArgb = 0x26200A;

}  // namespace archive

// Bytes that are not an archive of this program's formulas. The framing
// code reports it as its own message: the code is the document's.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const char* what) : std::runtime_error(what) {}
    std::int32_t Code() const { return err::kDocumentUnreadable; }
};

}  // namespace tq
