// Any bytes as what a connection to the running instance sent, whole to the
// parser and in pieces to the reader the instance uses. The first byte says
// how many that follow plan the pieces: each a size, and whether the peer
// closes or the time runs out after it; the rest comes in one piece and the
// peer closes. The rest is the message.
//  - The parser refuses, or gives an absolute path without NUL or lone
//    surrogate that written again gives the same bytes; no proper beginning
//    of a message it takes is taken, and a reader waits for more of it.
//  - The reader is done once the connection ends. It gives a path exactly
//    when what came before it stopped holds a valid message at its start,
//    and that message is what it took; what came being a valid message, it
//    gives its path, however it was cut.
//  - Units of the message, after a '/', written as a message and read in
//    the same pieces, read back unchanged when they are a valid path.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "FuzzInput.h"
#include "platform/HandoverMessage.h"
#include "platform/HandoverReader.h"

namespace {

using namespace tq;

enum class After : std::uint8_t { kMore, kClose, kExpire };

struct Piece {
    std::size_t size;
    After after;
};

// A planned piece: the low six bits its size, the high two what follows.
Piece PlannedPiece(std::uint8_t byte) {
    const std::uint8_t after = byte >> 6;
    return {std::size_t{byte & 0x3Fu}, after == 1   ? After::kClose
                                       : after == 2 ? After::kExpire
                                                    : After::kMore};
}

// Feeds `bytes` in the planned pieces; what the peer got to send before the
// connection ended is `sent`.
HandoverReader ReadInPieces(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> plan,
                            std::vector<std::uint8_t>& sent) {
    HandoverReader reader;
    std::size_t at = 0;
    for (const std::uint8_t planned : plan) {
        const Piece piece = PlannedPiece(planned);
        const auto part = bytes.subspan(at, std::min(piece.size, bytes.size() - at));
        at += part.size();
        sent.insert(sent.end(), part.begin(), part.end());
        reader.Take(part);
        if (piece.after == After::kClose) {
            reader.Close();
            return reader;
        }
        if (piece.after == After::kExpire) {
            reader.Expire();
            return reader;
        }
    }
    const auto rest = bytes.subspan(at);
    sent.insert(sent.end(), rest.begin(), rest.end());
    reader.Take(rest);
    reader.Close();
    return reader;
}

bool IsValidPath(const std::u16string& path) {
    if (path.size() > kMaxHandoverPathUnits || path.find(u'\0') != std::u16string::npos)
        return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == path.size() || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

void CheckParser(std::span<const std::uint8_t> bytes) {
    const HandoverResult result = ParseHandoverMessage(bytes);
    const auto* path = std::get_if<std::u16string>(&result);
    if (!path)
        return;
    fuzz::Check(!path->empty() && path->front() == u'/');
    fuzz::Check(IsValidPath(*path));
    fuzz::Check(!HandoverMessageNeedsMore(bytes));
    const auto again = EncodeHandoverMessage(*path);
    fuzz::Check(std::ranges::equal(again, bytes));
    const auto shorter = bytes.first(bytes.size() - 1);
    fuzz::Check(std::holds_alternative<HandoverRefusal>(ParseHandoverMessage(shorter)));
    fuzz::Check(HandoverMessageNeedsMore(shorter));
}

void CheckReader(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> plan) {
    std::vector<std::uint8_t> sent;
    const HandoverReader reader = ReadInPieces(bytes, plan, sent);
    fuzz::Check(reader.Done() && reader.Room() == 0);
    const std::span<const std::uint8_t> taken = reader.Taken();
    fuzz::Check(taken.size() <= std::min(sent.size(), kMaxHandoverMessageBytes + 1));
    fuzz::Check(std::equal(taken.begin(), taken.end(), sent.begin()));

    const auto* path = std::get_if<std::u16string>(&*reader.Result());
    const HandoverResult whole = ParseHandoverMessage(sent);
    if (const auto* sentPath = std::get_if<std::u16string>(&whole))
        fuzz::Check(path && *path == *sentPath);
    if (path) {
        // Nothing before the message's end was taken for it, nothing after.
        const auto message = EncodeHandoverMessage(*path);
        fuzz::Check(std::ranges::equal(message, taken));
    }
}

void CheckPathRoundTrip(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> plan) {
    std::u16string path = u"/";
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        path.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    const auto message = EncodeHandoverMessage(path);
    std::vector<std::uint8_t> sent;
    const HandoverReader reader = ReadInPieces(message, plan, sent);
    const auto* read = std::get_if<std::u16string>(&*reader.Result());
    fuzz::Check((read != nullptr) == (sent.size() == message.size() && IsValidPath(path)));
    fuzz::Check(!read || *read == path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    if (input.empty())
        return 0;
    const std::size_t planned = std::min<std::size_t>(input[0] % 32, input.size() - 1);
    const auto plan = input.subspan(1, planned);
    const auto bytes = input.subspan(1 + planned);
    CheckParser(bytes);
    CheckReader(bytes, plan);
    CheckPathRoundTrip(bytes, plan);
    return 0;
}
