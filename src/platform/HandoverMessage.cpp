/*
 * Encodes a path as the message's bytes, and checks received bytes before giving the path back.
 * The header is judged first, so a wrong kind or an excessive count is refused whatever follows
 * it. HandoverMessageNeedsMore repeats those header tests and must stay in step with
 * ParseHandoverMessage, because a reader parses as soon as it returns false.
 */
#include "platform/HandoverMessage.h"

namespace tq {

namespace {

// The caller makes sure that four bytes lie at `at`. Built by shifts, the value is the same on any
// host: bytes 01 02 00 00 give 0x0201.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void WriteU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool IsHigh(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLow(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

HandoverResult ParseHandoverMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHandoverHeaderBytes)
        return HandoverRefusal::kIncomplete;
    if (ReadU32(bytes, 0) != static_cast<std::uint32_t>(HandoverKind::kOpenDocument))
        return HandoverRefusal::kWrongKind;
    const std::uint32_t units = ReadU32(bytes, 4);
    // Tested before the reserve below, so that a huge declared count allocates nothing.
    if (units > kMaxHandoverPathUnits)
        return HandoverRefusal::kTooLong;
    const std::size_t body = bytes.size() - kHandoverHeaderBytes;
    // Comes before the length comparisons: with 3 units declared, a body of 5 bytes is an odd
    // count, not an incomplete message.
    if (body % 2 != 0)
        return HandoverRefusal::kOddByteCount;
    if (body / 2 < units)
        return HandoverRefusal::kIncomplete;
    if (body / 2 > units)
        return HandoverRefusal::kTrailingData;

    std::u16string path;
    path.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const std::size_t at = kHandoverHeaderBytes + 2 * i;
        path.push_back(static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8));
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        if (unit == 0)
            return HandoverRefusal::kEmbeddedNul;
        // The low half of a proper pair is skipped below, so one met here has no high half before
        // it.
        if (IsLow(unit))
            return HandoverRefusal::kLoneSurrogate;
        if (IsHigh(unit)) {
            if (i + 1 == path.size() || !IsLow(path[i + 1]))
                return HandoverRefusal::kLoneSurrogate;
            ++i;
        }
    }
    // The empty test must come first, as front() needs at least one unit.
    if (path.empty() || path.front() != u'/')
        return HandoverRefusal::kNotAbsolute;
    return path;
}

bool HandoverMessageNeedsMore(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHandoverHeaderBytes)
        return true;
    if (ReadU32(bytes, 0) != static_cast<std::uint32_t>(HandoverKind::kOpenDocument))
        return false;
    const std::uint32_t units = ReadU32(bytes, 4);
    // A count over the limit returns false, since waiting for more bytes could not make it valid.
    // With 3 units declared, the message is whole at 8 + 6 = 14 bytes.
    return units <= kMaxHandoverPathUnits &&
           bytes.size() < kHandoverHeaderBytes + 2 * std::size_t{units};
}

// The path is not checked here; the parser refuses a relative or overlong one. "/a" becomes 01 00
// 00 00, 02 00 00 00, 2F 00, 61 00.
std::vector<std::uint8_t> EncodeHandoverMessage(std::u16string_view absolutePath) {
    std::vector<std::uint8_t> out;
    out.reserve(kHandoverHeaderBytes + 2 * absolutePath.size());
    WriteU32(out, static_cast<std::uint32_t>(HandoverKind::kOpenDocument));
    WriteU32(out, static_cast<std::uint32_t>(absolutePath.size()));
    for (const char16_t unit : absolutePath) {
        out.push_back(static_cast<std::uint8_t>(unit));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

const char* HandoverRefusalName(HandoverRefusal refusal) {
    switch (refusal) {
        case HandoverRefusal::kIncomplete:
            return "incomplete";
        case HandoverRefusal::kWrongKind:
            return "wrong kind";
        case HandoverRefusal::kTooLong:
            return "too long";
        case HandoverRefusal::kOddByteCount:
            return "odd byte count";
        case HandoverRefusal::kTrailingData:
            return "trailing data";
        case HandoverRefusal::kEmbeddedNul:
            return "embedded NUL";
        case HandoverRefusal::kLoneSurrogate:
            return "lone surrogate";
        case HandoverRefusal::kNotAbsolute:
            return "not absolute";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

}  // namespace tq
