/*
 * Converts between UTF-16 text and single-byte or UTF-8 strings, lower-cases it and cuts pieces
 * out of it. The functions share no state and return new strings. Text that cannot be converted is
 * replaced character by character instead of failing the call.
 */
#include "text/StringHelpers.h"

namespace tq {

// Writes one byte per code unit, so a surrogate pair becomes "@@".
std::string NarrowString(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += c <= 0xFF ? static_cast<char>(c) : '@';
    return out;
}

std::u16string WidenString(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

std::u16string WidenCString(const char* text) {
    return text ? WidenString(text) : std::u16string();
}

namespace {

// The capital/small pairs of Windows-1251: Latin A-Z, the basic Cyrillic
// capitals, the extra Cyrillic capitals of the 0x400 block and Ghe with upturn.
char16_t Lower1251(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    // Adds 0x50, so 0x401 becomes 0x451. 0x40D is left unchanged.
    if (c >= 0x401 && c <= 0x40F && c != 0x40D)
        return c + 0x50;
    if (c == 0x490)
        return 0x491;
    return c;
}

}  // namespace

// Each code unit maps to exactly one, so lengths and positions match those of the input.
std::u16string ToLowerCase(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += Lower1251(c);
    return out;
}

std::u16string LeftString(std::u16string_view text, std::size_t n) {
    return std::u16string(text.substr(0, n));
}

std::u16string RightString(std::u16string_view text, std::size_t n) {
    // Without this check the subtraction below would wrap around for an n larger than the text.
    if (n >= text.size())
        return std::u16string(text);
    return std::u16string(text.substr(text.size() - n));
}

std::u16string MidString(std::u16string_view text, std::size_t start, std::size_t count) {
    // substr throws when the start lies past the end; a count that is too large is merely cut
    // short.
    if (start >= text.size())
        return {};
    return std::u16string(text.substr(start, count));
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins the pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra increment skips the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner is written as the replacement character.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes the lead byte announces; -1 marks a byte that cannot
        // start a sequence.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1F)
                      : extra == 2 ? (b & 0x0F)
                                   : (b & 0x07);
        // Also fails a sequence cut off by the end of the text, so the loop below never reads past
        // it.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Testing ok first keeps an extra of -1 from indexing kMin. C0 80 decodes to 0, below the
        // two-byte minimum 0x80, and is rejected.
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out += u'\uFFFD';
            // Skips only one byte, so decoding resumes at the very next one: a text ending in E2
            // 82 yields two replacement characters.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the value into two halves of ten bits: 0x1F600 leaves 0xF600, which gives
            // D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return out;
}

}  // namespace tq
