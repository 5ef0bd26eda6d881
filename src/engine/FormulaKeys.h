#pragma once
// The ranges of formula keys, which name a window's formulas for the engine,
// its messages and its documents. Every window numbers its own.

#include <cstdint>

namespace tq {

// Document formulas: keys from a counter up to the last, then the smallest
// free one; a document holds at most this many formulas.
inline constexpr std::int32_t kLastDocumentKey = 0xFFFE;
// From here on no key is a document formula's.
inline constexpr std::int32_t kFirstNonDocumentFormulaKey = 0xFFFF;
// Include files and user-symbol documents: calculated, never shown.
inline constexpr std::int32_t kFirstIncludeKey = 0x10000;
inline constexpr std::int32_t kLastIncludeKey = 0x7FFFFFF;
// A window's result preview formula.
inline constexpr std::int32_t kPreviewKey = 0x8000000;
// The one formula of the small always-on-top window, which stands after
// every document formula and so may use their definitions.
inline constexpr std::int32_t kSingleFormulaKey = 0x8000001;
// In a result notice: every formula of the window.
inline constexpr std::int32_t kAllFormulas = -1;

constexpr bool IsDocumentFormulaKey(std::int32_t key) {
    return key >= 0 && key < kFirstNonDocumentFormulaKey;
}
// Include files and user-symbol documents: their formulas are never shown,
// so they get no message at all.
constexpr bool IsSilentFormulaKey(std::int32_t key) {
    return key >= kFirstNonDocumentFormulaKey && key < kPreviewKey;
}

}  // namespace tq
