/*
 * Gathers the pieces in bytes_ and parses them once no more are needed. The first result stands:
 * later calls to Take, Close or Expire change nothing.
 */
#include "platform/HandoverReader.h"

#include <algorithm>

namespace tq {

std::size_t HandoverReader::Room() const {
    // One byte beyond the longest message is enough to refuse it.
    return Done() ? 0 : kMaxHandoverMessageBytes + 1 - bytes_.size();
}

void HandoverReader::Take(std::span<const std::uint8_t> bytes) {
    if (Done())
        return;
    const std::size_t taken = std::min(bytes.size(), Room());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    if (!HandoverMessageNeedsMore(bytes_))
        result_ = ParseHandoverMessage(bytes_);
}

void HandoverReader::Close() {
    // A message cut in the middle of a unit gives kOddByteCount here, where Expire would say
    // kIncomplete.
    if (!Done())
        result_ = ParseHandoverMessage(bytes_);
}

void HandoverReader::Expire() {
    if (!Done())
        result_ = HandoverRefusal::kIncomplete;
}

}  // namespace tq
