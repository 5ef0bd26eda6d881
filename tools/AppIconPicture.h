#pragma once
// The program's icon as the desktop shows it: a root sign over an empty slot
// on a blue tile. One drawing for every picture of it (the hicolor icons of
// gen_app_icon, the window's icon and the about box's picture of
// gen_frame_images).

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace tq::tools {

// Draws the icon into the square (0, 0, size, size) of `p`; `sign` is the
// root sign's colour.
inline void DrawAppIcon(QPainter& p, int size, const QColor& sign = Qt::white) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 256-unit square, scaled.
    p.scale(size / 256.0, size / 256.0);

    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(0x3B, 0x72, 0xC4));
    tile.setColorAt(1, QColor(0x1E, 0x41, 0x7C));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // The root sign and its bar.
    QPainterPath root;
    root.moveTo(40, 140);
    root.lineTo(70, 124);
    root.lineTo(108, 204);
    root.lineTo(150, 52);
    root.lineTo(218, 52);
    QPen stroke(sign, size < 32 ? 22 : 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    p.drawPath(root);

    // The slot under it, where the formula goes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xB3, 0x3B));
    p.drawRoundedRect(QRectF(150, 92, 62, 96), 10, 10);
    p.restore();
}

// The icon at `size` pixels on a transparent ground.
inline QImage AppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    DrawAppIcon(p, size);
    return image;
}

}  // namespace tq::tools
