// The Integer reader of one base (TQ_FUZZ_NOTATION: 0 binary, 1 octal,
// 2 decimal, 3 hexadecimal) on any text; what it reads, written in the same
// base, reads back as the same value.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "FuzzInput.h"
#include "numbers/Integer.h"

namespace {

std::optional<tq::Integer> Parse(std::u16string_view text) {
    switch (TQ_FUZZ_NOTATION) {
        case 0:
            return tq::ParseBinaryInteger(text);
        case 1:
            return tq::ParseOctalInteger(text);
        case 2:
            return tq::ParseDecimalInteger(text);
        default:
            return tq::ParseHexInteger(text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const std::optional<tq::Integer> n = Parse(input.RestAsText());
    if (!n)
        return 0;
    const std::optional<tq::Integer> back = Parse(n->ToText(TQ_FUZZ_NOTATION));
    tq::fuzz::Check(back && mpz_cmp(back->Get(), n->Get()) == 0);
    return 0;
}
