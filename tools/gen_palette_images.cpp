// Draws the palette bitmaps of the math toolbar (one cell per palette row of
// the command table, in its order; white background, which the palettes treat
// as transparent) into TarquilENG/images. The names come from the resource
// library's string table, so the pictures match the texts. Run by hand after
// a change:
//   cmake --build build --target palette_images

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "catalogue/CommandTable.h"
#include "platform/ResourceLibrary.h"

namespace {

// Shared by all palettes; the width of a cell comes from each palette's own entry. The fixed
// offsets in the functions below are chosen for this height.
constexpr int kCellHeight = 21;
const QColor kInk(0, 0, 0);
const QColor kSlot(0x40, 0x60, 0xC0);

using Names = std::map<std::int32_t, std::u16string>;
using Draw = std::function<void(QPainter&, const QRectF&)>;

// Takes fractions of a pixel, which Fitting needs for its half-pixel steps; a font's pixel size is
// a whole number, so the size is set in points. At 96 dots an inch 16 pixels become 12 points.
QFont Font(double pixels, bool serif = false, bool italic = false) {
    QFont font(serif ? "DejaVu Serif" : "DejaVu Sans");
    font.setPixelSize(1);
    font.setPointSizeF(pixels * 72.0 / 96.0);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// An empty argument slot, as formulas show one.
void Slot(QPainter& p, const QRectF& r) {
    p.save();
    p.setPen(QPen(kSlot, 1.0));
    p.setBrush(Qt::NoBrush);
    // The frame is drawn half a pixel inside `r`, so a 1-pixel pen fills whole pixels and stays
    // within it: for a width of 7 the lines cover the first and the seventh pixel.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void Text(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
          Qt::Alignment align = Qt::AlignCenter) {
    // Puts the caller's pen and font back, so a function can write text between its own strokes.
    p.save();
    p.setPen(kInk);
    p.setFont(font);
    p.drawText(r, align, text);
    p.restore();
}

// The advance, meaning how far the next letter would move, and not the extent of the ink; slanted
// letters may reach a little past it.
double Width(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The largest font up to `pixels` that fits the text into `width`.
QFont Fitting(const QString& text, double width, double pixels, bool serif = false) {
    QFont font = Font(pixels, serif);
    // Goes down by half a pixel until the text fits or the size reaches 5. From 11 that is at most
    // 12 steps. At 5 the text may still be too wide, and then the cell's clip cuts it. An empty
    // text fits at once.
    while (pixels > 5 && Width(text, font) > width) {
        pixels -= 0.5;
        font = Font(pixels, serif);
    }
    return font;
}

Draw Glyph(QString glyph, double pixels, bool serif = false) {
    // Copies its arguments, as do the other functions that return a Draw: the picture is drawn
    // later from main, when these parameters are gone.
    return [=](QPainter& p, const QRectF& r) { Text(p, r, glyph, Font(pixels, serif)); };
}

// A name followed by its argument slot.
Draw NameWithSlot(QString name) {
    return [=](QPainter& p, const QRectF& r) {
        const double slot = 6, gap = 2;
        // Keeps room for the slot (6), the gap (2) and a margin of 4. In a cell 40 wide the name
        // may take 28, the whole then at most 36, which leaves 2 pixels on each side.
        QFont font = Fitting(name, r.width() - slot - gap - 4, 11);
        double w = Width(name, font) + gap + slot;
        double x = r.left() + (r.width() - w) / 2;
        Text(p, QRectF(x, r.top(), w, r.height()), name, font, Qt::AlignLeft | Qt::AlignVCenter);
        Slot(p, QRectF(x + w - slot, r.center().y() - 3, slot, 7));
    };
}

// The slots lie 3 pixels from the top and bottom. In a cell of 21 they cover 3 to 9 and 12 to 18,
// with the bar between them at 10.5.
Draw Fraction() {
    return [](QPainter& p, const QRectF& r) {
        QPointF c = r.center();
        Slot(p, QRectF(c.x() - 4, r.top() + 3, 8, 6));
        Slot(p, QRectF(c.x() - 4, r.bottom() - 9, 8, 6));
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() + 7, c.y()));
    };
}

Draw Root(bool withIndex) {
    return [=](QPainter& p, const QRectF& r) {
        // The sign is one open stroke: a short tick, down to `b`, up to `t`, then the bar to 2
        // pixels short of the right edge.
        double l = r.left() + 3, t = r.top() + 4, b = r.bottom() - 3;
        QPainterPath sign;
        sign.moveTo(l, r.center().y() + 1);
        sign.lineTo(l + 2, r.center().y());
        sign.lineTo(l + 5, b);
        sign.lineTo(l + 8, t);
        sign.lineTo(r.right() - 2, t);
        p.setPen(QPen(kInk, 1.2));
        p.drawPath(sign);
        // Ends 19 pixels from the cell's left, so a cell needs at least 21 for the bar to cover
        // the whole slot.
        Slot(p, QRectF(l + 9, t + 4, 7, 8));
        // The index sits in the free corner above the tick.
        if (withIndex)
            Slot(p, QRectF(r.left() + 1, r.top() + 3, 4, 5));
    };
}

// A base slot with a smaller slot, or a text, raised or lowered beside it.
Draw Script(bool raised, QString script = {}) {
    // Without a text the script is a slot 5 wide, so the pair measures 7 + 1 + 5 = 13 and starts
    // 5.5 pixels into a cell of 24.
    return [=](QPainter& p, const QRectF& r) {
        QFont font = Fitting(script, r.width() - 10, 8);
        double scriptWidth = script.isEmpty() ? 5 : Width(script, font);
        double w = 7 + 1 + scriptWidth;
        double x = r.left() + (r.width() - w) / 2;
        // The base moves opposite to the script to keep both inside the cell. Raised, the base
        // covers 8 to 17 and the script starts at 2; lowered, the base covers 4 to 13 and the
        // script starts at 11.
        double baseTop = raised ? r.top() + 8 : r.top() + 4;
        Slot(p, QRectF(x, baseTop, 7, 9));
        QRectF at(x + 8, raised ? r.top() + 2 : r.top() + 11, scriptWidth, 7);
        if (script.isEmpty())
            Slot(p, at.adjusted(0, 0, 0, -1));
        else
            Text(p, at.adjusted(0, -2, 2, 2), script, font, Qt::AlignLeft | Qt::AlignVCenter);
    };
}

Draw Brackets(QString open, QString close) {
    return [=](QPainter& p, const QRectF& r) {
        QFont font = Font(15);
        // Each bracket gets a strip of 7 pixels at its edge and the slot takes 6 in the middle, so
        // below a width of 20 they would overlap.
        Text(p, QRectF(r.left(), r.top(), 7, r.height()), open, font);
        Text(p, QRectF(r.right() - 7, r.top(), 7, r.height()), close, font);
        Slot(p, QRectF(r.center().x() - 3, r.center().y() - 4, 6, 8));
    };
}

Draw Derivative() {
    return [](QPainter& p, const QRectF& r) {
        QFont font = Font(8, true, true);
        QPointF c = r.center();
        // The two letters are centred in the halves above and below the middle line, where the bar
        // is drawn afterwards.
        Text(p, QRectF(r.left(), r.top(), r.width(), c.y() - r.top()), "d", font);
        Text(p, QRectF(r.left(), c.y(), r.width(), r.bottom() - c.y()), "dx", font);
        p.setPen(QPen(kInk, 1.0));
        p.drawLine(QPointF(c.x() - 6, c.y() + 0.5), QPointF(c.x() + 6, c.y() + 0.5));
    };
}

Draw SlotThenText(QString text, double pixels) {
    return [=](QPainter& p, const QRectF& r) {
        QFont font = Font(pixels, true);
        // Slot 7, gap 1, then the text. The text's box is w - 8, exactly its advance, so the group
        // as a whole is centred.
        double w = 7 + 1 + Width(text, font);
        double x = r.left() + (r.width() - w) / 2;
        Slot(p, QRectF(x, r.center().y() - 4, 7, 9));
        Text(p, QRectF(x + 8, r.top(), w - 8, r.height()), text, font,
             Qt::AlignLeft | Qt::AlignVCenter);
    };
}

Draw Logarithm(QString name) {
    return [=](QPainter& p, const QRectF& r) {
        // The two slots and their gap take 4 + 1 + 6 = 11 pixels, so reserving 14 leaves 3 as a
        // margin.
        QFont font = Fitting(name, r.width() - 14, 11);
        double w = Width(name, font) + 4 + 1 + 6;
        double x = r.left() + (r.width() - w) / 2;
        double nameWidth = Width(name, font);
        // The name is raised a little to make room for the slot of the base, which hangs below the
        // middle line right after it; the argument's slot follows at normal height.
        Text(p, QRectF(x, r.top() - 2, nameWidth + 1, r.height()), name, font,
             Qt::AlignLeft | Qt::AlignVCenter);
        Slot(p, QRectF(x + nameWidth, r.center().y() + 2, 4, 5));
        Slot(p, QRectF(x + nameWidth + 5, r.center().y() - 4, 6, 8));
    };
}

Draw Exponential(QString base) {
    return [=](QPainter& p, const QRectF& r) {
        QFont font = Font(13, true, true);
        // The 6 pixels are a gap of 1 and the exponent's slot of 5, which sits near the top of the
        // cell.
        double w = Width(base, font) + 6;
        double x = r.left() + (r.width() - w) / 2;
        Text(p, QRectF(x, r.top() + 2, w - 6, r.height() - 2), base, font,
             Qt::AlignLeft | Qt::AlignVCenter);
        Slot(p, QRectF(x + w - 5, r.top() + 2, 5, 6));
    };
}

Draw Modulus() {
    return [](QPainter& p, const QRectF& r) {
        QPointF c = r.center();
        p.setPen(QPen(kInk, 1.3));
        // The bars stand 6 pixels from the centre and the slot reaches 3, which leaves 3 pixels of
        // space on each side.
        p.drawLine(QPointF(c.x() - 6, r.top() + 4), QPointF(c.x() - 6, r.bottom() - 4));
        p.drawLine(QPointF(c.x() + 6, r.top() + 4), QPointF(c.x() + 6, r.bottom() - 4));
        Slot(p, QRectF(c.x() - 3, c.y() - 4, 6, 8));
    };
}

// An angle mark written as the exponent of a slot.
Draw AngleMark(QString mark) {
    return [=](QPainter& p, const QRectF& r) {
        // The 8 pixels kept free are the slot (5), the gap (1) and a margin of 2. The mark is
        // aligned to the top so that it stands above the slot, which starts 9 pixels down.
        QFont font = Fitting(mark, r.width() - 8, 17, true);
        double w = 5 + 1 + Width(mark, font);
        double x = r.left() + (r.width() - w) / 2;
        Slot(p, QRectF(x, r.top() + 9, 5, 8));
        Text(p, QRectF(x + 6, r.top() - 1, w - 6 + 1, 16), mark, font,
             Qt::AlignLeft | Qt::AlignTop);
    };
}

// Two argument slots with a separator between them.
Draw Between(QString separator) {
    return [=](QPainter& p, const QRectF& r) {
        QPointF c = r.center();
        Slot(p, QRectF(r.left() + 1, c.y() - 4, 6, 8));
        Slot(p, QRectF(r.right() - 7, c.y() - 4, 6, 8));
        // The separator is centred in what the slots leave: 7 pixels are taken at each side, so a
        // cell of 24 has 10 for it.
        Text(p, QRectF(r.left() + 7, r.top(), r.width() - 14, r.height()), separator,
             Font(17, true, false));
    };
}

Draw NameOnly(QString name) {
    return
        [=](QPainter& p, const QRectF& r) { Text(p, r, name, Fitting(name, r.width() - 4, 11)); };
}

using tq::CommandRow;
using C = tq::WindowCommand;
using Op = tq::InsertOperation;

// An id without a string gives an empty name and no error. NameOnly then draws nothing, while
// Script shows a slot in place of the text.
QString Name(const Names& names, std::int32_t id) {
    auto it = names.find(id);
    return it == names.end() ? QString() : QString::fromStdU16String(it->second);
}

// The picture of a structure, by its command; null for a command drawn from
// its operation and name alone.
Draw StructurePicture(C command, const QString& name) {
    // Pictures here depend on the command alone, except for the logarithm, which also shows its
    // name from the string table. A new command that needs its own sign gets a case here.
    switch (command) {
        case C::InsertPlus:
            return Glyph(u8"+", 16);
        case C::InsertMinus:
            return Glyph(u8"\u2212", 16);
        case C::InsertMultiplication:
            return Glyph(u8"\u00D7", 15);
        case C::InsertDivision:
            return Fraction();
        case C::InsertSquareRoot:
            return Root(false);
        case C::InsertNthRoot:
            return Root(true);
        case C::InsertPower:
            return Script(true);
        case C::InsertSubscript:
            return Script(false);
        case C::InsertSum:
            return Glyph(u8"\u03A3", 16, true);
        case C::InsertProduct:
            return Glyph(u8"\u03A0", 16, true);
        case C::InsertIntegral:
            return Glyph(u8"\u222B", 17, true);
        case C::InsertDerivative:
            return Derivative();
        case C::InsertBracketPair:
            return Brackets("(", ")");
        case C::InsertSquareBracketPair:
            return Brackets("[", "]");
        case C::InsertComma:
            return Between(",");
        case C::InsertFactorial:
            return SlotThenText("!", 13);
        case C::InsertEquation:
            return Glyph("=", 16);
        case C::InsertAssignment:
            return Glyph(":=", 13);
        case C::InsertUnitDefinition:
            return SlotThenText("m", 10);
        case C::InsertTextString:
            return Glyph(u8"\u201CT\u201D", 11, true);
        case C::InsertExp:
            return Exponential("e");
        case C::InsertLog:
            return Logarithm(name);
        case C::InsertModulus:
            return Modulus();
        default:
            // An empty function, which CellPicture takes as a request to try the row's operation
            // next.
            return nullptr;
    }
}

// A palette cell's picture; null when neither its command nor its operation
// has one.
Draw CellPicture(const CommandRow& row, const Names& names) {
    const QString name = Name(names, row.name);
    // The command goes first, so a command with a picture of its own keeps it whatever its
    // operation is.
    if (Draw picture = StructurePicture(row.command, name))
        return picture;
    switch (row.action.operation) {
        case Op::Function:
            return NameWithSlot(name);
        case Op::ResourceText:
            return NameOnly(name);
        case Op::SubscriptedName:  // the argument is the subscript's string
            return Script(false, Name(names, row.action.argument));
        case Op::PowerTemplate:
            return AngleMark(name);
        default:
            // Reported by main as an error, so a new kind of row cannot enter a palette without a
            // picture.
            return nullptr;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is built, since that is when the platform plugin
    // is chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_palette_images <strings.tsv> <output folder>\n");
        return 2;
    }
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Names names = tq::ParseStringTable(QString::fromUtf8(table.readAll()).toStdU16String());

    // The index in kPaletteImages is the number the rows carry in `palette`. Each image is
    // finished and saved before the next begins, so a failure leaves the earlier ones on disk.
    for (std::size_t group = 0; group < tq::kPaletteImages.size(); ++group) {
        // The palette's cells are the command table's rows of that palette, in order.
        std::vector<Draw> cells;
        for (const CommandRow& row : tq::CommandTable()) {
            // Rows of other palettes are passed over here, as are rows whose number matches no
            // palette.
            if (row.palette != static_cast<std::int8_t>(group))
                continue;
            Draw cell = CellPicture(row, names);
            // Stops instead of skipping the cell: a missing one would shift all later pictures of
            // the palette away from their commands.
            if (!cell) {
                std::fprintf(stderr, "no picture for command %d of palette %zu\n",
                             static_cast<int>(row.command), group);
                return 1;
            }
            cells.push_back(std::move(cell));
        }
        const tq::PaletteImage& palette = tq::kPaletteImages[group];
        const int count = static_cast<int>(cells.size());
        // One row of cells; 5 cells of width 24 would give 120 by 21 pixels.
        QImage image(palette.cellWidth * count, kCellHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < count; ++i) {
            // The painter is not moved to the cell. The functions get its rectangle in image
            // coordinates and must place everything from its edges or centre, not from 0.
            QRectF cell(i * palette.cellWidth, 0, palette.cellWidth, kCellHeight);
            painter.save();
            // Cuts names that are too long even at the smallest size, so they do not run into the
            // next cell.
            painter.setClipRect(cell);
            cells[static_cast<std::size_t>(i)](painter, cell);
            painter.restore();
        }
        // Ends the painting explicitly, before the image is read for saving.
        painter.end();
        QString file =
            QString::fromLocal8Bit(argv[2]) + "/" + QString::number(palette.bitmap) + ".png";
        // The output folder must exist, as saving does not create it.
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
