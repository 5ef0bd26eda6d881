/*
 * Loads a picture from the resource library, makes the pixels of one colour fully transparent and
 * paints the result unscaled from the top left. SetBitmap does the pixel work once, so a repaint
 * just copies from image_. A failed load leaves image_ null, which sizeHint and paintEvent test.
 */
#include "controls/CTransparentBitmapStatic.h"

#include <QPainter>
#include <algorithm>

#include "controls/ResourceImages.h"

namespace tq {

CTransparentBitmapStatic::CTransparentBitmapStatic(QWidget* parent) : QWidget(parent) {}

CTransparentBitmapStatic::CTransparentBitmapStatic(std::int32_t bitmapId, QRgb transparent,
                                                   QWidget* parent)
    : QWidget(parent) {
    SetBitmap(bitmapId, transparent);
}

bool CTransparentBitmapStatic::SetBitmap(std::int32_t bitmapId, QRgb transparent) {
    const QImage loaded = LoadResourceImage(bitmapId);
    image_ = loaded.convertToFormat(QImage::Format_ARGB32);
    // Pixels compare with their alpha, so the key is made opaque first: 0x00FF00FF is sought as
    // 0xFFFF00FF.
    const QRgb left = transparent | 0xFF000000u;
    for (int y = 0; y < image_.height(); ++y)
        for (int x = 0; x < image_.width(); ++x)
            if (image_.pixel(x, y) == left)
                image_.setPixel(x, y, 0);
    updateGeometry();
    update();
    return !image_.isNull();
}

QSize CTransparentBitmapStatic::sizeHint() const {
    return image_.isNull() ? QWidget::sizeHint() : image_.size();
}

void CTransparentBitmapStatic::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    const QRect drawn(0, 0, std::min(width(), image_.width()), std::min(height(), image_.height()));
    QPainter painter(this);
    painter.drawImage(drawn, image_, drawn);
}

}  // namespace tq
