/*
 * Builds bitmaps in which both sides are positive and the buffer holds exactly width times height
 * pixels, or in which the sides are zero and the buffer is empty.
 */
#include "platform/gfx/Image.h"

namespace tq::gfx {

bool Image::IsValidSize(std::int32_t width, std::int32_t height) {
    // The product is taken in 64 bits, since two allowed sides can reach 2^40; 65536 x 4096 is
    // exactly the 2^28 limit and passes.
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           std::int64_t{width} * height <= kMaxPixels;
}

Image::Image(std::int32_t width, std::int32_t height) {
    if (!IsValidSize(width, height))
        return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

Image Image::FromPixels(std::int32_t width, std::int32_t height, std::span<const Argb> pixels) {
    if (!IsValidSize(width, height) ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return Image();
    Image image;
    image.width_ = width;
    image.height_ = height;
    image.pixels_.assign(pixels.begin(), pixels.end());
    return image;
}

Argb Image::Pixel(std::int32_t x, std::int32_t y) const {
    // Without the test on x, x == width_ would read the first pixel of the next row.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

}  // namespace tq::gfx
