#pragma once
// A picture of the resource library drawn with one colour left out, so that
// what lies behind shows there.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace tq {

class CTransparentBitmapStatic : public QWidget {
public:
    // Shows nothing until SetBitmap.
    explicit CTransparentBitmapStatic(QWidget* parent = nullptr);
    CTransparentBitmapStatic(std::int32_t bitmapId, QRgb transparent, QWidget* parent = nullptr);

    // Bitmap `bitmapId` with the pixels of `transparent` left out; false when
    // the library has no such bitmap (nothing is drawn then).
    bool SetBitmap(std::int32_t bitmapId, QRgb transparent);
    // The picture as drawn: transparent where the colour was.
    const QImage& GetImage() const { return image_; }
    QSize sizeHint() const override;

protected:
    // The smaller of the picture and the widget in each direction, from the
    // top left.
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace tq
