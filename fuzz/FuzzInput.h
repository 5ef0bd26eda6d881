#pragma once
// Turns the bytes a fuzz target receives into the operands of the number
// classes: a choice among a few, a precision, UTF-16 text and decimal values.

#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "numbers/Real.h"

namespace tq::fuzz {

// A property every input must keep; a broken one is reported as a crash.
inline void Check(bool property) {
    if (!property)
        std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The next byte, 0 once all are used.
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    bool AtEnd() const { return pos_ >= size_; }

    // One of `count` choices.
    std::size_t Choice(std::size_t count) { return Byte() % count; }

    // A precision from 1 to 4096 bits, weighted toward the usual 53.
    std::int32_t Precision() {
        const std::uint8_t high = Byte();
        const std::uint8_t low = Byte();
        if (high == 0)
            return 53;
        return 1 + ((high << 8) | low) % 4096;
    }

    // The rest as UTF-16 text: a byte per unit, except that 0xFF makes the
    // next two bytes one unit, so that units above 0xFF occur too.
    std::u16string RestAsText() {
        std::u16string text;
        while (pos_ < size_) {
            const std::uint8_t b = Byte();
            if (b == 0xFF && pos_ + 2 <= size_) {
                const std::uint8_t hi = Byte();
                text.push_back(static_cast<char16_t>((hi << 8) | Byte()));
            } else {
                text.push_back(static_cast<char16_t>(b));
            }
        }
        return text;
    }

    // The rest as up to `count` texts separated by ';'.
    std::vector<std::string> RestAsTexts(std::size_t count) {
        std::vector<std::string> texts(1);
        while (pos_ < size_) {
            const char c = static_cast<char>(Byte());
            if (c == ';' && texts.size() < count)
                texts.emplace_back();
            else
                texts.back().push_back(c);
        }
        texts.resize(count);
        return texts;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A value read by MPFR (decimal, or 0x.../0b... with a binary exponent p), so
// that the functions see any value, from 1e-10000000 to NaN, whatever our own
// readers accept; 0 for a text MPFR does not read.
inline Real Value(const std::string& text, std::int32_t bits) {
    Real x(bits);
    if (mpfr_set_str(x.Mpfr(), text.c_str(), 0, MPFR_RNDN) != 0)
        mpfr_set_zero(x.Mpfr(), 1);
    return x;
}

}  // namespace tq::fuzz
