#include "platform/ImageList.h"

#include <QImage>
#include <climits>

namespace tq {

struct ImageList::Strip {
    QImage pixels;
    int cellWidth = 0;
    int count = 0;
};

ImageList::ImageList() = default;
ImageList::~ImageList() = default;
ImageList::ImageList(ImageList&&) noexcept = default;
ImageList& ImageList::operator=(ImageList&&) noexcept = default;

bool ImageList::Create(std::span<const std::uint8_t> encoded, int cellWidth, ColorRef mask) {
    strip_.reset();
    if (cellWidth <= 0 || encoded.empty() || encoded.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    QImage image;
    if (!image.loadFromData(encoded.data(), static_cast<int>(encoded.size())) ||
        image.width() < cellWidth)
        return false;

    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(RedOf(mask), GreenOf(mask), BlueOf(mask));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }

    auto strip = std::make_unique<Strip>();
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

QImage ImageList::Image(int index) const {
    if (!strip_ || index < 0 || index >= strip_->count)
        return QImage();
    return strip_->pixels.copy(index * strip_->cellWidth, 0, strip_->cellWidth,
                               strip_->pixels.height());
}

}  // namespace tq
