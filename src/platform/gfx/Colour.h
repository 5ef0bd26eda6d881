#pragma once
// Colours of the drawing layer: 0xAARRGGBB in 32 bits, alpha 255 opaque.

#include <cstdint>

#include "platform/ColorRef.h"

namespace tq::gfx {

using Argb = std::uint32_t;

constexpr Argb kOpaqueBlack = 0xFF000000;

constexpr Argb MakeArgb(std::uint8_t alpha, std::uint8_t red, std::uint8_t green,
                        std::uint8_t blue) {
    return (Argb{alpha} << 24) | (Argb{red} << 16) | (Argb{green} << 8) | Argb{blue};
}

// A colour of the options store (0x00BBGGRR) with the given alpha.
constexpr Argb ArgbFromColorRef(ColorRef colour, std::uint8_t alpha = 255) {
    return MakeArgb(alpha, RedOf(colour), GreenOf(colour), BlueOf(colour));
}

}  // namespace tq::gfx
