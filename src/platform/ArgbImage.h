#pragma once
// An image as plain 32-bit pixels (0xAARRGGBB, rows from the top): the form in
// which the platform layer hands images to folders that must not see Qt.

#include <cstdint>
#include <vector>

namespace tq {

struct ArgbImage {
    int width = 0;
    int height = 0;
    // width * height pixels, row by row.
    std::vector<std::uint32_t> pixels;

    bool IsNull() const { return pixels.empty(); }
    std::uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    friend bool operator==(const ArgbImage&, const ArgbImage&) = default;
};

constexpr std::uint8_t AlphaOf(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb >> 24);
}

}  // namespace tq
