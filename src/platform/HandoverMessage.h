#pragma once
// The one message a second start sends the running instance: a kind (1, open
// a document), a 32-bit count of UTF-16 units, then that many units of an
// absolute path, every field little-endian. Reading it is one pure function
// from the bytes a connection gave to a path or the reason it was refused.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tq {

enum class HandoverKind : std::uint32_t { kOpenDocument = 1 };

enum class HandoverRefusal : std::uint8_t {
    kIncomplete,     // fewer bytes than the header and the count declare
    kWrongKind,      // a kind other than kOpenDocument
    kTooLong,        // more units than kMaxHandoverPathUnits
    kOddByteCount,   // the units do not divide into whole pairs of bytes
    kTrailingData,   // bytes beyond the declared path
    kEmbeddedNul,    // a zero unit inside the path
    kLoneSurrogate,  // a surrogate without its pair
    kNotAbsolute,    // an empty path or one that does not begin with '/'
};

inline constexpr std::uint32_t kMaxHandoverPathUnits = 32768;
inline constexpr std::size_t kHandoverHeaderBytes = 8;
// No valid message is longer: a reader stops taking bytes beyond it.
inline constexpr std::size_t kMaxHandoverMessageBytes =
    kHandoverHeaderBytes + 2 * std::size_t{kMaxHandoverPathUnits};

using HandoverResult = std::variant<std::u16string, HandoverRefusal>;

// The whole of what one connection sent.
HandoverResult ParseHandoverMessage(std::span<const std::uint8_t> bytes);

// Whether `bytes` is a valid message's beginning that lacks its end; false
// once the message is complete or can already be told to be refused.
bool HandoverMessageNeedsMore(std::span<const std::uint8_t> bytes);

// The message that asks the running instance to open `absolutePath`.
std::vector<std::uint8_t> EncodeHandoverMessage(std::u16string_view absolutePath);

const char* HandoverRefusalName(HandoverRefusal refusal);

}  // namespace tq
