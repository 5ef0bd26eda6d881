/*
 * Keeps a decoded bitmap as one strip of 32-bit pixels and copies single cells out on request.
 * Until Create succeeds strip_ is null, and then the sizes are zero and Image gives a null image.
 */
#include "platform/ImageList.h"

#include <QImage>
#include <climits>
#include <cstddef>

namespace tq {

static_assert(sizeof(QRgb) == sizeof(std::uint32_t), "ARGB32 pixels are copied as they lie");

struct ImageList::Strip {
    QImage pixels;
    int cellWidth = 0;
    int count = 0;
};

// Defined here, where Strip is complete, as unique_ptr needs to delete it.
ImageList::ImageList() = default;
ImageList::~ImageList() = default;
ImageList::ImageList(ImageList&&) noexcept = default;
ImageList& ImageList::operator=(ImageList&&) noexcept = default;

bool ImageList::Create(std::span<const std::uint8_t> encoded, int cellWidth, ColorRef mask) {
    // Dropped first, so that a failure leaves the list empty rather than with its old images.
    strip_.reset();
    if (cellWidth <= 0 || encoded.empty() || encoded.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    QImage image;
    if (!image.loadFromData(encoded.data(), static_cast<int>(encoded.size())) ||
        image.width() < cellWidth)
        return false;

    // Gives every pixel 32 bits with alpha, so that the lines can be read as QRgb and cleared.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // qRgb sets alpha to 255, so only fully opaque pixels match the mask.
    const QRgb key = qRgb(RedOf(mask), GreenOf(mask), BlueOf(mask));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }

    auto strip = std::make_unique<Strip>();
    // A width of 100 with cells of 16 gives 6 images; the last 4 columns are never reached.
    strip->count = image.width() / cellWidth;
    strip->cellWidth = cellWidth;
    strip->pixels = std::move(image);
    strip_ = std::move(strip);
    return true;
}

int ImageList::Count() const {
    return strip_ ? strip_->count : 0;
}
int ImageList::CellWidth() const {
    return strip_ ? strip_->cellWidth : 0;
}
int ImageList::CellHeight() const {
    return strip_ ? strip_->pixels.height() : 0;
}

ArgbImage ImageList::Image(int index) const {
    ArgbImage cell;
    if (!strip_ || index < 0 || index >= strip_->count)
        return cell;
    cell.width = strip_->cellWidth;
    cell.height = strip_->pixels.height();
    cell.pixels.reserve(static_cast<std::size_t>(cell.width) * cell.height);
    for (int y = 0; y < cell.height; ++y) {
        // Cell 2 of width 16 starts at column 32 of each line.
        const auto* line = reinterpret_cast<const QRgb*>(strip_->pixels.constScanLine(y)) +
                           static_cast<std::ptrdiff_t>(index) * cell.width;
        cell.pixels.insert(cell.pixels.end(), line, line + cell.width);
    }
    return cell;
}

}  // namespace tq
