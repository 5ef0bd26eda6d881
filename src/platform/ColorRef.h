#pragma once
// Colours as the options store keeps them: 0x00BBGGRR in 32 bits.

#include <cstdint>

namespace tq {

using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ColorRef{red} | (ColorRef{green} << 8) | (ColorRef{blue} << 16);
}
constexpr std::uint8_t RedOf(ColorRef colour) {
    return colour & 0xFF;
}
constexpr std::uint8_t GreenOf(ColorRef colour) {
    return (colour >> 8) & 0xFF;
}
constexpr std::uint8_t BlueOf(ColorRef colour) {
    return (colour >> 16) & 0xFF;
}

}  // namespace tq
