#pragma once
// A bitmap of ARGB pixels (not premultiplied), row by row from the top left.
// Copies are independent. Sizes beyond kMaxSide or kMaxPixels, or not
// positive, give the empty image.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Colour.h"

namespace tq::gfx {

class Image {
public:
    static constexpr std::int32_t kMaxSide = 1 << 20;
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

    Image() = default;
    // Fully transparent.
    Image(std::int32_t width, std::int32_t height);
    // The empty image when `pixels` does not hold exactly width x height values.
    static Image FromPixels(std::int32_t width, std::int32_t height, std::span<const Argb> pixels);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool IsEmpty() const { return pixels_.empty(); }

    // 0 (transparent black) outside the image.
    Argb Pixel(std::int32_t x, std::int32_t y) const;
    std::span<const Argb> Pixels() const { return pixels_; }
    std::span<Argb> Pixels() { return pixels_; }

private:
    static bool IsValidSize(std::int32_t width, std::int32_t height);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Argb> pixels_;
};

}  // namespace tq::gfx
