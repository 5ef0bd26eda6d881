/*
 * Classifies single UTF-16 code units, by explicit tests up to U+00FF and by binary search in
 * range tables above it. Surrogate halves are not combined.
 */
#include "text/CharClass.h"

#include <algorithm>
#include <iterator>

namespace tq {
namespace {

struct CharRange {
    char16_t first;
    char16_t last;
};

#include "text/CharClassTable.inc"

// The ranges must be sorted and must not overlap, with both ends inclusive: only the last range
// starting at or before c can hold it.
template <size_t N>
bool InRanges(const CharRange (&ranges)[N], char16_t c) {
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                               [](char16_t v, const CharRange& r) { return v < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

}  // namespace

bool IsDigitChar(char16_t c) {
    if (c <= 0xFF)
        return (c >= u'0' && c <= u'9') || c == 0xB2 || c == 0xB3 || c == 0xB9;
    return InRanges(kDigitRanges, c);
}

bool IsLetterChar(char16_t c) {
    if (c <= 0xFF)
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
               (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    return InRanges(kLetterRanges, c);
}

}  // namespace tq
