// Draws the four 16 by 16 icons of the suggestion list into TarquilENG/images:
// 206 built-in functions and structures, 207 the user's functions, 208
// built-in constants and units, 209 the user's variables and units. Run by
// hand after a change:
//   cmake --build build --target suggest_icons

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>

namespace {

struct Icon {
    int id;
    QColor fill;
    const char16_t* letter;
    bool italic;
};

// Built-in ones blue and amber, the user's own green and violet.
const Icon kIcons[] = {
    {206, QColor(0x2F, 0x5F, 0xB3), u"f", true},
    {207, QColor(0x2E, 0x8B, 0x3E), u"f", true},
    {208, QColor(0xC0, 0x7A, 0x10), u"\u03C0", false},
    {209, QColor(0x7B, 0x3F, 0xA8), u"x", true},
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_suggest_icons <images folder>\n");
        return 2;
    }
    for (const Icon& icon : kIcons) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(QPen(icon.fill.darker(130), 1.0));
        painter.setBrush(icon.fill);
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(12);
        font.setBold(true);
        font.setItalic(icon.italic);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(1, 0, 14, 15), Qt::AlignCenter, QString::fromUtf16(icon.letter));
        painter.end();
        const QString file =
            QString::fromLocal8Bit(argv[1]) + "/" + QString::number(icon.id) + ".png";
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
