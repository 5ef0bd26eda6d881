#pragma once
// What one connection to the running instance sent, taken as it arrives in
// pieces: the reader decides when it has heard enough and what the message
// was, whatever the pieces' sizes, whether the peer closes early or stays
// silent. The socket code and the tests feed it alike.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/HandoverMessage.h"

namespace tq {

class HandoverReader {
public:
    // Bytes it takes at most from what comes next; a socket reads no more.
    std::size_t Room() const;
    // Bytes that arrived, of which it takes at most Room(); done once the
    // message is whole or can no longer be valid.
    void Take(std::span<const std::uint8_t> bytes);
    // The peer closed: what came is all there is.
    void Close();
    // The time allowed ran out before the message ended.
    void Expire();

    bool Done() const { return result_.has_value(); }
    // Nothing while it still reads.
    const std::optional<HandoverResult>& Result() const { return result_; }
    // What it took, for a finished reader the whole message.
    std::span<const std::uint8_t> Taken() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::optional<HandoverResult> result_;
};

}  // namespace tq
