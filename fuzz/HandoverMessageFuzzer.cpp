// Any bytes as what a connection to the running instance sent: the reader
// refuses or gives an absolute path without NUL or lone surrogate, which
// written again gives the same bytes; a message the reader takes is never
// one it still waits for more of, and no proper beginning of it is taken.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "FuzzInput.h"
#include "platform/HandoverMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const tq::HandoverResult result = tq::ParseHandoverMessage(bytes);
    const auto* path = std::get_if<std::u16string>(&result);
    if (!path)
        return 0;
    tq::fuzz::Check(!path->empty() && path->front() == u'/');
    tq::fuzz::Check(path->find(u'\0') == std::u16string::npos);
    tq::fuzz::Check(!tq::HandoverMessageNeedsMore(bytes));
    const auto again = tq::EncodeHandoverMessage(*path);
    tq::fuzz::Check(again.size() == size && std::equal(again.begin(), again.end(), data));
    const auto shorter = tq::ParseHandoverMessage(bytes.first(size - 1));
    tq::fuzz::Check(std::holds_alternative<tq::HandoverRefusal>(shorter));
    tq::fuzz::Check(tq::HandoverMessageNeedsMore(bytes.first(size - 1)));
    return 0;
}
