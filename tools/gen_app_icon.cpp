// Draws the program's icon, a root sign over an empty slot on a blue tile,
// at each size the desktop's hicolor theme takes, into
// share/icons/hicolor/<n>x<n>/apps/tarquil.png. The pictures are kept in the
// sources; redraw them by hand after a change:
//   cmake --build build --target app_icons

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage Draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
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
    QPen stroke(Qt::white, size < 32 ? 22 : 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(stroke);
    p.setBrush(Qt::NoBrush);
    p.drawPath(root);

    // The slot under it, where the formula goes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xB3, 0x3B));
    p.drawRoundedRect(QRectF(150, 92, 62, 96), 10, 10);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_app_icon <share/icons/hicolor>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (const int size : kSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) || !Draw(size).save(folder + QStringLiteral("/tarquil.png"))) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}
