// Draws the main frame's pictures into TarquilENG/images: the button strips of
// the standard (217), math (148) and letters (302) toolbars, the program's
// icon (128) and the about box's picture (194), both the desktop's icon, and the single-formula
// window's title (292) and close button (293). The standard strip is 24-bit on the button face
// (192, 192, 192), which the bar replaces by the desktop's; the letters come from the string table.
// Run by hand after a change:
//   cmake --build build --target frame_images

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "AppIconPicture.h"
#include "platform/ResourceLibrary.h"

namespace {

// Side of a square toolbar cell in pixels. The drawing functions below write their coordinates for
// a cell of 16, so changing this alone would not scale them.
constexpr int kButton = 16;
// Also painted over the middle of the gear below, so that its hub looks like a hole in the strip's
// background.
const QColor kFace(192, 192, 192);
const QColor kInk(0, 0, 0);
const QColor kBlue(0x20, 0x50, 0xB0);

using Names = std::map<std::int32_t, std::u16string>;
using Draw = std::function<void(QPainter&)>;

// Sizes are in pixels, not points, so the text does not grow or shrink with the screen's
// resolution.
QFont Font(int pixels, bool bold = false, bool serif = false) {
    QFont font(serif ? "DejaVu Serif" : "DejaVu Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A sheet with a folded corner, its top left at (x, y). The half pixels put the centre of a
// 1-pixel pen in the middle of a pixel, which keeps straight edges sharp under antialiasing. The
// pen and brush are left changed, and the white fill covers whatever was drawn beneath.
void Page(QPainter& p, double x, double y) {
    QPainterPath page;
    page.moveTo(x + 0.5, y + 0.5);
    page.lineTo(x + 7.5, y + 0.5);
    page.lineTo(x + 10.5, y + 3.5);
    page.lineTo(x + 10.5, y + 13.5);
    page.lineTo(x + 0.5, y + 13.5);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(x + 7.5, y + 0.5), QPointF(x + 7.5, y + 3.5));
    p.drawLine(QPointF(x + 7.5, y + 3.5), QPointF(x + 10.5, y + 3.5));
}

void Arrow(QPainter& p, bool left) {
    p.save();
    if (!left) {
        // Together the two calls map x to 16 - x, so the tip of the head at x = 1 lands on x = 15
        // and one set of points serves both directions. The save and restore keep the mirroring
        // inside this function.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath curve;
    curve.moveTo(4, 6);
    curve.cubicTo(9, 2, 15, 5, 12, 13);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(7, 2), QPointF(7, 10)}));
    p.restore();
}

std::vector<Draw> StandardButtons() {
    // The place in this list is the place in the strip: the first entry fills pixels 0 to 15, the
    // second 16 to 31. Inserting or reordering entries shifts the pictures under the toolbar's
    // buttons.
    return {
        [](QPainter& p) { Page(p, 2, 1); },
        [](QPainter& p) {
            p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
            p.setBrush(QColor(0xF0, 0xC8, 0x40));
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.drawRect(QRectF(1.5, 2.5, 5, 2));
        },
        [](QPainter& p) {
            p.setPen(QPen(kInk, 1));
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(0xD0, 0xD0, 0xD0));
            p.drawRect(QRectF(4.5, 9.5, 7, 5));
        },
        [](QPainter& p) {
            p.setPen(QPen(kInk, 1.2));
            p.drawLine(QPointF(4, 1), QPointF(10, 10));
            p.drawLine(QPointF(12, 1), QPointF(6, 10));
            // Without this the rings of the scissors would be filled by any brush set before them.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 1.5));
            p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
            p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
        },
        [](QPainter& p) {
            Page(p, 1, 0);
            // Drawn second, 4 pixels to the right and 2 down, so that it hides part of the first
            // sheet.
            Page(p, 5, 2);
        },
        [](QPainter& p) {
            p.setPen(QPen(QColor(0x60, 0x40, 0x10), 1));
            p.setBrush(QColor(0xC0, 0x90, 0x50));
            p.drawRect(QRectF(1.5, 2.5, 10, 12));
            p.setBrush(QColor(0x90, 0x90, 0x90));
            p.drawRect(QRectF(4.5, 1.5, 4, 2));
            // The sheet goes last to lie on top of the board and its clip.
            Page(p, 5, 2);
        },
        [](QPainter& p) { Arrow(p, true); },
        [](QPainter& p) { Arrow(p, false); },
        [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x10, 0x80, 0x20));
            p.drawRect(QRectF(2, 4, 12, 3));
            p.drawRect(QRectF(2, 9, 12, 3));
        },
        [](QPainter& p) {
            p.setPen(QPen(QColor(0x80, 0x00, 0x00), 1));
            p.setBrush(QColor(0xD0, 0x20, 0x20));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5, 5, 6, 6));
        },
        [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x50, 0x50, 0x60));
            // With the origin in the middle of the cell, one tooth can be drawn eight times by
            // turning the painter.
            p.translate(8, 8);
            for (int i = 0; i < 8; ++i) {
                p.drawRect(QRectF(-1.5, -7.5, 3, 4));
                // Eight turns of 45 degrees make 360, so the painter ends up as it began. The
                // teeth reach from 3.5 to 7.5 pixels off the centre, and the disc of radius 5
                // drawn next covers their inner ends.
                p.rotate(45);
            }
            p.drawEllipse(QPointF(0, 0), 5, 5);
            p.setBrush(kFace);
            p.drawEllipse(QPointF(0, 0), 2, 2);
            // This clears the strip's offset to the cell as well as the gear's own shift, so
            // nothing more may be drawn in this cell after it. Strip gets its transform back from
            // its own restore.
            p.resetTransform();
        },
        [](QPainter& p) {
            p.setPen(QPen(QColor(0x10, 0x30, 0x90), 1));
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
            p.setPen(Qt::white);
            p.setFont(Font(12, true));
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        },
    };
}

// Each math group by a sign of what it holds.
std::vector<Draw> MathButtons() {
    const auto sign = [](const char* text, int pixels, bool serif) -> Draw {
        // Captured by value because the function runs after `sign` has returned. The text stays a
        // bare pointer, which is fine for the string literals passed below but not for a temporary
        // string.
        return [text, pixels, serif](QPainter& p) {
            p.setPen(kInk);
            p.setFont(Font(pixels, false, serif));
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(text));
        };
    };
    // Longer signs get smaller sizes to fit 16 pixels: 14 for the root, 8 for the three letters of
    // sin. The escapes must be compiled as UTF-8, since fromUtf8 decodes them.
    return {sign("\u221A", 14, false), sign("sin", 8, true),      sign("sh", 9, true),
            sign("ln", 10, true),      sign("\u2227", 13, false), sign("\u00B0", 14, false)};
}

std::vector<Draw> LetterButtons(const Names& names) {
    std::vector<Draw> cells;
    // 443 - 396 + 1 = 48 cells, which makes the strip 768 pixels wide.
    for (std::int32_t id = 396; id <= 443; ++id) {
        const auto found = names.find(id);
        // An id without a string still gets a cell, only a blank one, so that the letters after it
        // keep their places.
        const QString letter =
            found == names.end() ? QString() : QString::fromStdU16String(found->second);
        cells.push_back([letter](QPainter& p) {
            p.setPen(kInk);
            p.setFont(Font(13, false, true));
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
        });
    }
    return cells;
}

// Lays the cells side by side in one row; 12 cells give an image of 192 by 16 pixels.
QImage Strip(const std::vector<Draw>& cells, const QColor& background) {
    QImage image(kButton * static_cast<int>(cells.size()), kButton, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Each cell starts from the same painter state, whatever pen, brush or transform the one
        // before it left.
        painter.save();
        painter.translate(static_cast<double>(i) * kButton, 0);
        // Set after the translation, so the rectangle is in the cell's own coordinates; strokes
        // that run over the edge do not reach the neighbours.
        painter.setClipRect(0, 0, kButton, kButton);
        cells[i](painter);
        painter.restore();
    }
    return image;
}

QImage Icon() {
    return tq::tools::AppIcon(64);
}

// The icon on white, which the about box leaves out: its white sign is
// drawn a shade off white so that it stays.
QImage AboutPicture() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    tq::tools::DrawAppIcon(painter, 64, QColor(254, 254, 254));
    return image;
}

QImage Title() {
    QImage image(60, 15, QImage::Format_RGB32);
    // The format has no alpha and a new image's pixels are uninitialised, so the whole background
    // has to be painted before the text.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(kBlue);
    painter.setFont(Font(12, true));
    painter.drawText(QRectF(0, 0, 60, 15), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Tarquil"));
    return image;
}

QImage CloseButton() {
    // An alpha channel, with the image cleared to transparent first, leaves only the cross visible
    // on whatever lies behind the button.
    QImage image(11, 11, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The round caps add half the pen's width, 0.8, at each end: a stroke from 2 to 9 covers about
    // 1.2 to 9.8 and stays inside the 11 pixels.
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2, 2), QPointF(9, 9));
    painter.drawLine(QPointF(9, 2), QPointF(2, 9));
    return image;
}

// The font combo's marks on magenta, which is transparent: a device font's
// (a small printer) and an outline font's (an outlined letter), 15 pixels
// each.
QImage FontMarks() {
    QImage image(30, 15, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    // Antialiasing is not switched on here: blended edge pixels would no longer be exactly magenta
    // and would show as a coloured fringe.
    QPainter painter(&image);
    painter.setPen(kInk);
    painter.setBrush(kFace);
    painter.drawRect(2, 6, 10, 5);
    painter.drawRect(4, 3, 6, 3);
    painter.drawRect(4, 11, 6, 2);
    QPainterPath letter;
    // As a path the letter has an outline for the pen and an inside for the brush, which drawText
    // would not give. It starts at x = 17, in the second half of the 30 pixels.
    letter.addText(QPointF(17, 13), Font(14, true, true), QStringLiteral("A"));
    painter.setBrush(Qt::white);
    painter.setPen(QPen(kBlue, 1));
    painter.drawPath(letter);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when it is built;
    // with this one no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_frame_images <strings.tsv> <output folder>\n");
        return 2;
    }
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const Names names = tq::ParseStringTable(QString::fromUtf8(table.readAll()).toStdU16String());
    // The number is both the picture's id and its file name. All the images are drawn in memory
    // before the first is saved.
    const std::pair<int, QImage> images[] = {
        {217, Strip(StandardButtons(), kFace)},
        {148, Strip(MathButtons(), kFace)},
        {302, Strip(LetterButtons(names), kFace)},
        {128, Icon()},
        {194, AboutPicture()},
        {292, Title()},
        {293, CloseButton()},
        {175, FontMarks()},
    };
    for (const auto& [id, image] : images) {
        const QString file = QString::fromLocal8Bit(argv[2]) + "/" + QString::number(id) + ".png";
        // Saving does not create the folder, so it must exist already. The first failure ends the
        // run, and the files saved before it remain.
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
